// The shape a picture takes as a texture, in one step for the converter: scaled down to a largest
// side, then made power-of-two by padding or by scaling. Where both scale, the picture is
// resampled once, from its own pixels straight to the final size.
#pragma once

#include <cstdint>

#include "image/pow2.h"
#include "image/resample.h"
#include "image/rgba_image.h"

enum class PowerOfTwoMode {
    kKeep,   // the sides as they are
    kPad,    // PadToPowerOfTwo: the picture unchanged at the top-left of the next powers of two
    kScale,  // resampled to NearestPowerOfTwo on each side
};

struct TextureShape {
    int largestSide = 0;  // 0: no limit; otherwise a longer side is scaled down to it
    PowerOfTwoMode powerOfTwo = PowerOfTwoMode::kKeep;
    PixelFill marginFill = nullptr;  // with kPad: the edge fill, run over the canvas
};

struct ShapedTexture {
    // The texture's pixels, or empty when the picture is the texture as it is (nothing to do).
    PixelBlock pixels;
    int width = 0;
    int height = 0;
    // The share of the texture the picture covers: below 1 on a padded side.
    PaddedExtent extent;
};

// The sides ShapeTexture gives a width x height picture (the picture's own when it is left as it
// is), and the sides it resamples to (the same as the picture's when nothing is resampled);
// zeros where it would fail for the sides.
struct TextureSides {
    int width = 0;
    int height = 0;
    int resampledWidth = 0;
    int resampledHeight = 0;
};
TextureSides ShapedTextureSides(int width, int height, const TextureShape& shape);

// Shapes a width x height RGBA picture. Returns kImageOk, or the failure of the step that failed
// (kImageTooLarge for sides beyond kLargestPowerOfTwoSide or below 1, kImageNoMemory); `out`
// is then empty.
int ShapeTexture(const uint8_t* pixels, int width, int height, const TextureShape& shape,
                 ShapedTexture* out);
