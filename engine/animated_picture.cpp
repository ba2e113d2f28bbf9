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

namespace {

// Runs the edge fill on every frame's cell of the sheet, one at a time.
bool FillEveryCell(uint8_t* sheet, const SpriteSheetLayout& layout) {
    size_t cellBytes = 0;
    if (!CheckedImageBytes(layout.cellWidth, layout.cellHeight, 4, &cellBytes)) return false;
    PixelBlock cell = AllocateBlock(cellBytes);
    if (!cell) return false;
    const size_t sheetRow = size_t(layout.sheetWidth) * 4;
    const size_t cellRow = size_t(layout.cellWidth) * 4;
    for (int i = 0; i < layout.frameCount; ++i) {
        uint8_t* corner = sheet +
                          size_t(i / layout.columns) * size_t(layout.cellHeight) * sheetRow +
                          size_t(i % layout.columns) * cellRow;
        for (int y = 0; y < layout.cellHeight; ++y) {
            std::memcpy(cell.get() + size_t(y) * cellRow, corner + size_t(y) * sheetRow, cellRow);
        }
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

}  // namespace

bool PlaysAsAnimation(const char* path, int readFormatCode, int animate) {
    if (animate != 1) return false;
    const FrameCountProbe probe = readFormatCode == kFormatGif    ? ProbeGifFrameCount
                                  : readFormatCode == kFormatWebp ? ProbeWebpFrameCount
                                                                  : nullptr;
    uint64_t frames = 0;
    return probe != nullptr && ProbeFrameCountOfFile(path, probe, &frames) && frames > 1;
}

ConversionReport ReadAnimatedPicture(const ConversionPlan& plan, DecodedPicture* picture) {
    AnimationFrames frames = plan.readFormat->code == kFormatGif
                                 ? ReadGifFrames(plan.path.c_str())
                                 : ReadWebpFrames(plan.path.c_str());
    ConversionReport report =
        ReadReport(plan, frames.code, std::move(frames.detail), frames.oversized);
    if (!IsConverted(report)) return report;
    if (frames.frameCount > kMaxEffectFrames) {
        ConversionReport refused = Failure(FailureStage::kRead, FailureCause::kTooManyFrames);
        refused.detail = std::move(report.detail);
        return refused;
    }
    StoreCornerColor(FramePixels(frames, 0), picture->corner);
    const size_t frameBytes = size_t(frames.width) * size_t(frames.height) * 4;
    for (int i = 0; i < frames.frameCount; ++i) {
        uint8_t* frame = frames.pixels.get() + size_t(i) * frameBytes;
        if (plan.colorKey) ApplyColorKey(frame, frames.width, frames.height, picture->corner);
        if (plan.alphaCutThreshold < 255) {
            ApplyAlphaCut(frame, frames.width, frames.height, plan.alphaCutThreshold);
        }
    }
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
    animation.frameWidth = frames.width;
    animation.frameHeight = frames.height;
    animation.layout = sheet.layout;
    animation.table = MakeFrameTable(frames.delaysMs, frames.plays);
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
    return report;
}

TextureMapping FrameCellMapping(const PictureAnimation& animation, int index, int textureWidth,
                                int textureHeight) {
    const SpriteSheetLayout& layout = animation.layout;
    const TextureRect cell = SpriteCellRect(layout, index, textureWidth, textureHeight);
    return TextureMapping{static_cast<double>(layout.cellWidth) / textureWidth,
                          static_cast<double>(layout.cellHeight) / textureHeight,
                          textureWidth,
                          textureHeight,
                          cell.u0,
                          cell.v0};
}
