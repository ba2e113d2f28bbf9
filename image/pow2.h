// Power-of-two sides for textures. Direct3D 9's loader, called with its defaults as hosts call
// it, rounds each side of a picture up to a power of two and stretches the picture into that
// size; a picture made to such sides first is loaded as it is. Two ways there: pad (the picture
// unchanged at the top-left of a larger canvas) and scale (the picture resampled to the nearest
// power of two on each side, image/resample.h).
#pragma once

#include <cstdint>

#include "image/rgba_image.h"

// The largest side a power-of-two texture is made with: the largest power of two a TGA side
// (16 bits) holds. No host loads a texture this large; the limit keeps sizes in range.
constexpr int kLargestPowerOfTwoSide = 32768;

// True when `side` is 1, 2, 4, 8, ...
bool IsPowerOfTwo(int side);

// The smallest power of two at or above `side` (side >= 1), or 0 when that is larger than
// kLargestPowerOfTwoSide or `side` is below 1.
int NextPowerOfTwo(int side);

// The power of two nearest to `side` on a logarithmic scale: 2^k for sides below 2^k * sqrt(2),
// 2^(k+1) from there. Each side so changes by a factor between 1/sqrt(2) and sqrt(2), as much
// when it grows as when it shrinks, where the nearest by difference (the break at 1.5 * 2^k)
// shrinks a side to 2/3 but grows it only to 4/3: a picture loses no more detail than it gains
// texels. 0 when `side` is below 1 or the result is larger than kLargestPowerOfTwoSide.
int NearestPowerOfTwo(int side);

// Fills the margin of a padded canvas (and may change every pixel of alpha 0): the caller's edge
// fill, which takes a whole RGBA block. False when it could not run.
using PixelFill = bool (*)(uint8_t* pixels, int width, int height);

// A picture padded to power-of-two sides.
struct PaddedPicture {
    PixelBlock pixels;  // width x height RGBA pixels
    int width = 0;
    int height = 0;
};

// Copies a width x height RGBA picture to the top-left of a canvas whose sides are the next
// powers of two, every pixel unchanged, the rest transparent black (0, 0, 0, 0); then, when
// `fill` is given, runs it on the whole canvas so that the margin takes the picture's edge
// colours. A picture whose sides are already powers of two is copied as it is. Returns kImageOk,
// kImageTooLarge (a side beyond kLargestPowerOfTwoSide, or below 1), or kImageNoMemory (also when
// the fill could not run); `out` is left empty on failure.
int PadToPowerOfTwo(const uint8_t* pixels, int width, int height, PixelFill fill,
                    PaddedPicture* out);

// The texture coordinates a mesh gives the picture's far corner in a padded canvas: the share of
// the canvas's width and height the picture covers (1 and 1 when nothing was padded).
struct PaddedExtent {
    double u = 1.0;
    double v = 1.0;
};
PaddedExtent PictureExtentInCanvas(int width, int height, int canvasWidth, int canvasHeight);
