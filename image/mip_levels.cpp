/*
 * Works out how many levels a mip chain has and makes one level from the level above it. Both
 * functions halve a side with truncation and stop at 1, so feeding each result back in as the next
 * source reaches 1 x 1 after one call fewer than the level count.
 */
#include "image/mip_levels.h"

#include <utility>

int FullMipChainLevels(int width, int height) {
    if (width < 1 || height < 1) return 0;
    int levels = 1;
    // Only the longer side counts, since the shorter one stays at 1 once there: 5 x 2 goes 5, 2,
    // 1, which is 3 levels.
    for (int side = width > height ? width : height; side > 1; side /= 2) ++levels;
    return levels;
}

// `out` is emptied before anything else, so a failure leaves it without pixels; `pixels` must
// therefore not belong to `out`.
int MakeNextMipLevel(const uint8_t* pixels, int width, int height, MipLevel* out) {
    *out = MipLevel();
    if (width < 1 || height < 1 || (width == 1 && height == 1)) return kImageTooLarge;
    const int nextWidth = width > 1 ? width / 2 : 1;
    const int nextHeight = height > 1 ? height / 2 : 1;
    size_t bytes = 0;
    if (!CheckedImageBytes(nextWidth, nextHeight, 4, &bytes)) return kImageTooLarge;
    PixelBlock level = AllocateBlock(bytes);
    if (!level) return kImageNoMemory;
    // The texels above a texel: two along a side that halves, one along a side of 1.
    const int spanX = width > 1 ? 2 : 1;
    const int spanY = height > 1 ? 2 : 1;
    const uint32_t count = static_cast<uint32_t>(spanX * spanY);
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    for (int y = 0; y < nextHeight; ++y) {
        uint8_t* target = level.get() + static_cast<size_t>(y) * nextWidth * 4;
        for (int x = 0; x < nextWidth; ++x, target += 4) {
            uint32_t alpha = 0;
            uint32_t weighted[3] = {0, 0, 0};
            uint32_t plain[3] = {0, 0, 0};
            for (int dy = 0; dy < spanY; ++dy) {
                const uint8_t* texel = pixels + static_cast<size_t>(y * spanY + dy) * rowBytes +
                                       static_cast<size_t>(x * spanX) * 4;
                for (int dx = 0; dx < spanX; ++dx, texel += 4) {
                    alpha += texel[3];
                    for (int c = 0; c < 3; ++c) {
                        // At most 4 * 255 * 255 = 260100, so 32 bits hold the sum even when it is
                        // doubled below.
                        weighted[c] += uint32_t{texel[c]} * texel[3];
                        plain[c] += texel[c];
                    }
                }
            }
            for (int c = 0; c < 3; ++c) {
                // Adding half the divisor rounds to nearest. One opaque texel of 200 among three
                // transparent ones gives (102000 + 255) / 510 = 200, undimmed, while alpha becomes
                // 514 / 8 = 64.
                target[c] = static_cast<uint8_t>(alpha > 0 ? (2 * weighted[c] + alpha) / (2 * alpha)
                                                           : (2 * plain[c] + count) / (2 * count));
            }
            target[3] = static_cast<uint8_t>((2 * alpha + count) / (2 * count));
        }
    }
    out->pixels = std::move(level);
    out->width = nextWidth;
    out->height = nextHeight;
    return kImageOk;
}
