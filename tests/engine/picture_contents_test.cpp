// The names and the contents people actually use: every JPEG name, WebP and GIF, and pictures
// whose bytes are another format than their name says.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/convert_file.h"
#include "engine/name_rules.h"
#include "engine/picture_formats.h"
#include "image/bmp_file.h"
#include "image/jpeg_file.h"
#include "image/png_file.h"
#include "image/tga_file.h"
#include "tests/support/recording_host.h"
#include "tests/support/test_support.h"

namespace {

ConversionOptions CopyAs(int format) {
    ConversionOptions options;
    options.convertImage = 1;
    options.outputFormat = format;
    return options;
}

// The picture a reader gives for a file, or an empty one.
Bytes PixelsOf(PictureReader reader, const std::string& path, int* width, int* height) {
    const PictureResult read = reader(path.c_str());
    if (read.code != 0) return {};
    *width = read.width;
    *height = read.height;
    return Bytes(read.pixels.get(), read.pixels.get() + static_cast<size_t>(*width) * *height * 4);
}

std::string Fixture(const std::string& name) {
    return std::string(VELLUMAR_SOURCE_DIR) + "/tests/fixtures/formats/" + name;
}

// three-by-two.webp: red; half-transparent green; two transparent; transparent; blue.
const Bytes kWebpPixels = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 0,   0,
                           0,   0, 0, 0,   0, 0,   0, 0,   0, 0, 255, 255};

bool AccessoryNames(const std::string& accessory, const std::string& texture) {
    const Bytes bytes = ReadFileBytes(accessory);
    return AsString(bytes).find("\"" + texture + "\"") != std::string::npos;
}

}  // namespace

TEST(PictureNames, EveryJpegNameAndWebpAndGifInAnyCaseArePictures) {
    const struct {
        const char* name;
        int code;
    } cases[] = {
        {"photo.jpg", kFormatJpg}, {"photo.jpeg", kFormatJpg}, {"Photo.JPEG", kFormatJpg},
        {"photo.jpe", kFormatJpg}, {"photo.JFIF", kFormatJpg}, {"art.webp", kFormatWebp},
        {"Art.WebP", kFormatWebp}, {"anim.gif", kFormatGif},   {"ANIM.GIF", kFormatGif},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string base;
        const PictureFormat* format = DeriveBasePath(c.name, &base);
        ASSERT_NE(format, nullptr);
        EXPECT_EQ(format->code, c.code);
    }
    for (const char* name : {"photo.jpgx", "photo.jp", "art.web", "anim.gifs", "notes.txt"}) {
        EXPECT_FALSE(IsConvertibleName(name)) << name;
    }
    // WebP and GIF are read, never offered as a converted copy's format.
    EXPECT_EQ(FormatOfOutput(kFormatWebp).code, kFormatTga);
    EXPECT_EQ(FormatOfOutput(kFormatGif).code, kFormatTga);
}

TEST(PictureContents, TheSignatureChoosesTheReaderAndTheNameTheOutputs) {
    TempDir dir;
    const Bytes picture = PatternRgba(5, 3, false);
    // A JPEG saved as .png, a BMP saved as .tga, a PNG saved as .jpeg.
    Bytes block = picture;
    ASSERT_EQ(SaveJpeg(5, 3, block.data(), dir.File("photo.png").c_str()), 0);
    block = picture;
    ASSERT_EQ(SaveBmp(5, 3, block.data(), dir.File("art.tga").c_str()), 0);
    block = picture;
    ASSERT_EQ(SavePng(5, 3, block.data(), dir.File("shot.jpeg").c_str()), 0);

    for (const char* name : {"photo.png", "art.tga", "shot.jpeg"}) {
        SCOPED_TRACE(name);
        const Converted converted = ConvertRecorded(dir.File(name), CopyAs(kFormatTga));
        EXPECT_EQ(converted.result, 0) << static_cast<int>(converted.report.cause);
        const std::string stem = std::string(name).substr(0, std::string(name).find('.'));
        int width = 0;
        int height = 0;
        EXPECT_EQ(PixelsOf(LoadTga, dir.File(stem + ".tga"), &width, &height).size(), 5u * 3 * 4);
        EXPECT_TRUE(AccessoryNames(dir.File(stem + ".x"), stem + ".tga"));
    }
    // Without a copy the accessory names the dropped file as it is.
    const Converted plain = ConvertRecorded(dir.File("photo.png"), ConversionOptions());
    EXPECT_EQ(plain.result, 0);
    EXPECT_TRUE(AccessoryNames(dir.File("photo.x"), "photo.png"));

    // Contents of no supported format are refused by the name's reader, as before.
    WriteFileBytes(dir.File("noise.png"), {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c'});
    const Converted noise = ConvertRecorded(dir.File("noise.png"), CopyAs(kFormatTga));
    EXPECT_EQ(noise.result, -1);
    EXPECT_EQ(noise.report.stage, FailureStage::kRead);
    EXPECT_EQ(noise.report.cause, FailureCause::kBadData);
    EXPECT_FALSE(FileExists(dir.File("noise.x")));
}

TEST(PictureContents, WebpAndGifAlwaysGetACopyTheAccessoryNames) {
    const struct {
        const char* fixture;
        const char* dropped;
        ConversionOptions options;
        const char* copy;
        PictureReader copyReader;
    } cases[] = {
        {"three-by-two.webp", "web.webp", ConversionOptions(), "web.png", LoadPng},
        {"three-by-two.webp", "Web.WEBP", CopyAs(kFormatBmp), "web.bmp", LoadBmp},
        {"three-by-two.gif", "anim.gif", ConversionOptions(), "anim.png", LoadPng},
        {"three-by-two.gif", "anim.gif", CopyAs(kFormatTga), "anim.tga", LoadTga},
        // A GIF saved as .png: the host cannot read it either, so it is replaced by a real PNG
        // and kept as its backup.
        {"three-by-two.gif", "fake.png", ConversionOptions(), "fake.png", LoadPng},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.dropped) + " -> " + c.copy);
        TempDir dir;
        const std::string dropped = dir.File(c.dropped);
        const Bytes original = ReadFileBytes(Fixture(c.fixture));
        WriteFileBytes(dropped, original);
        const Converted converted = ConvertRecorded(dropped, c.options);
        ASSERT_EQ(converted.result, 0) << static_cast<int>(converted.report.stage) << " "
                                       << static_cast<int>(converted.report.cause);
        int width = 0;
        int height = 0;
        const Bytes copy = PixelsOf(c.copyReader, dir.File(c.copy), &width, &height);
        EXPECT_EQ(width, 3);
        EXPECT_EQ(height, 2);
        ASSERT_EQ(copy.size(), 24u);
        for (size_t i = 0; i < 6; ++i) {
            // Every format keeps alpha but BMP's reader may make an all-clear picture opaque;
            // the colour of opaque pixels is kept exactly.
            if (kWebpPixels[i * 4 + 3] == 255 && std::string(c.fixture).ends_with(".webp")) {
                EXPECT_EQ(Bytes(copy.begin() + i * 4, copy.begin() + i * 4 + 4),
                          Bytes(kWebpPixels.begin() + i * 4, kWebpPixels.begin() + i * 4 + 4));
            }
        }
        const std::string stem = std::string(c.copy).substr(0, std::string(c.copy).find('.'));
        EXPECT_TRUE(AccessoryNames(dir.File(stem + ".x"), c.copy));
        if (std::string(c.dropped) == c.copy) {
            EXPECT_EQ(ReadFileBytes(dir.File(std::string(c.copy) + ".org")), original);
        } else {
            EXPECT_EQ(ReadFileBytes(dropped), original);
        }
    }
}

TEST(PictureContents, ACopyMadeOnlyForTheHostSkipsTheTransparencyPasses) {
    TempDir dir;
    const std::string dropped = dir.File("web.webp");
    WriteFileBytes(dropped, ReadFileBytes(Fixture("three-by-two.webp")));
    // The passes are set but "convert the picture" is off, as the window leaves them then.
    ConversionOptions options;
    options.colorKeyCorner = 1;
    options.alphaCutThreshold = kAlphaCutSemiTransparent;
    ASSERT_EQ(ConvertRecorded(dropped, options).result, 0);
    int width = 0;
    int height = 0;
    const Bytes plain = PixelsOf(LoadPng, dir.File("web.png"), &width, &height);
    ASSERT_EQ(plain.size(), 24u);
    EXPECT_EQ(Bytes(plain.begin(), plain.begin() + 8),
              Bytes(kWebpPixels.begin(), kWebpPixels.begin() + 8));

    // With "convert the picture" on they apply: the red corner becomes transparent white and
    // the half-transparent green fully transparent.
    options.convertImage = 1;
    options.outputFormat = kFormatPng;
    ASSERT_EQ(ConvertRecorded(dropped, options).result, 0);
    const Bytes passed = PixelsOf(LoadPng, dir.File("web.png"), &width, &height);
    ASSERT_EQ(passed.size(), 24u);
    EXPECT_EQ(Bytes(passed.begin(), passed.begin() + 8), (Bytes{255, 255, 255, 0, 0, 255, 0, 0}));
}
