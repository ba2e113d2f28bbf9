#include "engine/transparency_passes.h"

#include <cstddef>
#include <cstring>

namespace {

size_t PixelCount(int width, int height) {
    return static_cast<size_t>(width) * static_cast<size_t>(height);
}

}  // namespace

void ApplyColorKey(uint8_t* pixels, int width, int height, const uint8_t* corner) {
    // Whole pixels compared and replaced as four-byte words, without a branch, so the loop
    // vectorizes; the words are built from bytes, so the byte order of the machine is moot.
    const uint8_t keyBytes[4] = {corner[2], corner[1], corner[0], 0};
    const uint8_t colourMaskBytes[4] = {255, 255, 255, 0};
    const uint8_t clearBytes[4] = {255, 255, 255, 0};
    uint32_t key, colourMask, clear;
    std::memcpy(&key, keyBytes, 4);
    std::memcpy(&colourMask, colourMaskBytes, 4);
    std::memcpy(&clear, clearBytes, 4);
    const size_t count = PixelCount(width, height);
    for (size_t i = 0; i < count; ++i) {
        uint32_t pixel;
        std::memcpy(&pixel, pixels + i * 4, 4);
        pixel = (pixel & colourMask) == key ? clear : pixel;
        std::memcpy(pixels + i * 4, &pixel, 4);
    }
}

void ApplyAlphaCut(uint8_t* pixels, int width, int height, int threshold) {
    const size_t count = PixelCount(width, height);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t alpha = pixels[i * 4 + 3];
        pixels[i * 4 + 3] = alpha <= threshold ? 0 : alpha;
    }
}
