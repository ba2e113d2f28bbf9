/*
 * Checks how ShapeTexture turns a picture into a texture under a largest side and a power-of-two
 * mode. A table fixes the resulting size, the share of the texture the picture covers and whether
 * new pixels are made at all. A second test compares the pixels with those ResampleRgba makes
 * directly, and a third holds the refusals of sides out of range.
 */
#include "image/texture_shape.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "image/resample.h"
#include "tests/support/test_support.h"

// The largest side is applied first and the mode to its result, so a texture may end up larger
// than the limit: 300 x 150 within 200 is 200 x 100, which both padding and scaling turn into 256
// x 128. Padding leaves the picture 200 / 256 of the width; scaling fills the texture, so its
// share stays 1.
TEST(ShapeTexture, SizesAndTheShareOfThePicture) {
    const struct {
        int width;
        int height;
        int largestSide;
        PowerOfTwoMode mode;
        int textureWidth;
        int textureHeight;
        double u;
        double v;
        bool kept;  // the picture is the texture as it is: no pixels handed back
    } cases[] = {
        {160, 64, 0, PowerOfTwoMode::kKeep, 160, 64, 1, 1, true},
        {160, 64, 0, PowerOfTwoMode::kPad, 256, 64, 160.0 / 256, 1, false},
        {160, 64, 0, PowerOfTwoMode::kScale, 128, 64, 1, 1, false},
        {128, 64, 0, PowerOfTwoMode::kPad, 128, 64, 1, 1, true},
        {128, 64, 0, PowerOfTwoMode::kScale, 128, 64, 1, 1, true},
        {128, 64, 200, PowerOfTwoMode::kKeep, 128, 64, 1, 1, true},
        {300, 150, 200, PowerOfTwoMode::kKeep, 200, 100, 1, 1, false},
        {300, 150, 200, PowerOfTwoMode::kPad, 256, 128, 200.0 / 256, 100.0 / 128, false},
        {300, 150, 200, PowerOfTwoMode::kScale, 256, 128, 1, 1, false},
        {3000, 40, 2048, PowerOfTwoMode::kScale, 2048, 32, 1, 1, false},  // 2048 x 27 first
        {1, 1, 0, PowerOfTwoMode::kPad, 1, 1, 1, 1, true},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(std::to_string(entry.width) + " x " + std::to_string(entry.height) +
                     " within " + std::to_string(entry.largestSide) + ", mode " +
                     std::to_string(static_cast<int>(entry.mode)));
        const Bytes picture = PatternRgba(entry.width, entry.height, true);
        TextureShape shape;
        shape.largestSide = entry.largestSide;
        shape.powerOfTwo = entry.mode;
        // A fresh result for each row, so pixels left by an earlier row cannot pass for this
        // one's.
        ShapedTexture texture;
        ASSERT_EQ(ShapeTexture(picture.data(), entry.width, entry.height, shape, &texture),
                  kImageOk);
        EXPECT_EQ(texture.width, entry.textureWidth);
        EXPECT_EQ(texture.height, entry.textureHeight);
        EXPECT_DOUBLE_EQ(texture.extent.u, entry.u);
        EXPECT_DOUBLE_EQ(texture.extent.v, entry.v);
        EXPECT_EQ(!texture.pixels, entry.kept);
    }
}

// A largest side and the nearest powers of two together resample the picture once, from its own
// pixels to the final size; padding after a largest side pads the scaled picture unchanged.
TEST(ShapeTexture, ResamplesOnceFromThePicture) {
    // The expected pixels go straight from 300 x 150 to 256 x 128. Resampling to 200 x 100 on the
    // way would filter twice and change the bytes.
    const Bytes picture = PatternRgba(300, 150, true);
    PixelBlock direct;
    ASSERT_EQ(ResampleRgba(picture.data(), 300, 150, 256, 128, &direct), kImageOk);
    TextureShape shape;
    shape.largestSide = 200;
    shape.powerOfTwo = PowerOfTwoMode::kScale;
    ShapedTexture texture;
    ASSERT_EQ(ShapeTexture(picture.data(), 300, 150, shape, &texture), kImageOk);
    ASSERT_TRUE(texture.pixels);
    EXPECT_EQ(Bytes(texture.pixels.get(), texture.pixels.get() + 256 * 128 * 4),
              Bytes(direct.get(), direct.get() + 256 * 128 * 4));

    PixelBlock scaled;
    ASSERT_EQ(ResampleRgba(picture.data(), 300, 150, 200, 100, &scaled), kImageOk);
    shape.powerOfTwo = PowerOfTwoMode::kPad;
    ASSERT_EQ(ShapeTexture(picture.data(), 300, 150, shape, &texture), kImageOk);
    // The row offsets below take 256 as the texture's stride, so another width has to stop the
    // test here.
    ASSERT_EQ(texture.width, 256);
    // Texture rows are 256 pixels apart and scaled rows 200, so only the first 200 pixels of the
    // first 100 rows are compared; the padding itself is not looked at.
    for (int y = 0; y < 100; ++y) {
        ASSERT_EQ(
            Bytes(texture.pixels.get() + y * 256 * 4, texture.pixels.get() + (y * 256 + 200) * 4),
            Bytes(scaled.get() + y * 200 * 4, scaled.get() + (y + 1) * 200 * 4))
            << "row " << y;
    }
}

TEST(ShapeTexture, RefusesSidesItCannotMake) {
    const Bytes picture = PatternRgba(2, 2, false);
    TextureShape shape;
    shape.powerOfTwo = PowerOfTwoMode::kScale;
    ShapedTexture texture;
    // Sizes are refused before any pixel is read.
    EXPECT_EQ(ShapeTexture(picture.data(), 46341, 1, shape, &texture), kImageTooLarge);
    shape.powerOfTwo = PowerOfTwoMode::kPad;
    EXPECT_EQ(ShapeTexture(picture.data(), kLargestPowerOfTwoSide + 1, 1, shape, &texture),
              kImageTooLarge);
    EXPECT_EQ(ShapeTexture(picture.data(), 0, 2, shape, &texture), kImageTooLarge);
    EXPECT_FALSE(texture.pixels);
}
