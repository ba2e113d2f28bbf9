// Png pictures: reader and writer of the shared picture contract.
#pragma once

#include <cstdint>

#include "image/rgba_image.h"

PictureResult LoadPng(const char* path);
int SavePng(int width, int height, uint8_t* pixels, const char* path);
int SavePngStream(int width, int height, uint8_t* pixels, FILE* stream);
