// TGA pictures: colour-mapped (types 1 and 9: 8-bit indices into 15, 16, 24 or 32-bit entries),
// true-colour (types 2 and 10: 15, 16, 24 or 32 bits) and greyscale (types 3 and 11: 8 bits, or
// 16 with alpha), uncompressed or run-length encoded, any corner as the origin, with or without
// an ID field. Written as uncompressed 32-bit, bottom row first, with a 26-byte trailer.
#pragma once

#include <cstdint>

#include "image/rgba_image.h"

// The largest side the format's 16-bit fields can hold.
constexpr int kTgaMaxSide = 65535;

// The header fields of a TGA file in file order, and the pixel bytes to write.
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
    const uint8_t* pixels = nullptr;  // the caller's RGBA block, top row first, borrowed
};

// Writes the header fields, the block's pixels (bottom row first, as blue, green, red, alpha;
// the block is left as it is) and the trailer.
int WriteTgaFile(const TgaHeader& header, const char* path);
// The same into an open stream, which stays open.
int WriteTgaStream(const TgaHeader& header, FILE* file);

PictureResult LoadTga(const char* path);
int SaveTga(int width, int height, uint8_t* pixels, const char* path);
int SaveTgaStream(int width, int height, uint8_t* pixels, FILE* stream);
