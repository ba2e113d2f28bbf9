// Png pictures: reader and writer of the shared picture contract.
#pragma once

#include <cstdint>

#include "image/rgba_image.h"

// Reads 8-bit RGB and RGBA pictures without interlacing through image/png_image_data.h after
// libpng has read their header, every other picture through libpng alone.
PictureResult LoadPng(const char* path);
// LoadPng with libpng reading every picture: what the tests and the fuzz targets compare it to.
PictureResult LoadPngThroughLibpng(const char* path);
// Writes 8-bit RGBA, or RGB when every alpha is 255. An RGBA picture's block is left as it is; an
// RGB picture's is the buffer of its filtered rows, and its bytes are undefined afterwards.
int SavePng(int width, int height, uint8_t* pixels, const char* path);
int SavePngStream(int width, int height, uint8_t* pixels, FILE* stream);
