// Mip levels made by the program instead of the host's loader, which averages straight colour
// and alpha, so that a pale or dark transparent rim comes back at a distance. Here each texel of
// a level is the alpha-weighted (premultiplied) average of the texels above it: a transparent
// texel adds no colour, and the level is stored straight again.
#pragma once

#include <cstdint>

#include "image/rgba_image.h"

// The number of levels of a full chain from width x height down to 1 x 1 (0 for a side below 1).
int FullMipChainLevels(int width, int height);

// One level of a chain.
struct MipLevel {
    PixelBlock pixels;  // width x height RGBA
    int width = 0;
    int height = 0;
};

// Makes the level below a width x height RGBA level: sides halved (a side of 1 stays 1), each
// texel from the 2 x 2 texels above it (2 x 1 or 1 x 2 where a side is 1). Its alpha is their
// mean; its colour their colours' mean weighted by alpha, or, when all of them are transparent,
// their plain mean (so colours an edge fill gave the transparent texels carry on down). Each
// mean is rounded to nearest. Sides that are not powers of two leave their last odd column or
// row out. Returns kImageOk, kImageTooLarge (a side below 1 or a 1 x 1 level) or kImageNoMemory.
int MakeNextMipLevel(const uint8_t* pixels, int width, int height, MipLevel* out);
