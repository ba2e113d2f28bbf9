#include "engine/memory_budget.h"

#include "engine/animated_picture.h"
#include "engine/conversion_options.h"
#include "image/animation_frames.h"
#include "image/file_handle.h"
#include "image/picture_header.h"
#include "image/rgba_image.h"
#include "image/sprite_sheet.h"
#include "image/texture_shape.h"

namespace {

CanvasProbe ProbeOf(int formatCode) {
    switch (formatCode) {
        case kFormatTga:
            return ProbeTgaCanvas;
        case kFormatBmp:
            return ProbeBmpCanvas;
        case kFormatPng:
            return ProbePngCanvas;
        case kFormatJpg:
            return ProbeJpegCanvas;
        case kFormatWebp:
            return ProbeWebpCanvas;
        case kFormatGif:
            return ProbeGifCanvas;
        default:
            return nullptr;
    }
}

uint64_t FileBytesOf(const char* path) {
    const StdioFile file = OpenFile(path, "rb");
    uint64_t size = 0;
    return file && RemainingBytes(file.get(), &size) ? size : 0;
}

// An animation's peak: every frame's canvas at once, the sheet (at most as many pixels), the
// copy writer's two blocks of the sheet, and three canvases beside them (the decoder's, the one
// kept for disposal to previous, the union of the visible pixels); a sheet padded to power-of-two
// sides adds the padded texture and the writer's blocks of it. The PNG frame reader holds the
// file whole and one frame's image data beside it, as a PNG of its own (at most as many bytes
// again). Frames over the readers' budget are refused unread.
uint64_t AnimationPeakBytes(const ConversionPlan& plan, uint64_t width, uint64_t height) {
    const uint64_t canvasPixels = width * height;
    const FrameCountProbe probe = AnimationFrameCountProbe(plan.readFormat->code);
    uint64_t frames = 0;
    if (probe == nullptr || !ProbeFrameCountOfFile(plan.path.c_str(), probe, &frames)) {
        return kConversionBaseBytes;
    }
    if (frames > kAnimationPixelBudget || canvasPixels * frames > kAnimationPixelBudget) {
        return kConversionBaseBytes;
    }
    const uint64_t allFrames = canvasPixels * frames;
    uint64_t sheetBlocks = 2;
    if (plan.copyFormat != nullptr && plan.copyFormat->code == kFormatPng) sheetBlocks += 2;
    if (plan.copyFormat != nullptr && plan.copyFormat->mipChainWriter != nullptr) ++sheetBlocks;
    uint64_t padded = 0;
    SpriteSheetLayout layout;
    if (plan.shape.powerOfTwo != PowerOfTwoMode::kKeep &&
        ChooseSpriteSheetLayout(static_cast<int>(width), static_cast<int>(height),
                                static_cast<int>(frames), plan.sheetLargestSide, &layout)) {
        padded = uint64_t(NextPowerOfTwo(layout.sheetWidth)) *
                 uint64_t(NextPowerOfTwo(layout.sheetHeight)) * 4 * sheetBlocks;
    }
    const uint64_t compressed =
        plan.readFormat->code == kFormatPng ? FileBytesOf(plan.path.c_str()) * 2 : 0;
    return kConversionBaseBytes + allFrames * 4 * sheetBlocks + padded + canvasPixels * 4 * 3 +
           compressed;
}

}  // namespace

uint64_t EstimatePeakBytes(const ConversionPlan& plan) {
    if (plan.refusal != FailureCause::kNone || plan.readFormat == nullptr)
        return kConversionBaseBytes;
    const CanvasProbe probe = ProbeOf(plan.readFormat->code);
    uint64_t width = 0;
    uint64_t height = 0;
    if (probe == nullptr || !ProbeCanvasOfFile(plan.path.c_str(), probe, &width, &height)) {
        return kConversionBaseBytes;
    }
    // Each side fits in 32 bits, so the product does not overflow.
    const uint64_t pixels = width * height;
    if (pixels > kPictureMaxPixels) return kConversionBaseBytes;
    if (plan.animated) return AnimationPeakBytes(plan, width, height);
    // Blocks of four bytes a pixel: the decoded picture; the decoders of GIF and WebP hold a
    // canvas of their own beside it, and a JPEG turned upright a second block.
    uint64_t pictureBlocks = 1;
    const int read = plan.readFormat->code;
    if (read == kFormatGif || read == kFormatWebp || plan.turnUpright) ++pictureBlocks;
    uint64_t bytes = pixels * 4 * pictureBlocks;
    // The texture's shape holds its result beside the picture: the resampled block and the
    // resizer's working rows (counted as a second block), then a padded canvas.
    uint64_t texturePixels = pixels;
    if (plan.shapesTexture) {
        const TextureSides sides =
            ShapedTextureSides(static_cast<int>(width), static_cast<int>(height), plan.shape);
        const uint64_t resampled = uint64_t(sides.resampledWidth) * uint64_t(sides.resampledHeight);
        if (resampled != pixels) bytes += resampled * 4 * 2;
        texturePixels = uint64_t(sides.width) * uint64_t(sides.height);
        if (texturePixels != resampled) bytes += texturePixels * 4;
    }
    // On the texture: the PNG writer holds the filtered rows and their compressed stream; the
    // edge fill a map; the DDS writer the level below (a quarter) and its own working level.
    uint64_t textureBlocks = 0;
    if (plan.copyFormat != nullptr && plan.copyFormat->code == kFormatPng) textureBlocks += 2;
    if (plan.copyFormat != nullptr && plan.copyFormat->mipChainWriter != nullptr) ++textureBlocks;
    if (plan.edgeFill) ++textureBlocks;
    // The PNG reader holds the compressed image data whole: up to a block more for a picture
    // that does not compress (bench/run-output-costs measured 132 MiB for a 4096 x 4096 one).
    const uint64_t compressed = read == kFormatPng ? FileBytesOf(plan.path.c_str()) : 0;
    return kConversionBaseBytes + bytes + texturePixels * 4 * textureBlocks + compressed;
}

void MemoryAdmission::Enter(uint64_t bytes) {
    std::unique_lock<std::mutex> guard(lock_);
    freed_.wait(guard, [&] { return running_ == 0 || admitted_ + bytes <= budget_; });
    admitted_ += bytes;
    ++running_;
}

void MemoryAdmission::Leave(uint64_t bytes) {
    {
        std::lock_guard<std::mutex> guard(lock_);
        admitted_ -= bytes;
        --running_;
    }
    freed_.notify_all();
}
