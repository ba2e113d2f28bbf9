// JPEG pictures: greyscale, colour (YCbCr or RGB), CMYK and YCCK files in, with every coding
// and sampling libjpeg-turbo decodes; baseline quality-100 files out, through libjpeg.
#pragma once

#include <cstdint>

#include "image/rgba_image.h"

PictureResult LoadJpeg(const char* path);
int SaveJpeg(int width, int height, uint8_t* pixels, const char* path);
int SaveJpegStream(int width, int height, uint8_t* pixels, FILE* stream);
