// BMP pictures: uncompressed 24 or 32 bits a pixel, stored bottom row first, up to 10241 pixels
// a side. Written as 32-bit files with a 40-byte info header, bottom row first.
#pragma once

#include <cstdint>
#include <memory>

#include "image/rgba_image.h"

// The largest width and height the reader accepts.
constexpr int kBmpMaxSide = 10241;

// Bytes of the file header and the 40-byte info header together.
constexpr uint32_t kBmpHeaderBytes = 54;

// The compression codes the reader accepts: none, and bit fields with the standard masks.
constexpr uint32_t kBmpUncompressed = 0;
constexpr uint32_t kBmpBitFields = 3;

// The sixteen header fields in file order, and the pixel rows in file order.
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
    int32_t rowStride = 0;               // bytes of pixels in a row: width * 4 or width * 3
    uint32_t rowLength = 0;              // reader: bytes of a row in the file, fill included
    std::unique_ptr<PixelBlock[]> rows;  // reader: height rows of rowLength bytes, file order
    const uint8_t* pixels = nullptr;     // writer: the caller's whole block, borrowed
};

// Reads a BMP file into `header`. On failure `header` holds no rows.
int ReadBmpFile(const char* path, BmpHeader* header);

// Writes the sixteen header fields, then rowStride * height bytes from `header.pixels`.
int WriteBmpFile(const BmpHeader& header, const char* path);

int LoadBmp(const char* path, PixelBlock* pixels, int* width, int* height, uint8_t* corner);
int SaveBmp(int width, int height, uint8_t* pixels, const char* path);
