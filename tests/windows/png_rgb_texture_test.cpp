// A picture without a transparent pixel is written as an RGB PNG (colour type 2). A host loads it
// through Direct3D 9's loader (D3DXCreateTextureFromFileA on a wined3d device); the texture must
// hold the picture's colours, opaque, as the RGBA file of the same picture did.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "image/png_file.h"
#include "image/tga_file.h"
#include "tests/support/test_support.h"
#include "tests/windows/d3d_texture_support.h"

namespace {

// D3DFORMAT values the loader may choose for a picture of 8-bit channels.
constexpr unsigned kFormatR8G8B8 = 20;
constexpr unsigned kFormatA8R8G8B8 = 21;
constexpr unsigned kFormatX8R8G8B8 = 22;

// Colours that change in every channel from texel to texel, opaque.
Bytes OpaqueNoise(int width, int height) {
    Bytes pixels(static_cast<size_t>(width) * height * 4, 255);
    uint32_t state = 12345;
    for (size_t i = 0; i < pixels.size(); ++i) {
        state = state * 1103515245u + 12345u;
        if (i % 4 != 3) pixels[i] = static_cast<uint8_t>(state >> 24);
    }
    return pixels;
}

TEST(PngRgbTexture, LoadsOpaqueWithEveryColourAsTheTgaOfThePicture) {
    D3dTextureHost host;
    ASSERT_EQ(host.failure(), "") << "no Direct3D 9 device";
    TempDir dir;
    const struct {
        const char* name;
        int width, height;
        Bytes pixels;
    } cases[] = {
        {"pattern", 64, 32, PatternRgba(64, 32, false)},
        {"noise", 128, 128, OpaqueNoise(128, 128)},
        {"one pixel", 1, 1, {200, 100, 50, 255}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes pixels = c.pixels;
        const std::string png = dir.File("picture.png");
        const std::string tga = dir.File("picture.tga");
        // The TGA first: the PNG writer keeps an RGB picture's filtered rows in its block.
        ASSERT_EQ(SaveTga(c.width, c.height, pixels.data(), tga.c_str()), kImageOk);
        ASSERT_EQ(SavePng(c.width, c.height, pixels.data(), png.c_str()), kImageOk);
        ASSERT_EQ(ReadFileBytes(png).at(25), 2) << "not written as RGB";

        const LoadedTexture fromPng = host.Load(png);
        const LoadedTexture fromTga = host.Load(tga);
        ASSERT_EQ(fromPng.result, 0);
        ASSERT_EQ(fromPng.readFailure, "");
        ASSERT_EQ(fromTga.result, 0);
        ASSERT_FALSE(fromPng.levels.empty());
        ASSERT_FALSE(fromTga.levels.empty());
        RecordProperty(std::string("format_") + c.name, std::to_string(fromPng.format));
        EXPECT_TRUE(fromPng.format == kFormatR8G8B8 || fromPng.format == kFormatX8R8G8B8 ||
                    fromPng.format == kFormatA8R8G8B8)
            << fromPng.format;
        const TextureLevel& top = fromPng.levels[0];
        EXPECT_EQ(top.width, static_cast<unsigned>(c.width));
        EXPECT_EQ(top.height, static_cast<unsigned>(c.height));
        EXPECT_EQ(fromPng.levels.size(), fromTga.levels.size());
        // Alpha reads back 255 whether the loader kept a format without alpha or made one.
        EXPECT_TRUE(top.rgba == c.pixels) << "the texels differ from the picture";
        EXPECT_TRUE(top.rgba == fromTga.levels[0].rgba) << "the texels differ from the TGA's";
    }
}

}  // namespace
