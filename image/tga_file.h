// TGA pictures: true-colour, 24 or 32 bits, uncompressed (type 2) or run-length encoded
// (type 10), either row order. Written as uncompressed 32-bit, bottom row first, with a
// 26-byte trailer.
#pragma once

#include <cstdint>

#include "image/rgba_image.h"

// The largest side the format's 16-bit fields can hold.
constexpr int kTgaMaxSide = 65535;

// The header fields and pixel bytes of a TGA file, in file order.
struct TgaHeader {
    uint8_t idLength = 0;
    uint8_t colorMapType = 0;
    uint8_t imageType = 0;
    uint16_t colorMapFirstEntry = 0;
    uint16_t colorMapLength = 0;
    uint8_t colorMapEntrySize = 0;
    uint16_t xOrigin = 0;
    uint16_t yOrigin = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    uint8_t pixelDepth = 0;
    uint8_t descriptor = 0;
    int32_t rowBytes = 0;
    int32_t topOrigin = 0;
    PixelBlock ownedPixels;           // reader: the pixel bytes in file order
    uint8_t* pixels = nullptr;        // the bytes to write or just read (owned or borrowed)
};

// Reads a TGA file into `header`. On failure `header` holds no pixels.
int ReadTgaFile(const char* path, TgaHeader* header);

// Writes the header fields, width * height * 4 pixel bytes and the trailer.
int WriteTgaFile(const TgaHeader& header, const char* path);

// Releases the record's pixel block, if it still holds one.
void FreeTgaHeader(TgaHeader* header);

int LoadTga(const char* path, PixelBlock* pixels, int* width, int* height, uint8_t* corner);
int SaveTga(int width, int height, uint8_t* pixels, const char* path);
