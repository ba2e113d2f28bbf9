// GIF pictures, through giflib: the first frame on the logical screen, its transparent colour
// as alpha 0 and the screen outside the frame transparent; a file that ends early after the
// frame's last pixel still loads. Read only.
#pragma once

#include <cstdint>

#include "image/rgba_image.h"

// The largest side the reader accepts.
constexpr int kGifMaxSide = 16383;

PictureResult LoadGif(const char* path);
