/*
 * Fits a picture to the sides wanted of a texture, and can tell those sides without touching
 * pixels. Both functions first settle a target size from the side limit and, with kScale, the
 * nearest powers of two; ShapeTexture then resamples to it if needed and pads last. The target is
 * computed separately in each, so a change to one must be made in the other.
 */
#include "image/texture_shape.h"

#include <utility>

#include "image/resample.h"

TextureSides ShapedTextureSides(int width, int height, const TextureShape& shape) {
    if (width < 1 || height < 1) return TextureSides();
    PictureSize target = FitWithinSide(width, height, shape.largestSide);
    if (shape.powerOfTwo == PowerOfTwoMode::kScale) {
        target = {NearestPowerOfTwo(target.width), NearestPowerOfTwo(target.height)};
        if (target.width == 0 || target.height == 0) return TextureSides();
    }
    // Only padding makes the two pairs differ: 300 x 200 without a limit becomes a 512 x 256
    // texture, its resampled sides staying 300 x 200.
    TextureSides sides{target.width, target.height, target.width, target.height};
    if (shape.powerOfTwo == PowerOfTwoMode::kPad) {
        sides.width = NextPowerOfTwo(target.width);
        sides.height = NextPowerOfTwo(target.height);
        if (sides.width == 0 || sides.height == 0) return TextureSides();
    }
    return sides;
}

// The result is filled in only after the last step that can fail, so an error leaves it as reset.
int ShapeTexture(const uint8_t* pixels, int width, int height, const TextureShape& shape,
                 ShapedTexture* out) {
    *out = ShapedTexture();
    if (width < 1 || height < 1) return kImageTooLarge;
    PictureSize target = FitWithinSide(width, height, shape.largestSide);
    if (shape.powerOfTwo == PowerOfTwoMode::kScale) {
        target = {NearestPowerOfTwo(target.width), NearestPowerOfTwo(target.height)};
        if (target.width == 0 || target.height == 0) return kImageTooLarge;
    }

    // The one resampling, when the size changes.
    PixelBlock resampled;
    // Borrowed from the caller or from `resampled`, which must therefore outlive the padding.
    const uint8_t* picture = pixels;
    if (target.width != width || target.height != height) {
        const int result =
            ResampleRgba(pixels, width, height, target.width, target.height, &resampled);
        if (result != kImageOk) return result;
        picture = resampled.get();
    }

    if (shape.powerOfTwo == PowerOfTwoMode::kPad &&
        (!IsPowerOfTwo(target.width) || !IsPowerOfTwo(target.height))) {
        PaddedPicture padded;
        const int result =
            PadToPowerOfTwo(picture, target.width, target.height, shape.marginFill, &padded);
        if (result != kImageOk) return result;
        out->extent =
            PictureExtentInCanvas(target.width, target.height, padded.width, padded.height);
        out->pixels = std::move(padded.pixels);
        out->width = padded.width;
        out->height = padded.height;
        return kImageOk;
    }
    // Without resampling this block is empty, which tells the caller to go on using its own
    // pixels.
    out->pixels = std::move(resampled);
    out->width = target.width;
    out->height = target.height;
    return kImageOk;
}
