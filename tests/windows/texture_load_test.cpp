// The textures a host makes of the files the program writes: each loaded through Direct3D 9's
// own loader (D3DXCreateTextureFromFileA, as a host calls it) on a wined3d device, and read back.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>

#include "image/bmp_file.h"
#include "image/png_file.h"
#include "image/tga_file.h"
#include "tests/support/test_support.h"
#include "tests/windows/d3d_texture_support.h"

namespace {

unsigned FullChainLevels(unsigned width, unsigned height) {
    unsigned levels = 1;
    for (unsigned side = width > height ? width : height; side > 1; side /= 2) ++levels;
    return levels;
}

// One-pixel columns, black at even x and white at odd x, opaque: any resampling across columns
// shows as grey or as a column of the wrong colour.
Bytes Columns(int width, int height) {
    Bytes pixels(static_cast<size_t>(width) * height * 4, 255);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; x += 2) {
            uint8_t* pixel = pixels.data() + (static_cast<size_t>(y) * width + x) * 4;
            pixel[0] = pixel[1] = pixel[2] = 0;
        }
    }
    return pixels;
}

class TextureLoadTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(host_.failure(), "") << "no Direct3D 9 device"; }

    D3dTextureHost host_;
    TempDir dir_;
};

// The loader rounds each side up to a power of two and stretches the picture into it, although
// the device takes other sizes: a 160-pixel row of alternating columns becomes 256 texels in
// which the columns no longer alternate.
TEST_F(TextureLoadTest, StretchesAPictureWhoseSidesAreNotPowersOfTwo) {
    const TextureLimits limits = host_.limits();
    RecordProperty("max_texture_width", std::to_string(limits.maxWidth));
    RecordProperty("power_of_two_only", limits.powerOfTwoOnly ? "yes" : "no");
    EXPECT_FALSE(limits.powerOfTwoOnly) << "the device itself asks for powers of two";

    Bytes pixels = Columns(160, 64);
    const std::string path = dir_.File("columns.tga");
    ASSERT_EQ(SaveTga(160, 64, pixels.data(), path.c_str()), kImageOk);
    const LoadedTexture loaded = host_.Load(path);
    ASSERT_EQ(loaded.result, 0);
    ASSERT_EQ(loaded.readFailure, "");
    ASSERT_FALSE(loaded.levels.empty());
    const TextureLevel& top = loaded.levels[0];
    EXPECT_EQ(top.width, 256u);
    EXPECT_EQ(top.height, 64u);
    EXPECT_EQ(loaded.levels.size(), FullChainLevels(256, 64));

    // The first 160 texels of row 0 against the picture's 160 columns.
    int unchanged = 0;
    std::ostringstream row;
    for (unsigned x = 0; x < 160 && x < top.width; ++x) {
        const uint8_t loadedValue = top.rgba[x * 4];
        const uint8_t pictureValue = (x % 2 == 0) ? 0 : 255;
        if (loadedValue == pictureValue) ++unchanged;
        if (x < 16) row << int{loadedValue} << ' ';
    }
    RecordProperty("first_texels", row.str());
    EXPECT_LT(unchanged, 160) << "the columns came through unchanged: " << row.str();
}

// A picture whose sides are powers of two loads at its own size, every texel as written, with
// the full chain of mip levels.
TEST_F(TextureLoadTest, LoadsAPowerOfTwoPictureUnchanged) {
    const struct {
        const char* name;
        int width;
        int height;
        PictureWriter write;
    } cases[] = {
        {"wide.tga", 128, 64, SaveTga}, {"dot.tga", 1, 1, SaveTga},
        {"line.bmp", 256, 1, SaveBmp},  {"tall.bmp", 16, 32, SaveBmp},
        {"tall.png", 64, 128, SavePng},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        Bytes pixels = PatternRgba(entry.width, entry.height, true);
        const Bytes written = pixels;
        const std::string path = dir_.File(entry.name);
        ASSERT_EQ(entry.write(entry.width, entry.height, pixels.data(), path.c_str()), kImageOk);
        const LoadedTexture loaded = host_.Load(path);
        ASSERT_EQ(loaded.result, 0);
        ASSERT_EQ(loaded.readFailure, "");
        ASSERT_FALSE(loaded.levels.empty());
        const TextureLevel& top = loaded.levels[0];
        EXPECT_EQ(top.width, static_cast<unsigned>(entry.width));
        EXPECT_EQ(top.height, static_cast<unsigned>(entry.height));
        EXPECT_EQ(loaded.levels.size(), FullChainLevels(entry.width, entry.height));
        ASSERT_EQ(top.rgba.size(), written.size());
        size_t firstDifference = written.size();
        for (size_t i = 0; i < written.size() && firstDifference == written.size(); ++i) {
            if (top.rgba[i] != written[i]) firstDifference = i;
        }
        EXPECT_EQ(firstDifference, written.size())
            << "texel " << firstDifference / 4 << " channel " << firstDifference % 4 << ": "
            << int{top.rgba[firstDifference]} << " instead of " << int{written[firstDifference]};
    }
}

}  // namespace
