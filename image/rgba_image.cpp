#include "image/rgba_image.h"

#include <new>
#include <utility>

PixelBlock AllocateBlock(size_t bytes) {
    return PixelBlock(new (std::nothrow) uint8_t[bytes == 0 ? 1 : bytes]);
}

bool CheckedImageBytes(int64_t width, int64_t height, int64_t bytesPerPixel, size_t* bytes) {
    if (width < 0 || height < 0 || bytesPerPixel < 0) return false;
    size_t product = 0;
    if (__builtin_mul_overflow(static_cast<uint64_t>(width), static_cast<uint64_t>(height),
                               &product) ||
        __builtin_mul_overflow(product, static_cast<uint64_t>(bytesPerPixel), &product)) {
        return false;
    }
    *bytes = product;
    return true;
}

void StoreCornerColor(const uint8_t* rgbaBlock, uint8_t* corner) {
    if (corner == nullptr) return;
    corner[0] = rgbaBlock[2];
    corner[1] = rgbaBlock[1];
    corner[2] = rgbaBlock[0];
}

void FlipRows(uint8_t* block, int width, int height) {
    if (width <= 0 || height <= 1) return;
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    // Exchanging byte by byte needs no scratch row, so the flip cannot fail.
    for (int i = 0; i < height / 2; ++i) {
        uint8_t* top = block + static_cast<size_t>(i) * rowBytes;
        uint8_t* bottom = block + static_cast<size_t>(height - 1 - i) * rowBytes;
        for (size_t b = 0; b < rowBytes; ++b) std::swap(top[b], bottom[b]);
    }
}

void SwapRedBlue(uint8_t* block, int width, int height) {
    if (width <= 0 || height <= 0) return;
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    for (size_t i = 0; i < pixels; ++i) std::swap(block[i * 4], block[i * 4 + 2]);
}

void ExpandBgrToRgba(uint8_t* block, int width, int height) {
    if (width <= 0 || height <= 0) return;
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    // From the last pixel down: pixel i's destination (4i..4i+3) only overlaps source bytes of
    // pixels at or above i, which have been read already.
    for (size_t i = pixels; i-- > 0;) {
        const uint8_t blue = block[i * 3];
        const uint8_t green = block[i * 3 + 1];
        const uint8_t red = block[i * 3 + 2];
        block[i * 4] = red;
        block[i * 4 + 1] = green;
        block[i * 4 + 2] = blue;
        block[i * 4 + 3] = 255;
    }
}
