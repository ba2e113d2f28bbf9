// JPEG pictures: greyscale, colour (YCbCr or RGB), CMYK and YCCK files in, with every coding
// and sampling libjpeg-turbo decodes; baseline quality-100 files out, through libjpeg.
#pragma once

#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>

// jpeglib.h uses size_t and FILE without including their headers.
#include <jpeglib.h>

#include "image/rgba_image.h"

// The library's error manager followed by the point a library error jumps back to.
struct JpegErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf recovery;
};

// The reader's error exit: prints the library's message, then our line, then jumps back to the
// recovery point of the JpegErrorManager that `common->err` points into.
[[noreturn]] void JpegErrorExit(j_common_ptr common);

int LoadJpeg(const char* path, PixelBlock* pixels, int* width, int* height, uint8_t* corner);
int SaveJpeg(int width, int height, uint8_t* pixels, const char* path);
int SaveJpegStream(int width, int height, uint8_t* pixels, FILE* stream);

// Writes width * height packed R,G,B pixels, rows top to bottom, as a JPEG file.
int SaveJpegRgb(int width, int height, const uint8_t* rgb, const char* path);
