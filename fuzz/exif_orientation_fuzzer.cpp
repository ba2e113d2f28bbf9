// Fuzz target for the EXIF orientation: any bytes as the start of a JPEG file. The orientation is
// always 1 to 8, and turning a small picture upright by it keeps every pixel once.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "image/exif_orientation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int orientation = ExifOrientationOfJpeg(data, size);
    if (orientation < 1 || orientation > 8) std::abort();

    // A 3 x 2 picture whose pixels are their own numbers: after the turn each appears once.
    constexpr int kWidth = 3;
    constexpr int kHeight = 2;
    PixelBlock pixels = AllocateBlock(kWidth * kHeight * 4);
    if (!pixels) return 0;
    for (uint32_t i = 0; i < kWidth * kHeight; ++i) std::memcpy(pixels.get() + i * 4, &i, 4);
    int width = kWidth;
    int height = kHeight;
    if (TurnUpright(orientation, &pixels, &width, &height) != kImageOk) return 0;
    if (width * height != kWidth * kHeight) std::abort();
    if (orientation >= 5 && (width != kHeight || height != kWidth)) std::abort();
    unsigned seen = 0;
    for (int i = 0; i < kWidth * kHeight; ++i) {
        uint32_t value = 0;
        std::memcpy(&value, pixels.get() + i * 4, 4);
        if (value >= kWidth * kHeight || (seen & (1u << value)) != 0) std::abort();
        seen |= 1u << value;
    }
    return 0;
}
