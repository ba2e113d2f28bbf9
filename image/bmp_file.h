// Bmp pictures: reader and writer of the shared picture contract.
#pragma once

#include <cstdint>

#include "image/rgba_image.h"

int LoadBmp(const char* path, PixelBlock* pixels, int* width, int* height, uint8_t* corner);
int SaveBmp(int width, int height, uint8_t* pixels, const char* path);
