// A TGA or BMP picture whose rows are the copy's bytes and that nothing else needs decoded (no
// pass, no outline) is copied without being decoded; every other conversion decodes it. Either
// way the copy is the one the copy's writer makes of the decoded and passed picture.
#include <gtest/gtest.h>

#include <string>

#include "engine/convert_file.h"
#include "image/bmp_file.h"
#include "image/tga_file.h"
#include "tests/support/recording_host.h"
#include "tests/support/test_support.h"

namespace {

// Left half opaque, right half transparent, colours that change from pixel to pixel.
Bytes HalfTransparent(int width, int height) {
    Bytes pixels = PatternRgba(width, height, false);
    for (int y = 0; y < height; ++y)
        for (int x = width / 2; x < width; ++x)
            pixels[(static_cast<size_t>(y) * width + x) * 4 + 3] = 0;
    return pixels;
}

// The file `writer` makes of the picture `reader` reads from `path`, with the colour key applied
// when `colorKey` (the top-left pixel's colour becomes transparent white).
Bytes WrittenFrom(PictureReader reader, const std::string& path, PictureWriter writer,
                  const std::string& out, bool colorKey) {
    PictureResult read = reader(path.c_str());
    EXPECT_EQ(read.code, kImageOk);
    uint8_t* pixels = read.pixels.get();
    if (colorKey) {
        const uint8_t corner[3] = {pixels[0], pixels[1], pixels[2]};
        for (size_t i = 0; i < static_cast<size_t>(read.width) * read.height; ++i) {
            uint8_t* pixel = pixels + i * 4;
            if (pixel[0] == corner[0] && pixel[1] == corner[1] && pixel[2] == corner[2]) {
                pixel[0] = pixel[1] = pixel[2] = 255;
                pixel[3] = 0;
            }
        }
    }
    EXPECT_EQ(writer(read.width, read.height, pixels, out.c_str()), kImageOk);
    return ReadFileBytes(out);
}

struct Case {
    const char* name;
    const char* picture;  // its extension names the format it is written in
    PictureWriter write;
    PictureReader read;
    int copyFormat;
    const char* copyExtension;
    PictureWriter copyWriter;
    bool colorKey;
    bool fitOutline;
};

TEST(StoredRowsConversion, CopiesAsTheWriterWritesTheDecodedPicture) {
    const Case cases[] = {
        {"TGA to BMP", "a.tga", SaveTga, LoadTga, kFormatBmp, ".bmp", SaveBmp, false, false},
        {"BMP to TGA", "b.bmp", SaveBmp, LoadBmp, kFormatTga, ".tga", SaveTga, false, false},
        {"TGA over itself", "c.tga", SaveTga, LoadTga, kFormatTga, ".tga", SaveTga, false, false},
        {"TGA to BMP with the colour key", "d.tga", SaveTga, LoadTga, kFormatBmp, ".bmp", SaveBmp,
         true, false},
        {"BMP to TGA with the outline", "e.bmp", SaveBmp, LoadBmp, kFormatTga, ".tga", SaveTga,
         false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string picture = dir.File(c.picture);
        Bytes pixels = HalfTransparent(9, 5);
        ASSERT_EQ(c.write(9, 5, pixels.data(), picture.c_str()), kImageOk);
        const Bytes expected =
            WrittenFrom(c.read, picture, c.copyWriter, dir.File("expected"), c.colorKey);

        ConversionOptions options;
        options.convertImage = 1;
        options.outputFormat = c.copyFormat;
        options.colorKeyCorner = c.colorKey ? 1 : 0;
        options.fitOutline = c.fitOutline ? 1 : 0;
        const std::string stem = picture.substr(0, picture.size() - 4);
        ASSERT_EQ(ConvertRecorded(picture, options).result, 0);
        EXPECT_TRUE(ReadFileBytes(stem + c.copyExtension) == expected);
        const std::string accessory = AsString(ReadFileBytes(stem + ".x"));

        // The outline needs the decoded pixels: its accessory is not the whole rectangle's.
        options.fitOutline = c.fitOutline ? 0 : 1;
        ASSERT_EQ(ConvertRecorded(picture, options).result, 0);
        EXPECT_NE(AsString(ReadFileBytes(stem + ".x")), accessory);
    }
}

// A 32-bit BMP whose fourth bytes are all 0 loads opaque: its rows are not the TGA's bytes.
TEST(StoredRowsConversion, ABmpWithoutAlphaIsDecoded) {
    TempDir dir;
    const std::string picture = dir.File("flat.bmp");
    Bytes pixels = PatternRgba(6, 4, false);
    for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 0;
    ASSERT_EQ(SaveBmp(6, 4, pixels.data(), picture.c_str()), kImageOk);
    const Bytes expected = WrittenFrom(LoadBmp, picture, SaveTga, dir.File("expected"), false);
    ConversionOptions options;
    options.convertImage = 1;
    options.outputFormat = kFormatTga;
    ASSERT_EQ(ConvertRecorded(picture, options).result, 0);
    EXPECT_TRUE(ReadFileBytes(dir.File("flat.tga")) == expected);
}

}  // namespace
