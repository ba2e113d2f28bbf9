// BMP pictures: every header of the format (OS/2 1.x and 2.x, BITMAPINFOHEADER, V2 to V5),
// 1, 2, 4 and 8-bit palettes, RLE8 and RLE4, 16 and 32-bit bit fields (an alpha mask gives
// alpha), 24 bits, either row order; up to 10241 pixels a side. Embedded JPEG or PNG, Huffman
// and RLE24 pictures are refused as not supported. Written as 32-bit files with a 40-byte info
// header, bottom row first.
#pragma once

#include <cstdint>

#include "image/rgba_image.h"

// The largest width and height the reader accepts.
constexpr int kBmpMaxSide = 10241;

// Bytes of the file header and the 40-byte info header together.
constexpr uint32_t kBmpHeaderBytes = 54;

// The compression codes the reader decodes.
constexpr uint32_t kBmpUncompressed = 0;
constexpr uint32_t kBmpRle8 = 1;
constexpr uint32_t kBmpRle4 = 2;
constexpr uint32_t kBmpBitFields = 3;
constexpr uint32_t kBmpAlphaBitFields = 6;

// The sixteen header fields of a 40-byte info header in file order (the writer's record).
struct BmpHeader {
    uint8_t signature[2] = {0, 0};
    uint32_t fileSize = 0;
    uint16_t reserved1 = 0;
    uint16_t reserved2 = 0;
    uint32_t pixelOffset = 0;
    uint32_t infoSize = 0;
    int32_t width = 0;
    int32_t height = 0;
    uint16_t planes = 0;
    uint16_t bitsPerPixel = 0;
    uint32_t compression = 0;
    uint32_t imageSize = 0;
    int32_t xResolution = 0;
    int32_t yResolution = 0;
    uint32_t colorsUsed = 0;
    uint32_t colorsImportant = 0;
    const uint8_t* pixels = nullptr;  // the caller's RGBA block, top row first, borrowed
};

// Writes the sixteen header fields, then the block's rows (width * 4 bytes each) bottom row
// first, as blue, green, red, alpha; the block is left as it is.
int WriteBmpFile(const BmpHeader& header, const char* path);
// The same into an open stream, which stays open.
int WriteBmpStream(const BmpHeader& header, FILE* file);

PictureResult LoadBmp(const char* path);
int SaveBmp(int width, int height, uint8_t* pixels, const char* path);
int SaveBmpStream(int width, int height, uint8_t* pixels, FILE* stream);
