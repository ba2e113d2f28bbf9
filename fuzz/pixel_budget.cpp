#include "fuzz/pixel_budget.h"

#include <webp/decode.h>

#include <algorithm>
#include <cstdlib>

namespace {

uint32_t Le16(const uint8_t* bytes) {
    return bytes[0] | (uint32_t{bytes[1]} << 8);
}

uint32_t Le32(const uint8_t* bytes) {
    return Le16(bytes) | (Le16(bytes + 2) << 16);
}

uint32_t Be16(const uint8_t* bytes) {
    return (uint32_t{bytes[0]} << 8) | bytes[1];
}

uint32_t Be32(const uint8_t* bytes) {
    return (Be16(bytes) << 16) | Be16(bytes + 2);
}

uint64_t Area(uint64_t width, uint64_t height) {
    return width * height;
}

uint64_t TgaPixels(const uint8_t* data, size_t size) {
    if (size < 18) return 0;
    return Area(Le16(data + 12), Le16(data + 14));
}

// The file header (14 bytes), then the info header: OS/2's 12-byte one with 16-bit sides, or a
// Windows one with 32-bit sides and a height whose sign gives the row order.
uint64_t BmpPixels(const uint8_t* data, size_t size) {
    if (size < 26) return 0;
    if (Le32(data + 14) == 12) return Area(Le16(data + 18), Le16(data + 20));
    if (size < 26 + 4) return 0;
    const int32_t width = static_cast<int32_t>(Le32(data + 18));
    const int32_t height = static_cast<int32_t>(Le32(data + 22));
    return Area(std::llabs(width), std::llabs(height));
}

// The header chunk follows the 8-byte signature: length, "IHDR", width, height.
uint64_t PngPixels(const uint8_t* data, size_t size) {
    if (size < 24) return 0;
    return Area(Be32(data + 16), Be32(data + 20));
}

// Walks the marker segments up to the first scan; every start-of-frame segment (C0 to CF but
// for the Huffman and arithmetic tables' C4, C8 and CC) gives a height and a width.
uint64_t JpegPixels(const uint8_t* data, size_t size) {
    uint64_t largest = 0;
    size_t at = 2;
    while (at + 4 <= size) {
        if (data[at] != 0xFF) return largest;
        const uint8_t marker = data[at + 1];
        if (marker == 0xFF) {
            ++at;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9) return largest;
        const size_t length = Be16(data + at + 2);
        const bool startOfFrame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (startOfFrame && at + 9 <= size) {
            largest = std::max(largest, Area(Be16(data + at + 7), Be16(data + at + 5)));
        }
        at += 2 + length;
    }
    return largest;
}

uint64_t WebpPixels(const uint8_t* data, size_t size) {
    int width = 0;
    int height = 0;
    if (!WebPGetInfo(data, size, &width, &height)) return 0;
    return Area(static_cast<uint64_t>(width), static_cast<uint64_t>(height));
}

// The logical screen, and the first image's own size, which is decoded row by row whatever
// the screen's.
uint64_t GifPixels(const uint8_t* data, size_t size) {
    if (size < 13) return 0;
    uint64_t largest = Area(Le16(data + 6), Le16(data + 8));
    size_t at = 13;
    if ((data[10] & 0x80) != 0) at += 3 * (size_t{2} << (data[10] & 7));
    while (at < size) {
        if (data[at] == 0x2C) {
            if (at + 9 <= size)
                largest = std::max(largest, Area(Le16(data + at + 5), Le16(data + at + 7)));
            return largest;
        }
        if (data[at] != 0x21 || at + 2 > size) return largest;
        at += 2;  // the introducer and the label, then data sub-blocks up to an empty one
        while (at < size && data[at] != 0) at += 1 + size_t{data[at]};
        ++at;
    }
    return largest;
}

}  // namespace

uint64_t DeclaredPixels(FuzzHeaderFormat format, const uint8_t* data, size_t size) {
    switch (format) {
        case FuzzHeaderFormat::kTga:
            return TgaPixels(data, size);
        case FuzzHeaderFormat::kBmp:
            return BmpPixels(data, size);
        case FuzzHeaderFormat::kPng:
            return PngPixels(data, size);
        case FuzzHeaderFormat::kJpeg:
            return JpegPixels(data, size);
        case FuzzHeaderFormat::kWebp:
            return WebpPixels(data, size);
        case FuzzHeaderFormat::kGif:
            return GifPixels(data, size);
    }
    return 0;
}
