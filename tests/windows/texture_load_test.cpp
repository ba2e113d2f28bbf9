// The textures a host makes of the files the program writes: each loaded through Direct3D 9's
// own loader (D3DXCreateTextureFromFileA, as a host calls it) on a wined3d device, and read back.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "image/bmp_file.h"
#include "image/dds_file.h"
#include "image/mip_levels.h"
#include "image/png_file.h"
#include "image/pow2.h"
#include "image/tga_file.h"
#include "tests/support/test_support.h"
#include "tests/windows/d3d_texture_support.h"

namespace {

unsigned FullChainLevels(unsigned width, unsigned height) {
    unsigned levels = 1;
    for (unsigned side = width > height ? width : height; side > 1; side /= 2) ++levels;
    return levels;
}

constexpr unsigned FourCc(const char (&code)[5]) {
    return static_cast<unsigned>(code[0]) | (static_cast<unsigned>(code[1]) << 8) |
           (static_cast<unsigned>(code[2]) << 16) | (static_cast<unsigned>(code[3]) << 24);
}
constexpr unsigned kFormatA8R8G8B8 = 21;  // D3DFMT_A8R8G8B8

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

// The loader took the file, made at least one level, and every level asked for was read back.
::testing::AssertionResult Loaded(const LoadedTexture& loaded) {
    if (loaded.result != 0) {
        return ::testing::AssertionFailure() << "the loader refused the file: " << loaded.result;
    }
    if (!loaded.readFailure.empty()) {
        return ::testing::AssertionFailure() << "reading back: " << loaded.readFailure;
    }
    if (loaded.levels.empty()) return ::testing::AssertionFailure() << "no level";
    return ::testing::AssertionSuccess();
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
    ASSERT_TRUE(Loaded(loaded));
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
        ASSERT_TRUE(Loaded(loaded));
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

// A padded picture loads at the canvas's size, the picture's texels in its part exactly as the
// picture's pixels, whatever the format the copy is written in and whatever its sides.
TEST_F(TextureLoadTest, LoadsAPaddedPictureWithItsPixelsUnchangedInItsPart) {
    const struct {
        int width;
        int height;
    } sizes[] = {{1, 1}, {160, 64}, {1000, 1}, {4097, 3}, {64, 32}};
    const struct {
        const char* extension;
        PictureWriter write;
    } formats[] = {
        {"tga", SaveTga},
        {"bmp", SaveBmp},
        {"png", SavePng},
        {"dds",
         [](int width, int height, uint8_t* pixels, const char* path) {
             return WriteDdsFile(pixels, width, height, DdsOptions(), path);
         }},
    };
    for (const auto& size : sizes) {
        const Bytes picture = PatternRgba(size.width, size.height, true);
        PaddedPicture padded;
        ASSERT_EQ(PadToPowerOfTwo(picture.data(), size.width, size.height, nullptr, &padded),
                  kImageOk);
        for (const auto& format : formats) {
            const std::string name = std::to_string(size.width) + "x" +
                                     std::to_string(size.height) + "." + format.extension;
            SCOPED_TRACE(name);
            const std::string path = dir_.File(name);
            // The writers may rearrange the block they are given: each gets its own copy.
            Bytes canvas(
                padded.pixels.get(),
                padded.pixels.get() + static_cast<size_t>(padded.width) * padded.height * 4);
            ASSERT_EQ(format.write(padded.width, padded.height, canvas.data(), path.c_str()),
                      kImageOk);
            const LoadedTexture loaded = host_.Load(path);
            ASSERT_TRUE(Loaded(loaded));
            const TextureLevel& top = loaded.levels[0];
            EXPECT_EQ(top.width, static_cast<unsigned>(padded.width));
            EXPECT_EQ(top.height, static_cast<unsigned>(padded.height));
            ASSERT_EQ(top.rgba.size(), static_cast<size_t>(top.width) * top.height * 4);
            if (top.width != static_cast<unsigned>(padded.width)) continue;
            EXPECT_EQ(FirstTexelDifference(picture, size.width, size.height, top.rgba, top.width),
                      "");
        }
    }
}

// The loader takes a DDS file's levels as they are stored: their number, each one's size and,
// uncompressed, each one's texels; compressed files as BC1 or BC3.
TEST_F(TextureLoadTest, LoadsEveryLevelOfADdsFileAsWritten) {
    const struct {
        int width;
        int height;
        bool opaque;
        DdsEncoding encoding;
        unsigned format;
    } cases[] = {
        {64, 32, false, DdsEncoding::kBgra32, kFormatA8R8G8B8},
        {1, 8, false, DdsEncoding::kBgra32, kFormatA8R8G8B8},
        {1, 1, false, DdsEncoding::kBgra32, kFormatA8R8G8B8},
        {256, 64, true, DdsEncoding::kCompressed, FourCc("DXT1")},
        {128, 128, false, DdsEncoding::kCompressed, FourCc("DXT5")},
        // Too small for a compressed texture, which the loader would stretch to 4 x 4.
        {2, 4, false, DdsEncoding::kCompressed, kFormatA8R8G8B8},
    };
    for (const auto& entry : cases) {
        const std::string name = std::to_string(entry.width) + "x" + std::to_string(entry.height) +
                                 (entry.encoding == DdsEncoding::kBgra32 ? "" : "-packed");
        SCOPED_TRACE(name);
        const Bytes picture = PatternRgba(entry.width, entry.height, !entry.opaque);
        const std::string path = dir_.File(name + ".dds");
        DdsOptions options;
        options.encoding = entry.encoding;
        DdsWritten written;
        ASSERT_EQ(WriteDdsFile(picture.data(), entry.width, entry.height, options, path.c_str(),
                               &written),
                  kImageOk);
        const LoadedTexture loaded = host_.Load(path, 64);
        ASSERT_TRUE(Loaded(loaded));
        EXPECT_EQ(loaded.format, entry.format);
        ASSERT_EQ(loaded.levels.size(), static_cast<size_t>(written.levels));
        // The file's own levels, one after another behind the header.
        const Bytes file = ReadFileBytes(path);
        size_t offset = kDdsHeaderBytes;
        unsigned width = static_cast<unsigned>(entry.width);
        unsigned height = static_cast<unsigned>(entry.height);
        for (size_t index = 0; index < loaded.levels.size(); ++index) {
            const TextureLevel& level = loaded.levels[index];
            EXPECT_EQ(level.width, width) << "level " << index;
            EXPECT_EQ(level.height, height) << "level " << index;
            if (written.storage == TextureStorage::kBgra32 && level.width == width &&
                level.height == height) {
                const size_t bytes = size_t{width} * height * 4;
                ASSERT_LE(offset + bytes, file.size());
                Bytes stored(file.begin() + static_cast<ptrdiff_t>(offset),
                             file.begin() + static_cast<ptrdiff_t>(offset + bytes));
                for (size_t i = 0; i < bytes; i += 4) std::swap(stored[i], stored[i + 2]);
                EXPECT_EQ(FirstTexelDifference(stored, static_cast<int>(width),
                                               static_cast<int>(height), level.rgba, level.width),
                          "")
                    << "level " << index;
                offset += bytes;
            }
            width = width > 1 ? width / 2 : 1;
            height = height > 1 ? height / 2 : 1;
        }
    }
}

// A DDS file's levels, as the loader takes them, average colour weighted by alpha: the edge of a
// cut-out on transparent white keeps the cut-out's colour at every level, half transparent where
// it covers half. (A TGA's levels are the loader's own: Direct3D 9's loader averages straight
// colour, which pales such an edge; Wine's picks one texel of each 2 x 2, recorded here.)
TEST_F(TextureLoadTest, DdsLevelsKeepACutOutsEdgeColour) {
    const int side = 64;
    Bytes picture(static_cast<size_t>(side) * side * 4);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            uint8_t* pixel = picture.data() + (static_cast<size_t>(y) * side + x) * 4;
            // A green square whose sides fall inside 2 x 2 blocks, on transparent white.
            const bool inside = x >= 17 && x <= 46 && y >= 17 && y <= 46;
            pixel[0] = inside ? 0 : 255;
            pixel[1] = inside ? 160 : 255;
            pixel[2] = inside ? 0 : 255;
            pixel[3] = inside ? 255 : 0;
        }
    }
    Bytes copy = picture;
    const std::string tga = dir_.File("square.tga");
    ASSERT_EQ(SaveTga(side, side, copy.data(), tga.c_str()), kImageOk);
    const LoadedTexture own = host_.Load(tga, 2);
    ASSERT_TRUE(Loaded(own));
    ASSERT_GE(own.levels.size(), 2u);
    bool picked = true;
    for (int y = 0; y < side / 2 && picked; ++y) {
        for (int x = 0; x < side / 2 && picked; ++x) {
            for (int c = 0; c < 4; ++c) {
                picked =
                    picked && own.levels[1].rgba[(static_cast<size_t>(y) * side / 2 + x) * 4 + c] ==
                                  picture[(static_cast<size_t>(2 * y) * side + 2 * x) * 4 + c];
            }
        }
    }
    RecordProperty("loader_level_1", picked ? "one texel of each 2 x 2" : "filtered");

    const std::string dds = dir_.File("square.dds");
    ASSERT_EQ(WriteDdsFile(picture.data(), side, side, DdsOptions(), dds.c_str()), kImageOk);
    const LoadedTexture loaded = host_.Load(dds, 4);
    ASSERT_TRUE(Loaded(loaded));
    ASSERT_GE(loaded.levels.size(), 4u);
    for (size_t index = 1; index < 4; ++index) {
        const TextureLevel& level = loaded.levels[index];
        int edge = 0;
        int pale = 0;
        for (size_t i = 0; i < level.rgba.size(); i += 4) {
            const uint8_t alpha = level.rgba[i + 3];
            if (alpha == 0 || alpha == 255) continue;
            ++edge;
            pale += level.rgba[i] != 0 || level.rgba[i + 1] != 160 || level.rgba[i + 2] != 0;
        }
        EXPECT_GT(edge, 0) << "level " << index;
        EXPECT_EQ(pale, 0) << "level " << index;
    }
}

// Drawn as a host draws a plane at the picture's own size, a padded texture whose coordinates
// end where the picture does shows the picture's own pixels, every one in its place; the
// picture's own file, stretched by the loader, does not.
TEST_F(TextureLoadTest, APaddedTextureDrawsThePictureToThePixel) {
    const int width = 160;
    const int height = 64;
    const Bytes picture = PatternRgba(width, height, false);
    PaddedPicture padded;
    ASSERT_EQ(PadToPowerOfTwo(picture.data(), width, height, nullptr, &padded), kImageOk);
    const std::string paddedPath = dir_.File("padded.tga");
    ASSERT_EQ(SaveTga(padded.width, padded.height, padded.pixels.get(), paddedPath.c_str()),
              kImageOk);
    Bytes copy = picture;
    const std::string plainPath = dir_.File("plain.tga");
    ASSERT_EQ(SaveTga(width, height, copy.data(), plainPath.c_str()), kImageOk);
    const PaddedExtent extent = PictureExtentInCanvas(width, height, padded.width, padded.height);

    const struct {
        const char* name;
        const std::string& path;
        float u;
        float v;
        TextureSampling sampling;
        bool exact;
    } cases[] = {
        {"padded, point", paddedPath, static_cast<float>(extent.u), static_cast<float>(extent.v),
         TextureSampling::kPoint, true},
        {"padded, bilinear", paddedPath, static_cast<float>(extent.u), static_cast<float>(extent.v),
         TextureSampling::kLinear, true},
        // (Wine's loader stretches by repeating texels, so point sampling would undo it.)
        {"stretched, bilinear", plainPath, 1, 1, TextureSampling::kLinear, false},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        const Rendering drawn =
            host_.Draw(entry.path, width, height, entry.u, entry.v, entry.sampling, 0xFF00FF00);
        ASSERT_EQ(drawn.failure, "");
        const std::string difference =
            FirstTexelDifference(picture, width, height, drawn.rgba, static_cast<unsigned>(width));
        // Exact: no texel differs; else the stretched texture shows somewhere.
        EXPECT_EQ(difference.empty(), entry.exact) << difference;
    }
}

}  // namespace
