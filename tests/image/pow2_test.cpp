/*
 * Checks the power-of-two side helpers and the padding of a picture to a canvas with such sides.
 * The first test pins the values where the rounding changes direction. The others pad small
 * pictures and look at every texel: the picture must lie unchanged at the top-left, with the
 * margin either clear or coloured by the fill that was passed in. The last test covers refused
 * sizes and a fill that fails.
 */
#include "image/pow2.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "engine/edge_fill.h"
#include "tests/support/test_support.h"

TEST(PowerOfTwo, NextAndNearestSidesAroundTheBreaks) {
    const struct {
        int side;
        // 0 means that there is no answer: the side is below 1, or the power of two would be
        // beyond the largest side.
        int next;
        // The break between two powers lies at the lower one times sqrt(2). For 1024 that is
        // 1448.15, so 1448 goes down and 1449 goes up.
        int nearest;
    } cases[] = {
        {1, 1, 1},
        {2, 2, 2},
        {3, 4, 4},  // 3 > 2 * sqrt(2)
        {5, 8, 4},
        {6, 8, 8},
        {160, 256, 128},  // 160 < 128 * sqrt(2) = 181.02
        {181, 256, 128},
        {182, 256, 256},
        {1000, 1024, 1024},
        {1448, 2048, 1024},
        {1449, 2048, 2048},
        {4097, 8192, 4096},
        {32768, 32768, 32768},
        {32769, 0, 32768},
        {46341, 0, 0},  // nearest 65536: beyond the largest side
        {0, 0, 0},
        {-4, 0, 0},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.side);
        EXPECT_EQ(NextPowerOfTwo(entry.side), entry.next);
        EXPECT_EQ(NearestPowerOfTwo(entry.side), entry.nearest);
        // A power of two is its own next power. The test for a positive side is needed because the
        // row for 0 also has next equal to side.
        EXPECT_EQ(IsPowerOfTwo(entry.side), entry.side > 0 && entry.next == entry.side);
    }
}

// The picture's pixels at the top-left, every one as it was; the margin transparent black.
TEST(PadToPowerOfTwo, KeepsThePictureAtTheTopLeftAndClearsTheMargin) {
    const struct {
        int width;
        int height;
        int canvasWidth;
        int canvasHeight;
    } cases[] = {
        {1, 1, 1, 1},       {160, 64, 256, 64}, {1000, 1, 1024, 1},
        {4097, 3, 8192, 4}, {3, 5, 4, 8},       {64, 32, 64, 32},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(std::to_string(entry.width) + " x " + std::to_string(entry.height));
        const Bytes picture = PatternRgba(entry.width, entry.height, true);
        PaddedPicture padded;
        ASSERT_EQ(PadToPowerOfTwo(picture.data(), entry.width, entry.height, nullptr, &padded),
                  kImageOk);
        ASSERT_EQ(padded.width, entry.canvasWidth);
        ASSERT_EQ(padded.height, entry.canvasHeight);
        // Mismatches are counted and checked once, since an expectation for each byte of an 8192 x
        // 4 canvas could flood the output.
        size_t pictureMismatches = 0;
        size_t marginNonZero = 0;
        for (int y = 0; y < padded.height; ++y) {
            for (int x = 0; x < padded.width; ++x) {
                const uint8_t* texel =
                    padded.pixels.get() + (static_cast<size_t>(y) * padded.width + x) * 4;
                const bool inside = x < entry.width && y < entry.height;
                for (int c = 0; c < 4; ++c) {
                    if (inside) {
                        // The picture's rows are entry.width pixels long and the canvas rows
                        // padded.width, so the same x and y give different offsets in the two
                        // blocks.
                        pictureMismatches +=
                            texel[c] != picture[(static_cast<size_t>(y) * entry.width + x) * 4 + c];
                    } else {
                        marginNonZero += texel[c] != 0;
                    }
                }
            }
        }
        EXPECT_EQ(pictureMismatches, 0u);
        EXPECT_EQ(marginNonZero, 0u);
        // The extent is the share of the canvas that the picture covers: 160 of 256 columns give u
        // = 0.625, and multiplying by the canvas side must give the picture's side back.
        const PaddedExtent extent =
            PictureExtentInCanvas(entry.width, entry.height, padded.width, padded.height);
        EXPECT_DOUBLE_EQ(extent.u * padded.width, entry.width);
        EXPECT_DOUBLE_EQ(extent.v * padded.height, entry.height);
    }
}

// With the edge fill the margin takes the colour of the picture's edge, alpha still 0, and the
// picture's pixels stay as they were.
TEST(PadToPowerOfTwo, TheEdgeFillColoursTheMargin) {
    // A 3 x 2 picture needs a canvas of 4 x 2, so the margin is the single column x = 3.
    Bytes picture(3 * 2 * 4);
    for (size_t i = 0; i < picture.size(); i += 4) {
        picture[i] = 200, picture[i + 1] = 30, picture[i + 2] = 10, picture[i + 3] = 255;
    }
    PaddedPicture padded;
    ASSERT_EQ(PadToPowerOfTwo(picture.data(), 3, 2, FillEdgeColours, &padded), kImageOk);
    ASSERT_EQ(padded.width, 4);
    ASSERT_EQ(padded.height, 2);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 4; ++x) {
            const uint8_t* texel = padded.pixels.get() + (y * 4 + x) * 4;
            EXPECT_EQ(texel[0], 200);
            EXPECT_EQ(texel[1], 30);
            EXPECT_EQ(texel[2], 10);
            EXPECT_EQ(texel[3], x < 3 ? 255 : 0) << x << ", " << y;
        }
    }
}

TEST(PadToPowerOfTwo, RefusesSidesBeyondTheLargestAndAFailedFill) {
    const Bytes picture = PatternRgba(2, 3, false);
    PaddedPicture padded;
    // The sizes are refused before the pixels are read.
    EXPECT_EQ(PadToPowerOfTwo(picture.data(), kLargestPowerOfTwoSide + 1, 1, nullptr, &padded),
              kImageTooLarge);
    // A side below 1 gives the same code as one that is too large.
    EXPECT_EQ(PadToPowerOfTwo(picture.data(), 2, 0, nullptr, &padded), kImageTooLarge);
    EXPECT_FALSE(padded.pixels);
    // A 2 x 3 picture needs a fourth row, so the fill is called, and its false must come back as
    // kImageNoMemory with no pixels handed out.
    const PixelFill failing = [](uint8_t*, int, int) { return false; };
    EXPECT_EQ(PadToPowerOfTwo(picture.data(), 2, 3, failing, &padded), kImageNoMemory);
    EXPECT_FALSE(padded.pixels);
    // A picture that needs no margin is not filled, so a failing fill does not matter.
    EXPECT_EQ(PadToPowerOfTwo(picture.data(), 2, 2, failing, &padded), kImageOk);
}
