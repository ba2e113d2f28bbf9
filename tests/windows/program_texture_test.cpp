// The textures the program itself writes, as a host loads them: every copy a conversion writes
// with the texture's shape (pad, scale, a largest side) in every format the host reads, loaded
// through Direct3D 9's own loader (D3DXCreateTextureFromFileA on a wined3d device) and read back;
// and the accessory drawn with its texture as the host's mesh loader reads it.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/convert_file.h"
#include "image/pow2.h"
#include "image/tga_file.h"
#include "tests/support/recording_host.h"
#include "tests/support/test_support.h"
#include "tests/windows/d3d_texture_support.h"

namespace {

class ProgramTextureTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(host_.failure(), "") << "no Direct3D 9 device"; }

    // Writes the picture as NAME.tga and converts it; false when the conversion failed.
    bool Convert(const std::string& name, int width, int height, const Bytes& pixels,
                 const ConversionOptions& options) {
        Bytes copy = pixels;
        const std::string path = dir_.File(name + ".tga");
        if (SaveTga(width, height, copy.data(), path.c_str()) != kImageOk) return false;
        RecordingHost host;
        return IsConverted(ConvertOneFile(path.c_str(), options, host));
    }

    D3dTextureHost host_;
    TempDir dir_;
};

ConversionOptions CopyAs(int format, int powerOfTwo, int largestSide) {
    ConversionOptions options;
    options.convertImage = 1;
    options.outputFormat = format;
    options.powerOfTwo = powerOfTwo;
    options.largestSide = largestSide;
    return options;
}

// With pad, every copy the program writes loads at its file's size, the next powers of two, with
// the picture's texels in its part exactly the picture's pixels: over sizes and every format the
// host reads. (The picture's own file, not a power of two, loads stretched; the module tests show
// that stretching.)
TEST_F(ProgramTextureTest, PaddedCopiesLoadWithThePicturesPixelsInTheirPart) {
    const struct {
        int width, height;
    } sizes[] = {{1, 1}, {160, 64}, {1000, 1}, {4097, 3}, {64, 32}};
    const struct {
        int code;
        const char* extension;
    } formats[] = {
        {kFormatTga, "tga"}, {kFormatBmp, "bmp"}, {kFormatPng, "png"}, {kFormatDds, "dds"}};
    for (const auto& size : sizes) {
        const Bytes picture = PatternRgba(size.width, size.height, true);
        for (const auto& format : formats) {
            // Each format's copy under a base name of its own (a TGA copy replaces its picture).
            const std::string name = std::to_string(size.width) + "x" +
                                     std::to_string(size.height) + "-" + format.extension;
            SCOPED_TRACE(name);
            ASSERT_TRUE(Convert(name, size.width, size.height, picture,
                                CopyAs(format.code, format.code == kFormatDds ? 0 : 1, 0)));
            const std::string copy = dir_.File(name + "." + format.extension);
            const LoadedTexture loaded = host_.Load(copy);
            ASSERT_EQ(loaded.result, 0) << "the loader refused " << copy;
            ASSERT_EQ(loaded.readFailure, "");
            ASSERT_FALSE(loaded.levels.empty());
            const TextureLevel& top = loaded.levels[0];
            EXPECT_EQ(top.width, static_cast<unsigned>(NextPowerOfTwo(size.width)));
            EXPECT_EQ(top.height, static_cast<unsigned>(NextPowerOfTwo(size.height)));
            if (top.width != static_cast<unsigned>(NextPowerOfTwo(size.width))) continue;
            EXPECT_EQ(FirstTexelDifference(picture, size.width, size.height, top.rgba, top.width),
                      "");
        }
    }
}

// Scale and a largest side: the copy loads at the size the program wrote, which the loader
// keeps (powers of two), or rounds up as it does any file.
TEST_F(ProgramTextureTest, ScaledCopiesLoadAtTheirWrittenSize) {
    const struct {
        int width, height, powerOfTwo, largestSide, format;
        unsigned textureWidth, textureHeight;
    } cases[] = {
        {160, 64, 2, 0, kFormatTga, 128, 64},      {160, 64, 2, 0, kFormatDds, 128, 64},
        {3000, 20, 0, 2048, kFormatPng, 2048, 16},  // 2048 x 14, rounded up by the loader
        {3000, 20, 1, 2048, kFormatBmp, 2048, 16}, {3000, 20, 2, 2048, kFormatDds, 2048, 16},
    };
    for (const auto& entry : cases) {
        std::string name = "s";  // appended: GCC 12 warns on a literal before a temporary
        name += std::to_string(&entry - cases);
        SCOPED_TRACE(name);
        const Bytes picture = PatternRgba(entry.width, entry.height, true);
        ASSERT_TRUE(Convert(name, entry.width, entry.height, picture,
                            CopyAs(entry.format, entry.powerOfTwo, entry.largestSide)));
        const char* extension = entry.format == kFormatTga   ? ".tga"
                                : entry.format == kFormatPng ? ".png"
                                : entry.format == kFormatBmp ? ".bmp"
                                                             : ".dds";
        const LoadedTexture loaded = host_.Load(dir_.File(name + extension), 0);
        ASSERT_EQ(loaded.result, 0);
        ASSERT_FALSE(loaded.levels.empty());
        EXPECT_EQ(loaded.levels[0].width, entry.textureWidth);
        EXPECT_EQ(loaded.levels[0].height, entry.textureHeight);
    }
}

// The accessory drawn as the host's mesh loader reads it, its plane over a target of the
// picture's size: with pad, at every anchor, each pixel is the picture's own pixel in its place;
// without pad the loader's stretched texture shows through.
TEST_F(ProgramTextureTest, ThePaddedAccessoryDrawsThePictureToThePixel) {
    const int width = 160;
    const int height = 64;
    const Bytes picture = PatternRgba(width, height, false);
    const struct {
        int powerOfTwo;
        int origin;
        bool exact;
    } cases[] = {
        {1, kOriginCenter, true}, {1, kOriginTopRight, true}, {1, kOriginBottomLeft, true},
        {1, kOriginLeft, true},   {0, kOriginCenter, false},
    };
    for (const auto& entry : cases) {
        std::string name = "a";
        name += std::to_string(&entry - cases);
        SCOPED_TRACE(name);
        ConversionOptions options = CopyAs(kFormatTga, entry.powerOfTwo, 0);
        options.textureOrigin = entry.origin;
        ASSERT_TRUE(Convert(name, width, height, picture, options));
        std::string failure;
        const ScreenMesh mesh = host_.AccessoryOnTarget(
            AsString(ReadFileBytes(dir_.File(name + ".x"))), width, height, &failure);
        ASSERT_EQ(failure, "");
        const Rendering drawn = host_.DrawMesh(dir_.File(name + ".tga"), width, height, mesh,
                                               TextureSampling::kPoint, 0xFF00FF00);
        ASSERT_EQ(drawn.failure, "");
        const std::string difference =
            FirstTexelDifference(picture, width, height, drawn.rgba, static_cast<unsigned>(width));
        // Exact: no texel differs; else the stretched texture shows somewhere.
        EXPECT_EQ(difference.empty(), entry.exact) << difference;
    }
}

}  // namespace
