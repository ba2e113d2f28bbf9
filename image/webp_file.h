// WebP pictures, lossy or lossless, with or without alpha, through libwebp's decoder. Read only:
// of an animation, the first frame on its canvas, the canvas outside it transparent (as for
// GIF).
#pragma once

#include <cstdint>

#include "image/rgba_image.h"

// The largest side the reader accepts: a still picture's format holds up to 16383 (lossy) or
// 16384 (lossless), an animation's canvas far more.
constexpr int kWebpMaxSide = 16383;

PictureResult LoadWebp(const char* path);
