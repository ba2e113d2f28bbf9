/*
 * Turns an animated GIF, WebP or PNG into one sprite sheet and the record its effect needs. A
 * table keyed by format code supplies the frame counter, by which PlaysAsAnimation decides, and
 * the reader, with which ReadAnimatedPicture starts. That read works in a fixed order: key and cut
 * on whole frames, the outline, the sheet, the edge fill cell by cell, and last the power-of-two
 * padding. The first stage that fails ends it with its own report. `picture` is filled along the
 * way, so its contents count only when the returned report says converted.
 */
#include "engine/animated_picture.h"

#include <cstring>
#include <utility>

#include "engine/animation_effect_piece.h"
#include "engine/convert_file.h"
#include "engine/edge_fill.h"
#include "engine/picture_formats.h"
#include "engine/transparency_passes.h"
#include "image/animation_frames.h"
#include "image/picture_header.h"
#include "image/png_frames.h"
#include "image/texture_shape.h"

namespace {

// The formats whose pictures may be animations: how their frames are counted and read.
struct AnimatedFormat {
    int code;
    FrameCountProbe countFrames;
    // A failed read comes back inside the AnimationFrames, as its code, detail and oversized
    // fields.
    AnimationFrames (*readFrames)(const char* path, uint64_t pixelBudget);
};
constexpr AnimatedFormat kAnimatedFormats[] = {
    {kFormatGif, ProbeGifFrameCount, ReadGifFrames},
    {kFormatWebp, ProbeWebpFrameCount, ReadWebpFrames},
    {kFormatPng, ProbePngFrameCount, ReadPngFrames},
};

// Null for a code without a row: the probe lookup passes the null on, the read reports
// kNotSupported.
const AnimatedFormat* AnimatedFormatOf(int readFormatCode) {
    for (const AnimatedFormat& format : kAnimatedFormats) {
        if (format.code == readFormatCode) return &format;
    }
    return nullptr;
}

// Runs the edge fill on every frame's cell of the sheet, one at a time.
bool FillEveryCell(uint8_t* sheet, const SpriteSheetLayout& layout) {
    size_t cellBytes = 0;
    if (!CheckedImageBytes(layout.cellWidth, layout.cellHeight, 4, &cellBytes)) return false;
    // FillEdgeColours takes a tightly packed image with no row stride, so each cell is copied out,
    // filled and copied back. One buffer serves all frames because the cells are equal in size.
    PixelBlock cell = AllocateBlock(cellBytes);
    if (!cell) return false;
    const size_t sheetRow = size_t(layout.sheetWidth) * 4;
    const size_t cellRow = size_t(layout.cellWidth) * 4;
    for (int i = 0; i < layout.frameCount; ++i) {
        // Cells run row by row: with 4 columns, frame 6 has its corner in cell row 1 (6 / 4), cell
        // column 2 (6 % 4).
        uint8_t* corner = sheet +
                          size_t(i / layout.columns) * size_t(layout.cellHeight) * sheetRow +
                          size_t(i % layout.columns) * cellRow;
        for (int y = 0; y < layout.cellHeight; ++y) {
            std::memcpy(cell.get() + size_t(y) * cellRow, corner + size_t(y) * sheetRow, cellRow);
        }
        // Cells already done stay filled in the sheet, which the caller drops on failure.
        if (!FillEdgeColours(cell.get(), layout.cellWidth, layout.cellHeight)) return false;
        for (int y = 0; y < layout.cellHeight; ++y) {
            std::memcpy(corner + size_t(y) * sheetRow, cell.get() + size_t(y) * cellRow, cellRow);
        }
    }
    return true;
}

ConversionReport Failure(FailureStage stage, FailureCause cause) {
    ConversionReport report;
    report.stage = stage;
    report.cause = cause;
    return report;
}

// The margin a sheet padded to power-of-two sides gains, right of the sheet and below it, takes
// the colour of the sheet's nearest edge texel and stays transparent: a sample or a mip level
// reaching past the last cells then mixes in their own colours, not the margin's white. (A fill
// of the whole texture would reach across the cells' shared edges.)
void ClampMarginColours(uint8_t* texture, int textureWidth, int textureHeight, int sheetWidth,
                        int sheetHeight) {
    const size_t row = size_t(textureWidth) * 4;
    for (int y = 0; y < textureHeight; ++y) {
        uint8_t* line = texture + size_t(y) * row;
        // Rows below the sheet copy from its last row, and columns past its right side from its
        // last column. For a 300 x 200 sheet in a 512 x 256 texture, texel (400, 230) takes the
        // colour of (299, 199), while row 50 starts at x = 300 and leaves the sheet's own texels
        // alone.
        const uint8_t* source = y < sheetHeight ? line : texture + size_t(sheetHeight - 1) * row;
        for (int x = y < sheetHeight ? sheetWidth : 0; x < textureWidth; ++x) {
            const uint8_t* from = source + size_t(x < sheetWidth ? x : sheetWidth - 1) * 4;
            uint8_t* to = line + size_t(x) * 4;
            to[0] = from[0];
            to[1] = from[1];
            to[2] = from[2];
            to[3] = 0;
        }
    }
}

// Gives an animation's sheet the plan's power-of-two sides. The sheet is laid out within the
// plan's largest side already, and is always padded, never scaled: a resampled sheet would blend
// each cell's edge with its neighbour's, and the cells must stay the frames.
ConversionReport ShapeSheet(const ConversionPlan& plan, DecodedPicture* picture) {
    TextureShape shape;
    // Set whatever padding or scaling mode the plan holds; the caller has already ruled out kKeep.
    shape.powerOfTwo = PowerOfTwoMode::kPad;
    ShapedTexture shaped;
    const int result =
        ShapeTexture(picture->pixels.get(), picture->width, picture->height, shape, &shaped);
    if (result != kImageOk) {
        ConversionReport failed = Failure(
            FailureStage::kOutput,
            result == kImageNoMemory ? FailureCause::kNoMemory : FailureCause::kEncoderRefused);
        failed.output = OutputKind::kCopy;
        return failed;
    }
    // Success without new pixels leaves the sheet and picture->texture as they are.
    if (!shaped.pixels) return ConversionReport();
    // Must run before the new pixels are moved away, while picture's width and height tell where
    // the sheet ends and the margin begins.
    if (plan.edgeFill) {
        ClampMarginColours(shaped.pixels.get(), shaped.width, shaped.height, picture->width,
                           picture->height);
    }
    // The picture's width and height stay those of the sheet; the padded size and the sheet's
    // extent go into picture->texture alone.
    picture->pixels = std::move(shaped.pixels);
    picture->texture =
        TextureMapping{shaped.extent.u, shaped.extent.v, shaped.width, shaped.height};
    return ConversionReport();
}

}  // namespace

FrameCountProbe AnimationFrameCountProbe(int readFormatCode) {
    const AnimatedFormat* format = AnimatedFormatOf(readFormatCode);
    return format != nullptr ? format->countFrames : nullptr;
}

bool PlaysAsAnimation(const char* path, int readFormatCode, int animate) {
    // Tested first, so that the file is not probed at all when animations are not asked for.
    if (animate != 1) return false;
    const FrameCountProbe probe = AnimationFrameCountProbe(readFormatCode);
    uint64_t frames = 0;
    // A file whose frames cannot be counted is treated as a still picture, like one with a single
    // frame.
    return probe != nullptr && ProbeFrameCountOfFile(path, probe, &frames) && frames > 1;
}

ConversionReport ReadAnimatedPicture(const ConversionPlan& plan, DecodedPicture* picture) {
    const AnimatedFormat* format = AnimatedFormatOf(plan.readFormat->code);
    if (format == nullptr) return Failure(FailureStage::kRead, FailureCause::kNotSupported);
    AnimationFrames frames = format->readFrames(plan.path.c_str(), kAnimationPixelBudget);
    // The detail text moves into the report here, so the later refusals that carry it take it from
    // report.detail, not from frames.
    ConversionReport report =
        ReadReport(plan, frames.code, std::move(frames.detail), frames.oversized);
    if (!IsConverted(report)) return report;
    // The effect piece comes out empty above this limit, so 512 frames pass and 513 are refused
    // before any pixel work.
    if (frames.frameCount > kMaxEffectFrames) {
        ConversionReport refused = Failure(FailureStage::kRead, FailureCause::kTooManyFrames);
        refused.detail = std::move(report.detail);
        return refused;
    }
    // Has to precede the loop, which changes the frames in place: this one colour from frame 0 is
    // the key for every frame.
    StoreCornerColor(FramePixels(frames, 0), picture->corner);
    // Widened before multiplying, so the product is not computed in int.
    const size_t frameBytes = size_t(frames.width) * size_t(frames.height) * 4;
    for (int i = 0; i < frames.frameCount; ++i) {
        uint8_t* frame = frames.pixels.get() + size_t(i) * frameBytes;
        if (plan.colorKey) ApplyColorKey(frame, frames.width, frames.height, picture->corner);
        if (plan.alphaCutThreshold < 255) {
            ApplyAlphaCut(frame, frames.width, frames.height, plan.alphaCutThreshold);
        }
    }
    // Traced after the key and the cut, so pixels they clear do not count as visible, and on the
    // unscaled frames, so the pieces are in the same pixels as frameWidth and frameHeight even if
    // the sheet's cells are smaller.
    if (plan.fitOutline) {
        const PixelBlock visible = VisibleUnionOfFrames(frames);
        if (!visible) return Failure(FailureStage::kRead, FailureCause::kNoMemory);
        picture->outline = TraceOutline(visible.get(), frames.width, frames.height).pieces;
    }
    SpriteSheet sheet = BuildSpriteSheet(frames, plan.sheetLargestSide);
    if (sheet.code != kImageOk) {
        ConversionReport failed = Failure(FailureStage::kRead, ReadFailureOf(sheet.code));
        failed.detail = std::move(report.detail);
        return failed;
    }
    if (plan.edgeFill && !FillEveryCell(sheet.pixels.get(), sheet.layout)) {
        return Failure(FailureStage::kOutput, FailureCause::kNoMemory);
    }
    PictureAnimation& animation = picture->animation;
    animation.present = true;
    // The canvas size before any scaling; the size of a cell in the sheet is in the layout.
    animation.frameWidth = frames.width;
    animation.frameHeight = frames.height;
    animation.layout = sheet.layout;
    animation.table = MakeFrameTable(frames.delaysMs, frames.plays);
    // Only the pixels move out; sheet.layout is still read below.
    picture->pixels = std::move(sheet.pixels);
    picture->width = sheet.layout.sheetWidth;
    picture->height = sheet.layout.sheetHeight;
    if (sheet.layout.scaled) {
        report.sheetScaled = SheetScaling{true,
                                          frames.width,
                                          frames.height,
                                          sheet.layout.cellWidth,
                                          sheet.layout.cellHeight,
                                          plan.sheetLargestSide};
    }
    // Comes last because ShapeSheet works from the picture's pixels, width and height, which must
    // already be the sheet's.
    if (plan.shape.powerOfTwo != PowerOfTwoMode::kKeep) {
        ConversionReport shaped = ShapeSheet(plan, picture);
        // On success the shaping report is dropped, and the read's own report, with its detail and
        // scaling note, is returned.
        if (!IsConverted(shaped)) return shaped;
    }
    return report;
}
