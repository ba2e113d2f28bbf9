// WebP pictures, lossy or lossless, with or without alpha, through libwebp's decoder. Read only:
// an animated file is refused as not supported.
#pragma once

#include <cstdint>

#include "image/rgba_image.h"

// The largest side the format can hold.
constexpr int kWebpMaxSide = 16383;

int LoadWebp(const char* path, PixelBlock* pixels, int* width, int* height, uint8_t* corner);
