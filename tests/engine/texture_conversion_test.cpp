// The texture's shape and the DDS copy, end to end: a picture padded or scaled to power-of-two
// sides, or to a largest side, written as the copy the accessory and the model name, the plane
// keeping the size and the texture coordinates covering exactly the picture's part; the host's
// cost reported.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/convert_file.h"
#include "engine/plane_mesh.h"
#include "image/little_endian.h"
#include "image/png_file.h"
#include "image/pow2.h"
#include "image/tga_file.h"
#include "tests/support/recording_host.h"
#include "tests/support/test_support.h"

namespace {

struct Loaded {
    int width = 0;
    int height = 0;
    Bytes pixels;
};

Loaded LoadPngPicture(const std::string& path) {
    const PictureResult read = LoadPng(path.c_str());
    Loaded loaded;
    if (read.code != kImageOk) return loaded;
    loaded.width = read.width;
    loaded.height = read.height;
    loaded.pixels.assign(read.pixels.get(),
                         read.pixels.get() + static_cast<size_t>(read.width) * read.height * 4);
    return loaded;
}

// The lines of the accessory's mesh from "Mesh {" up to its faces: the vertices alone.
std::string VertexBlock(const std::string& accessory) {
    const size_t start = accessory.find("Mesh {", accessory.find("Header{"));
    const size_t end = accessory.find(" MeshMaterialList", start);
    if (start == std::string::npos || end == std::string::npos) return "<no mesh>";
    return accessory.substr(start, end - start);
}

ConversionOptions PadWithoutCopy() {
    ConversionOptions options;
    options.powerOfTwo = 1;
    return options;
}

}  // namespace

// With pad and no copy asked for, a PNG copy is written: the next powers of two, the picture's
// pixels unchanged at the top-left, the rest transparent; the accessory names it. A picture whose
// sides are powers of two keeps them.
TEST(TextureShape, PadWritesAPngCopyWithThePictureAtTheTopLeft) {
    const struct {
        int width, height;
    } sizes[] = {{1, 1}, {160, 64}, {1000, 1}, {4097, 3}, {64, 32}, {1, 256}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
        TempDir dir;
        const std::string picture = dir.File("sign.tga");
        Bytes pixels = PatternRgba(size.width, size.height, true);
        ASSERT_EQ(SaveTga(size.width, size.height, pixels.data(), picture.c_str()), 0);
        const Converted converted = ConvertRecorded(picture, PadWithoutCopy());
        ASSERT_EQ(converted.result, 0);
        const Loaded copy = LoadPngPicture(dir.File("sign.png"));
        ASSERT_EQ(copy.width, NextPowerOfTwo(size.width));
        ASSERT_EQ(copy.height, NextPowerOfTwo(size.height));
        size_t differ = 0;
        size_t visibleMargin = 0;
        for (int y = 0; y < copy.height; ++y) {
            for (int x = 0; x < copy.width; ++x) {
                const uint8_t* texel = &copy.pixels[(static_cast<size_t>(y) * copy.width + x) * 4];
                if (x < size.width && y < size.height) {
                    const uint8_t* own = &pixels[(static_cast<size_t>(y) * size.width + x) * 4];
                    for (int c = 0; c < 4; ++c) differ += texel[c] != own[c];
                } else {
                    visibleMargin += texel[3] != 0;
                }
            }
        }
        EXPECT_EQ(differ, 0u);
        EXPECT_EQ(visibleMargin, 0u);
        EXPECT_NE(AsString(ReadFileBytes(dir.File("sign.x"))).find("\"sign.png\""),
                  std::string::npos);
        EXPECT_EQ(ReadFileBytes(picture).size(), 18u + size_t(size.width) * size.height * 4 + 26u)
            << "the picture itself is not touched";
        EXPECT_EQ(converted.report.texture.width, copy.width);
        EXPECT_EQ(converted.report.texture.height, copy.height);
    }
}

// The accessory of a padded picture keeps its plane (the same vertices as without the option)
// and its texture coordinates reach half a texel inside the picture's part of the canvas.
TEST(TextureShape, ThePaddedPlaneKeepsItsVerticesAndSamplesThePicturesPart) {
    TempDir dir;
    const std::string picture = dir.File("sign.tga");
    Bytes pixels = PatternRgba(160, 64, true);
    ASSERT_EQ(SaveTga(160, 64, pixels.data(), picture.c_str()), 0);
    for (const int origin : {1, 5, 9}) {
        SCOPED_TRACE(origin);
        ConversionOptions plain;
        plain.textureOrigin = origin;
        ASSERT_EQ(ConvertRecorded(picture, plain).result, 0);
        const std::string without = AsString(ReadFileBytes(dir.File("sign.x")));
        ConversionOptions padded = plain;
        padded.powerOfTwo = 1;
        ASSERT_EQ(ConvertRecorded(picture, padded).result, 0);
        const std::string with = AsString(ReadFileBytes(dir.File("sign.x")));
        EXPECT_EQ(VertexBlock(with), VertexBlock(without));
        // 159.5 / 256 and 0.5 / 64 ... 63.5 / 64: the picture's own texel centres.
        EXPECT_NE(with.find("0.001953; 0.007812;"), std::string::npos) << with;
        EXPECT_NE(with.find("0.623047; 0.992188;"), std::string::npos) << with;
    }
}

// The mesh's texture coordinates follow the mapping: the picture's share of the texture, set in
// by half a texel of the texture; without one, exactly the numbers of an unshaped picture.
TEST(TextureShape, TheMeshMapsThePieceCornersIntoThePicturesShare) {
    const std::vector<PixelRect> pieces = {PixelRect{0, 0, 80, 32}, PixelRect{80, 32, 160, 64}};
    const PlaneMesh plain = BuildPlaneMesh(160, 64, ConversionOptions(), pieces);
    const PlaneMesh same = BuildPlaneMesh(160, 64, ConversionOptions(), pieces, TextureMapping{});
    EXPECT_EQ(plain.texCoord, same.texCoord);
    const PlaneMesh padded =
        BuildPlaneMesh(160, 64, ConversionOptions(), pieces, TextureMapping{0.625, 1.0, 256, 64});
    EXPECT_EQ(padded.position, plain.position);
    ASSERT_EQ(padded.texCoord.size(), 8u);
    const double half = 0.5 / 256;
    EXPECT_NEAR(padded.texCoord[0][0], half, 1e-7);
    EXPECT_NEAR(padded.texCoord[1][0], half + (0.625 - 2 * half) * 0.5, 1e-7);
    EXPECT_NEAR(padded.texCoord[5][0], 0.625 - half, 1e-7);
    EXPECT_NEAR(padded.texCoord[6][1], 1.0 - 0.5 / 64, 1e-7);
}

// Scale resamples to the nearest power of two on each side (160 -> 128, 96 -> 128); the texture
// coordinates cover the whole texture.
TEST(TextureShape, ScaleResamplesToTheNearestPowersOfTwo) {
    const struct {
        int width, height, textureWidth, textureHeight;
    } cases[] = {{160, 64, 128, 64}, {96, 90, 128, 64}, {64, 64, 64, 64}};
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.width);
        TempDir dir;
        const std::string picture = dir.File("sign.tga");
        Bytes pixels = PatternRgba(entry.width, entry.height, false);
        ASSERT_EQ(SaveTga(entry.width, entry.height, pixels.data(), picture.c_str()), 0);
        ConversionOptions options;
        options.powerOfTwo = 2;
        ASSERT_EQ(ConvertRecorded(picture, options).result, 0);
        const Loaded copy = LoadPngPicture(dir.File("sign.png"));
        EXPECT_EQ(copy.width, entry.textureWidth);
        EXPECT_EQ(copy.height, entry.textureHeight);
        if (entry.width == entry.textureWidth && entry.height == entry.textureHeight) {
            EXPECT_EQ(copy.pixels, pixels) << "a picture already fitting is left as it is";
        }
    }
}

// A largest side scales a longer picture down; its plane keeps the size the picture gives it.
TEST(TextureShape, ALargestSideScalesDownAndThePlaneKeepsItsSize) {
    TempDir dir;
    const std::string picture = dir.File("wide.tga");
    Bytes pixels = PatternRgba(3000, 20, true);
    ASSERT_EQ(SaveTga(3000, 20, pixels.data(), picture.c_str()), 0);
    ASSERT_EQ(ConvertRecorded(picture, ConversionOptions()).result, 0);
    const std::string plain = AsString(ReadFileBytes(dir.File("wide.x")));
    ConversionOptions options;
    options.largestSide = 2048;
    const Converted limited = ConvertRecorded(picture, options);
    ASSERT_EQ(limited.result, 0);
    const Loaded copy = LoadPngPicture(dir.File("wide.png"));
    EXPECT_EQ(copy.width, 2048);
    EXPECT_EQ(copy.height, 14);  // 20 * 2048 / 3000, rounded
    EXPECT_EQ(VertexBlock(AsString(ReadFileBytes(dir.File("wide.x")))), VertexBlock(plain));
    // The host rounds 2048 x 14 up to 2048 x 16.
    EXPECT_EQ(limited.report.texture.width, 2048);
    EXPECT_EQ(limited.report.texture.height, 16);

    // With pad too: 2048 x 16, the picture's rows at the top.
    options.powerOfTwo = 1;
    ASSERT_EQ(ConvertRecorded(picture, options).result, 0);
    const Loaded padded = LoadPngPicture(dir.File("wide.png"));
    EXPECT_EQ(padded.width, 2048);
    EXPECT_EQ(padded.height, 16);
}

// A DDS copy takes power-of-two sides (padded unless scaled) and its full chain of levels; the
// accessory and the model name it; compressed, BC1 without transparency and BC3 with it (a padded
// margin is transparent).
TEST(TextureShape, ADdsCopyIsPaddedAndNamedByTheAccessoryAndTheModel) {
    const struct {
        int width;
        bool alpha;
        int compress;
        uint32_t fourCc;  // 0: uncompressed
    } cases[] = {{160, true, 0, 0},
                 {160, true, 1, 0x35545844},
                 {160, false, 1, 0x35545844},
                 {256, false, 1, 0x31545844}};
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.compress);
        TempDir dir;
        const std::string picture = dir.File("sign.tga");
        Bytes pixels = PatternRgba(entry.width, 64, entry.alpha);
        ASSERT_EQ(SaveTga(entry.width, 64, pixels.data(), picture.c_str()), 0);
        ConversionOptions options;
        options.convertImage = 1;
        options.outputFormat = kFormatDds;
        options.ddsCompress = entry.compress;
        options.makePmx = 1;
        const Converted converted = ConvertRecorded(picture, options);
        ASSERT_EQ(converted.result, 0);
        const Bytes dds = ReadFileBytes(dir.File("sign.dds"));
        ASSERT_GE(dds.size(), 128u);
        EXPECT_EQ(Le32(&dds[12]), 64u);   // height
        EXPECT_EQ(Le32(&dds[16]), 256u);  // width
        EXPECT_EQ(Le32(&dds[28]), 9u);    // levels
        EXPECT_EQ(Le32(&dds[84]), entry.fourCc);
        EXPECT_NE(AsString(ReadFileBytes(dir.File("sign.x"))).find("\"sign.dds\""),
                  std::string::npos);
        const std::string model = AsString(ReadFileBytes(dir.File("sign.pmx")));
        EXPECT_NE(model.find(std::string("s\0i\0g\0n\0.\0d\0d\0s\0", 16)), std::string::npos);
        EXPECT_EQ(converted.report.texture.width, 256);
        EXPECT_EQ(converted.report.texture.levels, 9);
    }
}

// The cost of the texture the host loads is told for every converted picture it shows, the copy's
// or the picture's own (rounded up by the loader), and for none when nothing shows it.
TEST(TextureShape, EveryConvertedPictureCarriesTheHostsCost) {
    TempDir dir;
    const std::string picture = dir.File("sign.tga");
    Bytes pixels = PatternRgba(160, 64, true);
    ASSERT_EQ(SaveTga(160, 64, pixels.data(), picture.c_str()), 0);
    const Converted plain = ConvertRecorded(picture, ConversionOptions());
    ASSERT_EQ(plain.result, 0);
    EXPECT_EQ(plain.report.texture.width, 256);
    EXPECT_EQ(plain.report.texture.height, 64);
    EXPECT_EQ(plain.report.texture.levels, 9);
    ConversionOptions effectOnly;
    effectOnly.makeAccessory = 0;
    effectOnly.effectKind = kEffectNormal;
    const Converted none = ConvertRecorded(picture, effectOnly);
    ASSERT_EQ(none.result, 0);
    EXPECT_EQ(none.report.texture.width, 0);
}
