/*
 * Rounds picture sides to powers of two and copies a picture onto a canvas of such sides.
 * PadToPowerOfTwo takes both canvas sides from NextPowerOfTwo, whose 0 becomes kImageTooLarge, and
 * hands the block to the caller only once a fill that runs has succeeded. The functions share no
 * state.
 */
#include "image/pow2.h"

#include <cstring>
#include <utility>

// A power of two has a single bit set, so clearing the lowest set bit leaves 0: 8 & 7 is 0, but 12
// & 11 is 8.
bool IsPowerOfTwo(int side) {
    return side > 0 && (side & (side - 1)) == 0;
}

int NextPowerOfTwo(int side) {
    if (side < 1 || side > kLargestPowerOfTwoSide) return 0;
    int power = 1;
    while (power < side) power *= 2;
    return power;
}

int NearestPowerOfTwo(int side) {
    if (side < 1) return 0;
    // 64 bits, because for sides from 2^30 up below * 2 reaches 2^31, past int.
    int64_t below = 1;
    while (below * 2 <= side) below *= 2;
    // Above below * sqrt(2) exactly when side^2 > 2 * below^2 (never equal: sqrt(2) is
    // irrational).
    const int64_t nearest = int64_t{side} * side > 2 * below * below ? below * 2 : below;
    // 46340 still gives 32768; 46341 rounds to 65536 and so gives 0.
    return nearest > kLargestPowerOfTwoSide ? 0 : static_cast<int>(nearest);
}

int PadToPowerOfTwo(const uint8_t* pixels, int width, int height, PixelFill fill,
                    PaddedPicture* out) {
    *out = PaddedPicture();
    const int canvasWidth = NextPowerOfTwo(width);
    const int canvasHeight = NextPowerOfTwo(height);
    if (canvasWidth == 0 || canvasHeight == 0) return kImageTooLarge;
    size_t canvasBytes = 0;
    if (!CheckedImageBytes(canvasWidth, canvasHeight, 4, &canvasBytes)) return kImageTooLarge;
    PixelBlock canvas = AllocateBlock(canvasBytes);
    if (!canvas) return kImageNoMemory;
    const size_t rowBytes = size_t{static_cast<size_t>(width)} * 4;
    const size_t canvasRowBytes = size_t{static_cast<size_t>(canvasWidth)} * 4;
    for (int y = 0; y < canvasHeight; ++y) {
        uint8_t* row = canvas.get() + y * canvasRowBytes;
        if (y < height) {
            std::memcpy(row, pixels + y * rowBytes, rowBytes);
            std::memset(row + rowBytes, 0, canvasRowBytes - rowBytes);
        } else {
            std::memset(row, 0, canvasRowBytes);
        }
    }
    const bool padded = canvasWidth != width || canvasHeight != height;
    // Without a margin the fill is skipped, so pixels of alpha 0 keep their colour.
    if (padded && fill != nullptr && !fill(canvas.get(), canvasWidth, canvasHeight)) {
        return kImageNoMemory;
    }
    out->pixels = std::move(canvas);
    out->width = canvasWidth;
    out->height = canvasHeight;
    return kImageOk;
}

PaddedExtent PictureExtentInCanvas(int width, int height, int canvasWidth, int canvasHeight) {
    PaddedExtent extent;
    if (canvasWidth > 0) extent.u = static_cast<double>(width) / canvasWidth;
    if (canvasHeight > 0) extent.v = static_cast<double>(height) / canvasHeight;
    return extent;
}
