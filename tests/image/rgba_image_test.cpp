/*
 * Checks the in-place helpers for blocks of four bytes per pixel, and the size calculation for
 * such blocks. Small blocks with written-out bytes pin the exact order of rows and channels, and
 * patterned ones check that flipping or swapping twice gives the original back.
 */
#include "image/rgba_image.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "tests/support/test_support.h"

TEST(FlipRows, ReversesRowsAndKeepsMiddleRowOfOddHeight) {
    Bytes block = {1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3};  // 1 x 3
    FlipRows(block.data(), 1, 3);
    EXPECT_EQ(block, (Bytes{3, 3, 3, 3, 2, 2, 2, 2, 1, 1, 1, 1}));
}

TEST(FlipRows, SingleRowAndZeroHeightAreLeftAlone) {
    Bytes block = PatternRgba(5, 1, true);
    const Bytes original = block;
    FlipRows(block.data(), 5, 1);
    EXPECT_EQ(block, original);
    FlipRows(block.data(), 5, 0);
    EXPECT_EQ(block, original);
}

TEST(RgbaHelpers, ApplyingFlipOrSwapTwiceRestoresTheBlock) {
    for (const auto& [width, height] : {std::pair{3, 4}, std::pair{7, 5}, std::pair{1, 1}}) {
        Bytes block = PatternRgba(width, height, true);
        const Bytes original = block;
        FlipRows(block.data(), width, height);
        // A single row flips onto itself, so a change can be expected only from two rows on.
        if (height > 1) {
            EXPECT_NE(block, original);
        }
        FlipRows(block.data(), width, height);
        EXPECT_EQ(block, original);
        SwapRedBlue(block.data(), width, height);
        EXPECT_NE(block, original);
        SwapRedBlue(block.data(), width, height);
        EXPECT_EQ(block, original);
    }
}

TEST(SwapRedBlue, ExchangesBytesZeroAndTwoOnly) {
    Bytes block = {10, 20, 30, 40, 50, 60, 70, 80};
    SwapRedBlue(block.data(), 2, 1);
    EXPECT_EQ(block, (Bytes{30, 20, 10, 40, 70, 60, 50, 80}));
}

TEST(ExpandBgrToRgba, WidensEveryPixelIncludingTheFirst) {
    // The block already has room for four bytes per pixel, with the three-byte source pixels
    // packed at its front.
    Bytes one = {10, 20, 30, 0};
    ExpandBgrToRgba(one.data(), 1, 1);
    EXPECT_EQ(one, (Bytes{30, 20, 10, 255}));

    // Pixel 0 is written to bytes 0 to 3, but byte 3 is also where pixel 1's source starts.
    // Widening from front to back would spoil it before it is read.
    Bytes four(16, 0);
    for (uint8_t i = 0; i < 12; ++i) four[i] = static_cast<uint8_t>(i + 1);
    ExpandBgrToRgba(four.data(), 2, 2);
    EXPECT_EQ(four, (Bytes{3, 2, 1, 255, 6, 5, 4, 255, 9, 8, 7, 255, 12, 11, 10, 255}));
}

TEST(StoreCornerColor, ReportsBlueGreenRedOfTheFirstPixel) {
    const Bytes block = {200, 100, 50, 0};
    uint8_t corner[3] = {};
    StoreCornerColor(block.data(), corner);
    EXPECT_EQ(corner[0], 50);
    EXPECT_EQ(corner[1], 100);
    EXPECT_EQ(corner[2], 200);
    StoreCornerColor(block.data(), nullptr);  // an absent output is not filled
}

TEST(CheckedImageBytes, RefusesNegativeSidesAndProductsThatWrap) {
    size_t bytes = 0;
    // The product is 17179344900, which needs more than 32 bits.
    EXPECT_TRUE(CheckedImageBytes(65535, 65535, 4, &bytes));
    EXPECT_EQ(bytes, 65535ull * 65535ull * 4ull);
    EXPECT_FALSE(CheckedImageBytes(-1, 10, 4, &bytes));
    // The largest int64_t times 12 does not fit in 64 bits, so it must be refused and not wrap to
    // a small size.
    EXPECT_FALSE(CheckedImageBytes(std::numeric_limits<int64_t>::max(), 3, 4, &bytes));
}
