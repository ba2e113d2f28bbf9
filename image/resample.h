// Resampling a picture to another size with stb's resizer: colour weighted by alpha (as if
// premultiplied, so a transparent pixel gives no colour to its visible neighbours), sides
// clamped at the edges, the stored values filtered as they are (the host filters its textures
// without a gamma conversion, and the mip levels are made the same way). The filter is the
// resizer's default: Mitchell-Netravali (B = C = 1/3) along a side that shrinks, Catmull-Rom
// along a side that grows.
#pragma once

#include <cstdint>

#include "image/rgba_image.h"

// The largest sides a picture can be scaled down to before it becomes a texture.
constexpr int kLargestSideChoices[] = {2048, 4096, 8192};

// Resamples a width x height RGBA picture to newWidth x newHeight (every side 1 and above) into
// a new block. Returns kImageOk, kImageTooLarge (a side below 1 or a size that does not fit) or
// kImageNoMemory (the block or the resizer's working memory could not be had).
int ResampleRgba(const uint8_t* pixels, int width, int height, int newWidth, int newHeight,
                 PixelBlock* out);

// The size of a width x height picture scaled down so that neither side is above `largestSide`:
// the longer side becomes `largestSide`, the other keeps the proportions, rounded, at least 1.
// A picture that fits keeps its size.
struct PictureSize {
    int width = 0;
    int height = 0;
};
PictureSize FitWithinSide(int width, int height, int largestSide);
