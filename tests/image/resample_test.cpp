/*
 * Checks the size a picture is scaled to under a largest side, and the resampler itself. The
 * resampler is given two made pictures, one half visible and half transparent, and one of a single
 * colour, at sizes that shrink and grow them. Results may be off by one step of a channel, which
 * leaves room for rounding. The last test covers sides that are refused.
 */
#include "image/resample.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

#include "tests/support/test_support.h"

TEST(FitWithinSide, ScalesTheLongerSideDownAndKeepsTheProportions) {
    const struct {
        int width;
        int height;
        // A picture already within this side keeps its size and is not enlarged. The shorter side
        // is rounded but never falls below 1: 1 * 2048 / 10000 would be 0.
        int largest;
        int fitWidth;
        int fitHeight;
    } cases[] = {
        {5000, 2500, 4096, 4096, 2048}, {3000, 3000, 2048, 2048, 2048},
        {2500, 5003, 4096, 2047, 4096},  // 2500 * 4096 / 5003 = 2046.77, rounded
        {100, 50, 2048, 100, 50},       {8192, 8192, 8192, 8192, 8192},
        {10000, 1, 2048, 2048, 1},      {1, 9000, 8192, 1, 8192},
        {4097, 3, 4096, 4096, 3},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(std::to_string(entry.width) + " x " + std::to_string(entry.height));
        const PictureSize size = FitWithinSide(entry.width, entry.height, entry.largest);
        EXPECT_EQ(size.width, entry.fitWidth);
        EXPECT_EQ(size.height, entry.fitHeight);
    }
}

// Colour is weighted by alpha: transparent red beside opaque green gives no red to any texel
// that shows, shrinking or growing; a flat picture stays flat.
TEST(ResampleRgba, TransparentPixelsGiveNoColourAndFlatStaysFlat) {
    const int width = 64;
    const int height = 16;
    Bytes halves(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* pixel = halves.data() + (static_cast<size_t>(y) * width + x) * 4;
            // Left half opaque green, right half transparent red, so wrongly weighted colour would
            // show at the seam.
            const bool visible = x < width / 2;
            pixel[0] = visible ? 0 : 255;
            pixel[1] = visible ? 200 : 0;
            pixel[2] = 0;
            pixel[3] = visible ? 255 : 0;
        }
    }
    Bytes flat(static_cast<size_t>(width) * height * 4);
    for (size_t i = 0; i < flat.size(); i += 4) {
        flat[i] = 90, flat[i + 1] = 140, flat[i + 2] = 230, flat[i + 3] = 160;
    }
    // Halving, uneven shrinking, doubling, and growing in width while shrinking in height.
    for (const auto& [newWidth, newHeight] :
         {std::pair{32, 8}, std::pair{37, 5}, std::pair{128, 32}, std::pair{100, 3}}) {
        SCOPED_TRACE(std::to_string(newWidth) + " x " + std::to_string(newHeight));
        PixelBlock out;
        ASSERT_EQ(ResampleRgba(halves.data(), width, height, newWidth, newHeight, &out), kImageOk);
        int visible = 0;
        for (size_t i = 0; i < static_cast<size_t>(newWidth) * newHeight; ++i) {
            const uint8_t* texel = out.get() + i * 4;
            // The colour of a fully transparent texel does not show, so it is not checked.
            if (texel[3] == 0) continue;
            ++visible;
            EXPECT_LE(texel[0], 1) << "red in texel " << i << " of alpha " << int{texel[3]};
        }
        // Without this, a result that was transparent throughout would pass, as every texel would
        // have been skipped.
        EXPECT_GT(visible, 0);
        ASSERT_EQ(ResampleRgba(flat.data(), width, height, newWidth, newHeight, &out), kImageOk);
        int off = 0;
        for (size_t i = 0; i < static_cast<size_t>(newWidth) * newHeight * 4; ++i) {
            // i % 4 picks the channel, so one loop checks colour and alpha alike.
            off += std::abs(int{out[i]} - int{flat[i % 4]}) > 1;
        }
        EXPECT_EQ(off, 0);
    }
}

TEST(ResampleRgba, RefusesSidesBelowOne) {
    const Bytes picture = PatternRgba(4, 4, true);
    PixelBlock out;
    // A new side and a source side of 0 are both refused, and the output stays empty.
    EXPECT_EQ(ResampleRgba(picture.data(), 4, 4, 0, 2, &out), kImageTooLarge);
    EXPECT_EQ(ResampleRgba(picture.data(), 0, 4, 2, 2, &out), kImageTooLarge);
    EXPECT_FALSE(out);
}
