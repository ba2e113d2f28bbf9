// A TGA or BMP file whose rows are the other format's bytes is written by copying them: the file
// must be the one the other writer makes of the decoded picture, byte for byte, and a file whose
// rows are any other bytes must not be taken.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "image/bmp_file.h"
#include "image/tga_file.h"
#include "tests/image/picture_io.h"
#include "tests/support/test_support.h"

namespace {

Bytes Concat(Bytes head, const Bytes& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

// Four-byte pixels of blue, green, red and alpha that change from byte to byte, the fourth
// bytes from `firstAlpha` on.
Bytes StoredRows(int width, int height, uint8_t firstAlpha) {
    Bytes rows;
    for (int i = 0; i < width * height; ++i) {
        rows.insert(rows.end(), {static_cast<uint8_t>(i * 7), static_cast<uint8_t>(i * 5 + 1),
                                 static_cast<uint8_t>(i * 3 + 2),
                                 static_cast<uint8_t>(firstAlpha == 0 ? 0 : firstAlpha + i)});
    }
    return rows;
}

Bytes Tga(uint8_t idLength, uint8_t colorMapType, uint8_t imageType, int width, int height,
          uint8_t depth, uint8_t descriptor, const Bytes& rest) {
    Bytes bytes = {idLength, colorMapType, imageType, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    AppendLe16(&bytes, static_cast<uint32_t>(width));
    AppendLe16(&bytes, static_cast<uint32_t>(height));
    bytes.push_back(depth);
    bytes.push_back(descriptor);
    bytes.insert(bytes.end(), idLength, 'i');
    return Concat(bytes, rest);
}

// A BMP file with a 40-byte info header (or the masks of a longer one), rows at `pixelOffset`.
Bytes Bmp(int width, int height, uint16_t bits, uint32_t compression, uint32_t pixelOffset,
          const Bytes& masks, const Bytes& rows, uint32_t infoSize = 40) {
    Bytes bytes = {'B', 'M'};
    AppendLe32(&bytes, static_cast<uint32_t>(pixelOffset + rows.size()));
    AppendLe32(&bytes, 0);
    AppendLe32(&bytes, pixelOffset);
    AppendLe32(&bytes, infoSize);
    AppendLe32(&bytes, static_cast<uint32_t>(width));
    AppendLe32(&bytes, static_cast<uint32_t>(height));
    AppendLe16(&bytes, 1);
    AppendLe16(&bytes, bits);
    AppendLe32(&bytes, compression);
    AppendLe32(&bytes, static_cast<uint32_t>(rows.size()));
    for (int i = 0; i < 4; ++i) AppendLe32(&bytes, 0);
    bytes.insert(bytes.end(), masks.begin(), masks.end());
    bytes.resize(pixelOffset, 0);
    return Concat(bytes, rows);
}

Bytes Le32s(std::initializer_list<uint32_t> values) {
    Bytes bytes;
    for (const uint32_t value : values) AppendLe32(&bytes, value);
    return bytes;
}

// The file a writer makes of a 7 x 4 picture with varied alpha.
Bytes SavedFile(PictureWriter writer) {
    TempDir dir;
    Bytes pixels = PatternRgba(7, 4, true);
    const std::string path = dir.File("saved");
    EXPECT_EQ(writer(7, 4, pixels.data(), path.c_str()), kImageOk);
    return ReadFileBytes(path);
}

struct Case {
    const char* name;
    Bytes file;
    bool copied;  // whether the rows are taken as the other format's
};

// Runs each case through the finder and, where it finds the rows, checks the copy against the
// other writer's file of the decoded picture.
void CheckCases(const Case* cases, size_t count, PictureReader reader, BgraRowsFinder find,
                PictureWriter writer, BgraRowsWriter copy) {
    TempDir dir;
    const std::string source = dir.File("source");
    const std::string expected = dir.File("expected");
    const std::string copied = dir.File("copied");
    for (size_t i = 0; i < count; ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        WriteFileBytes(source, c.file);
        BottomUpBgraRows rows;
        testing::internal::CaptureStdout();
        const bool found = find(source.c_str(), &rows);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(found, c.copied);
        if (!found) continue;
        LoadResult load = LoadPicture(reader, source);
        ASSERT_EQ(load.result, kImageOk) << load.output;
        std::string output;
        ASSERT_EQ(
            SavePicture(writer, load.width, load.height, load.pixels.get(), expected, &output),
            kImageOk);
        FILE* stream = std::fopen(copied.c_str(), "wb");
        ASSERT_NE(stream, nullptr);
        EXPECT_EQ(copy(rows, stream), kImageOk);
        ASSERT_EQ(std::fclose(stream), 0);
        EXPECT_TRUE(ReadFileBytes(copied) == ReadFileBytes(expected));
    }
}

TEST(StoredRows, TgaRowsBecomeTheBmpFileOfThePicture) {
    const Bytes rows = StoredRows(5, 3, 100);
    const Bytes saved = SavedFile(SaveTga);
    const Case cases[] = {
        {"as SaveTga writes it", saved, true},
        {"with an ID field and eight alpha bits", Tga(9, 0, 2, 5, 3, 32, 8, rows), true},
        {"with zero alpha throughout", Tga(0, 0, 2, 5, 3, 32, 0, StoredRows(5, 3, 0)), true},
        {"top row first", Tga(0, 0, 2, 5, 3, 32, 0x20, rows), false},
        {"right to left", Tga(0, 0, 2, 5, 3, 32, 0x10, rows), false},
        {"24-bit", Tga(0, 0, 2, 5, 3, 24, 0, Bytes(45, 9)), false},
        {"run-length", Tga(0, 0, 10, 1, 1, 32, 0, {0x80, 1, 2, 3, 4}), false},
        {"with a colour map", Tga(0, 1, 2, 5, 3, 32, 0, Concat(Bytes(8, 0), rows)), false},
        {"rows cut short", Tga(0, 0, 2, 5, 3, 32, 0, Bytes(rows.begin(), rows.end() - 1)), false},
    };
    CheckCases(cases, std::size(cases), LoadTga, FindTgaBottomUpBgraRows, SaveBmp,
               SaveBmpStreamFromRows);
}

TEST(StoredRows, BmpRowsBecomeTheTgaFileOfThePicture) {
    const Bytes rows = StoredRows(5, 3, 100);
    const Bytes plainMasks = Le32s({0xFF0000, 0xFF00, 0xFF});
    const Bytes saved = SavedFile(SaveBmp);
    Bytes lateAlpha = StoredRows(5, 3, 0);
    lateAlpha[lateAlpha.size() - 1] = 1;  // one fourth byte, in the last pixel, is not 0
    const Case cases[] = {
        {"as SaveBmp writes it", saved, true},
        {"rows after a gap", Bmp(5, 3, 32, 0, 80, {}, rows), true},
        {"plain bit fields", Bmp(5, 3, 32, 3, 66, plainMasks, rows), true},
        {"one fourth byte set", Bmp(5, 3, 32, 0, 54, {}, lateAlpha), true},
        {"zero fourth bytes throughout (loaded opaque)",
         Bmp(5, 3, 32, 0, 54, {}, StoredRows(5, 3, 0)), false},
        {"top row first", Bmp(5, -3, 32, 0, 54, {}, rows), false},
        {"24-bit", Bmp(4, 3, 24, 0, 54, {}, Bytes(48, 9)), false},
        {"other bit fields", Bmp(5, 3, 32, 3, 66, Le32s({0xFF, 0xFF00, 0xFF0000}), rows), false},
        {"an alpha mask",
         Bmp(5, 3, 32, 3, 122, Le32s({0xFF0000, 0xFF00, 0xFF, 0xFF000000}), rows, 108), false},
        {"rows cut short", Bmp(5, 3, 32, 0, 54, {}, Bytes(rows.begin(), rows.end() - 4)), false},
    };
    CheckCases(cases, std::size(cases), LoadBmp, FindBmpBottomUpBgraRows, SaveTga,
               SaveTgaStreamFromRows);
}

}  // namespace
