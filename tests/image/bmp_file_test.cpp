/*
 * Checks the BMP reader and writer against files laid out byte by byte in memory. BmpBytes joins
 * header fields and a body into a file, the tables pair such files with the pixels or the refusal
 * they must give, and LoadFile passes each one from a temporary folder to LoadBmp. File pixels run
 * blue, green, red and, unless the height is negative, bottom row first; loaded blocks run red,
 * green, blue, alpha with the top row first, so the expected bytes look reversed. The writer tests
 * go the other way, from a block to a file. A reference decoder gives a second opinion on large
 * and saved pictures. Each test has its own TempDir, so none depends on another.
 */
#include "image/bmp_file.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/diagnostics.h"
#include "image/file_handle.h"
#include "tests/image/picture_io.h"
#include "tests/image/pillow_reference.h"
#include "tests/support/test_support.h"

namespace {

// Header fields of a BMP file built in a test; sizes left at 0 are filled in from the body.
struct BmpFields {
    int32_t width = 1;
    // A negative height marks rows stored top row first; the loaded height is still positive.
    int32_t height = 1;
    uint16_t bits = 24;
    uint32_t compression = 0;
    // Goes into the header as it stands, so a 0 here reaches the reader as 0 and it has to find
    // the row length another way.
    uint32_t imageSize = 0;
    uint32_t fileSize = 0;  // 0: the real size
    // 54 is the end of the headers (14 + 40 bytes). A body that begins with a palette or masks
    // needs a larger offset: two palette entries give 54 + 2 * 4 = 62, three masks 66, four masks
    // 70.
    uint32_t pixelOffset = 54;
    const char* signature = "BM";
};

// The 54 header bytes followed by `body` (what lies between the header and the pixels, then
// the rows, bottom row first).
Bytes BmpBytes(const BmpFields& fields, const Bytes& body) {
    // The order of the appends is the file format: 14 bytes of file header up to the pixel offset,
    // then the 40-byte info header. A field added, dropped or given another width here shifts
    // everything behind it.
    Bytes bytes = {static_cast<uint8_t>(fields.signature[0]),
                   static_cast<uint8_t>(fields.signature[1])};
    // Because 0 selects the real size, no case can put a file size of 0 into the header.
    AppendLe32(&bytes,
               fields.fileSize != 0 ? fields.fileSize : static_cast<uint32_t>(54 + body.size()));
    AppendLe32(&bytes, 0);
    AppendLe32(&bytes, fields.pixelOffset);
    AppendLe32(&bytes, 40);
    AppendLe32(&bytes, static_cast<uint32_t>(fields.width));
    // The cast keeps the two's complement bits: -2 is written as FE FF FF FF, which reads back as
    // a signed -2.
    AppendLe32(&bytes, static_cast<uint32_t>(fields.height));
    AppendLe16(&bytes, 1);
    AppendLe16(&bytes, fields.bits);
    AppendLe32(&bytes, fields.compression);
    AppendLe32(&bytes, fields.imageSize);
    // Horizontal and vertical resolution, colours used and important colours. With colours used at
    // 0 the header gives no palette length of its own.
    for (int i = 0; i < 4; ++i) AppendLe32(&bytes, 0);
    bytes.insert(bytes.end(), body.begin(), body.end());
    return bytes;
}

// Red, green and blue masks, in that order. Read as a little-endian value, a pixel's lowest byte
// is blue, so these masks describe the same B,G,R order as a plain 32-bit file. They take 12
// bytes.
Bytes StandardMasks() {
    Bytes masks;
    AppendLe32(&masks, 0x00FF0000);
    AppendLe32(&masks, 0x0000FF00);
    AppendLe32(&masks, 0x000000FF);
    return masks;
}

Bytes Concat(std::vector<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

LoadResult LoadFile(const std::string& path) {
    return LoadPicture(LoadBmp, path);
}

// One file and the picture it must load as. `body` follows file order, with any palette or masks
// first, while `width`, `height` and `rgba` describe the loaded picture: a file of height -2 has 2
// here.
struct LayoutCase {
    const char* name;
    BmpFields fields;
    Bytes body;
    int width;
    int height;
    Bytes rgba;  // top row first
};

// Writes each case's file and checks that it loads, silently, to the case's size and pixels;
// hands each such load to checkMore for what a table checks beyond that.
template <size_t N, typename CheckMore>
void ExpectEachLayoutLoads(const LayoutCase (&cases)[N], CheckMore checkMore) {
    TempDir dir;
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The same name serves every case, so each file replaces the one before it.
        const std::string path = dir.File("picture.bmp");
        WriteFileBytes(path, BmpBytes(c.fields, c.body));
        const LoadResult load = LoadFile(path);
        // A failed ASSERT leaves this function, so the remaining cases of the table do not run;
        // the checks below need a loaded picture.
        ASSERT_EQ(load.result, kImageOk) << load.output;
        EXPECT_EQ(load.output, "");
        EXPECT_EQ(load.width, c.width);
        EXPECT_EQ(load.height, c.height);
        EXPECT_EQ(load.Block(), c.rgba);
        checkMore(c, load);
    }
}

TEST(BmpReader, LoadsEveryRowLayoutTopRowFirst) {
    // Row lengths here come from a size divided by the height. The first case has 8 / 2 = 4 bytes
    // a row, 3 of pixel and the fill byte 0xEE, which must not show up. The second has (70 - 54) /
    // 2 = 8 bytes, 6 of them pixels. The last has 16 / 2 = 8 for a single 4-byte pixel, so the 9s
    // are skipped. Alpha is settled for the whole picture: one 9 among the fourth bytes makes the
    // other pixel's 0 count as transparent, while all 0 gives 255 everywhere.
    const LayoutCase cases[] = {
        {"24-bit rows with a fill byte, row length from the image size",
         {.width = 1, .height = 2, .imageSize = 8},
         {10, 20, 30, 0xEE, 40, 50, 60, 0xEE},
         1,
         2,
         {60, 50, 40, 255, 30, 20, 10, 255}},
        {"row length from the file size when the image size is 0",
         {.width = 2, .height = 2, .fileSize = 70},
         {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0},
         2,
         2,
         {9, 8, 7, 255, 12, 11, 10, 255, 3, 2, 1, 255, 6, 5, 4, 255}},
        {"32-bit fourth bytes are alpha when any is not 0",
         {.width = 2, .height = 1, .bits = 32, .imageSize = 8},
         {1, 2, 3, 0, 4, 5, 6, 9},
         2,
         1,
         {3, 2, 1, 0, 6, 5, 4, 9}},
        {"32-bit fourth bytes all 0 leave the picture opaque",
         {.width = 2, .height = 1, .bits = 32, .imageSize = 8},
         {1, 2, 3, 0, 4, 5, 6, 0},
         2,
         1,
         {3, 2, 1, 255, 6, 5, 4, 255}},
        {"pixel data at offset 138 behind a longer header",
         {.width = 1, .height = 1, .imageSize = 4, .pixelOffset = 138},
         Concat({Bytes(84, 0x77), {70, 80, 90, 0}}),
         1,
         1,
         {90, 80, 70, 255}},
        {"standard bit-field masks read as plain B,G,R,A",
         {.width = 1, .height = 2, .bits = 32, .compression = 3, .imageSize = 8, .pixelOffset = 66},
         Concat({StandardMasks(), {1, 2, 3, 200, 4, 5, 6, 100}}),
         1,
         2,
         {6, 5, 4, 100, 3, 2, 1, 200}},
        {"rows longer than their pixels",
         {.width = 1, .height = 2, .bits = 32, .imageSize = 16},
         {1, 2, 3, 4, 9, 9, 9, 9, 5, 6, 7, 8, 9, 9, 9, 9},
         1,
         2,
         {7, 6, 5, 8, 3, 2, 1, 4}},
    };
    // In the first case the corner is 40, 50, 60, the start of the second file row. This holds
    // because every height in the table above is positive.
    ExpectEachLayoutLoads(cases, [](const LayoutCase& c, const LoadResult& load) {
        // Blue, green, red of the top-left pixel, which is the first pixel of the last file row.
        EXPECT_EQ(Bytes(load.corner, load.corner + 3), (Bytes{c.rgba[2], c.rgba[1], c.rgba[0]}));
    });
}

Bytes Le32s(std::vector<uint32_t> values) {
    Bytes bytes;
    for (uint32_t value : values) AppendLe32(&bytes, value);
    return bytes;
}

// Palette entries blue, green, red, 0 for the given RGB colours.
Bytes Palette(std::vector<std::vector<uint8_t>> colours) {
    // Four bytes an entry, so the pixel offset of a case must grow by 4 for each colour given.
    Bytes bytes;
    for (const auto& c : colours) bytes.insert(bytes.end(), {c[2], c[1], c[0], 0});
    return bytes;
}

TEST(BmpReader, DecodesEveryDepthAndCompression) {
    const Bytes red = {255, 0, 0, 255};
    const Bytes green = {0, 255, 0, 255};
    const Bytes blue = {0, 0, 255, 255};
    const Bytes black = {0, 0, 0, 255};
    const Bytes white = {255, 255, 255, 255};
    const Bytes clear = {0, 0, 0, 0};
    // Index 0 is red and index 1 is green. The 8 bytes put the pixels at offset 62.
    const Bytes twoColours = Palette({{255, 0, 0}, {0, 255, 0}});
    // Indices are packed from the high bits down: 0xA0 starts with bits 1, 0, 1, and 0x1B holds 0,
    // 1, 2, 3. In the first RLE8 case, 1,1 sets a green pixel bottom left, 0,2,0,1 moves up one
    // row and 0 columns, and 1,0 sets a red pixel top right; the two pixels passed over stay
    // transparent. In the second, the three absolute indices 1, 0, 1 need a pad byte before the
    // end mark 0,1. The RLE4 run 3,0x01 yields 0, 1, 0. In 5-5-5, blue 1 of 31 becomes 8 of 255.
    const LayoutCase cases[] = {
        {"1 bit, two entries, rows filled to four bytes",
         {.width = 3, .height = 2, .bits = 1, .pixelOffset = 62},
         Concat({Palette({{0, 0, 0}, {255, 255, 255}}), {0xA0, 0, 0, 0}, {0x40, 0, 0, 0}}),
         3,
         2,
         Concat({black, white, black, white, black, white})},
        {"2 bits, four entries",
         {.width = 4, .height = 1, .bits = 2, .pixelOffset = 70},
         Concat(
             {Palette({{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}}), {0x1B, 0, 0, 0}}),
         4,
         1,
         Concat({red, green, blue, white})},
        {"4 bits, a palette shortened by the pixel offset",
         {.width = 3, .height = 1, .bits = 4, .pixelOffset = 62},
         Concat({twoColours, {0x10, 0x10, 0, 0}}),
         3,
         1,
         Concat({green, red, green})},
        {"8 bits, an index beyond the palette is opaque black",
         {.width = 2, .height = 1, .bits = 8, .pixelOffset = 62},
         Concat({twoColours, {1, 7, 0, 0}}),
         2,
         1,
         Concat({green, black})},
        {"8 bits stored top row first",
         {.width = 1, .height = -2, .bits = 8, .pixelOffset = 62},
         Concat({twoColours, {0, 0, 0, 0}, {1, 0, 0, 0}}),
         1,
         2,
         Concat({red, green})},
        {"RLE8: a run, a delta over transparent pixels, the end mark",
         {.width = 2, .height = 2, .bits = 8, .compression = 1, .pixelOffset = 62},
         Concat({twoColours, {1, 1, 0, 2, 0, 1, 1, 0, 0, 1}}),
         2,
         2,
         Concat({clear, red, green, clear})},
        {"RLE8: end of line, absolute pixels padded to even bytes",
         {.width = 3, .height = 2, .bits = 8, .compression = 1, .pixelOffset = 62},
         Concat({twoColours, {2, 0, 0, 0, 0, 3, 1, 0, 1, 0, 0, 1}}),
         3,
         2,
         Concat({green, red, green, red, red, clear})},
        {"RLE4: runs alternate their two indices, absolute pixels",
         {.width = 4, .height = 2, .bits = 4, .compression = 2, .pixelOffset = 62},
         Concat({twoColours, {3, 0x01, 0, 0, 0, 3, 0x10, 0x10, 0, 1}}),
         4,
         2,
         Concat({green, red, green, clear, red, green, red, clear})},
        {"16 bits, plain 5-5-5",
         {.width = 2, .height = 1, .bits = 16},
         {0xFF, 0x7F, 0x01, 0x00},
         2,
         1,
         Concat({white, {0, 0, 8, 255}})},
        {"16 bits, 5-6-5 bit fields",
         {.width = 3, .height = 1, .bits = 16, .compression = 3, .pixelOffset = 66},
         Concat({Le32s({0xF800, 0x07E0, 0x001F}), {0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00, 0, 0}}),
         3,
         1,
         Concat({red, green, blue})},
        {"32 bits, alpha bit fields give alpha",
         {.width = 1, .height = 1, .bits = 32, .compression = 6, .pixelOffset = 70},
         Concat({Le32s({0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}), {1, 2, 3, 0x80}}),
         1,
         1,
         {3, 2, 1, 0x80}},
        {"32 bits, other masks without alpha are opaque",
         {.width = 1, .height = 1, .bits = 32, .compression = 3, .pixelOffset = 66},
         Concat({Le32s({0x000000FF, 0x0000FF00, 0x00FF0000}), {1, 2, 3, 4}}),
         1,
         1,
         {1, 2, 3, 255}},
    };
    ExpectEachLayoutLoads(cases, [](const LayoutCase&, const LoadResult&) {});
}

TEST(BmpReader, AcceptsSidesUpToTheLimit) {
    TempDir dir;
    const std::string path = dir.File("wide.bmp");
    // 10241 pixels of 3 bytes, filled to a multiple of 4: 30724 bytes a row.
    WriteFileBytes(
        path, BmpBytes({.width = kBmpMaxSide, .height = 1, .imageSize = 30724}, Bytes(30724, 7)));
    EXPECT_EQ(LoadFile(path).result, kImageOk);
    // One 3-byte pixel is filled to 4 bytes a row, so the tallest picture takes 4 * 10241 = 40964
    // bytes. RefusesWhatItCannotDecode covers the next larger side, 10242.
    WriteFileBytes(path, BmpBytes({.width = 1, .height = kBmpMaxSide, .imageSize = 4 * kBmpMaxSide},
                                  Bytes(4 * kBmpMaxSide, 7)));
    EXPECT_EQ(LoadFile(path).result, kImageOk);
}

// A file that must be refused, with the exact code and text. An empty message means that the
// refusal prints nothing.
struct RefusalCase {
    const char* name;
    Bytes file;
    int result;
    const char* message;  // %s stands for the path
};

TEST(BmpReader, RefusesWhatItCannotDecode) {
    const char* notSupported =
        "File [%s] is not supported. Please use 24bit or 32bit BMP or small size.\n";
    const char* notEnough = "File [%s] data is not enough.\n";
    Bytes brokenMasks;
    // Bits 0 to 7 and 16 to 23 are set with a gap between them, so this mask names no single
    // channel.
    AppendLe32(&brokenMasks, 0x00FF00FF);
    AppendLe32(&brokenMasks, 0x0000FF00);
    AppendLe32(&brokenMasks, 0x000000FF);
    // One 24-bit pixel filled to four bytes: enough for the default 1 x 1 picture, so a refusal
    // comes from the field a case changes.
    const Bytes row = {1, 2, 3, 0};
    // The oversized pictures carry only 4 bytes of pixels, yet must be reported as too large, so
    // the side limit has to be checked before the amount of data. At width 2147483647 a row's byte
    // count also exceeds 32 bits. Several cases miss by the least amount: 53 bytes of a 54-byte
    // header, 11 bytes of three 4-byte rows, a run of 2 in a row of 1 pixel, and 10 / 2 = 5 bytes
    // for a row that needs 6.
    const RefusalCase cases[] = {
        {"signature BA", BmpBytes({.signature = "BA"}, row), kImageBadData,
         "File [%s] is not BMP.\n"},
        {"shorter than the header", Bytes(53, 'B'), kImageBadData, ""},
        {"width 10242", BmpBytes({.width = 10242}, row), kImageTooLarge,
         "File [%s] is too large: 10242 x 1 pixels; the limit is 10241 pixels a side.\n"},
        {"width 2147483647", BmpBytes({.width = 2147483647}, row), kImageTooLarge,
         "File [%s] is too large: 2147483647 x 1 pixels; the limit is 10241 pixels a side.\n"},
        {"height 10242", BmpBytes({.height = 10242}, row), kImageTooLarge,
         "File [%s] is too large: 1 x 10242 pixels; the limit is 10241 pixels a side.\n"},
        {"palette beyond the end of the file", BmpBytes({.bits = 8}, row), kImageBadData,
         notEnough},
        {"48 bits a pixel", BmpBytes({.bits = 48}, row), kImageNotSupported, notSupported},
        {"64 bits a pixel", BmpBytes({.bits = 64}, Bytes(8, 0)), kImageNotSupported, notSupported},
        {"RLE8 at 24 bits", BmpBytes({.compression = 1}, row), kImageNotSupported, notSupported},
        {"RLE4 at 8 bits", BmpBytes({.bits = 8, .compression = 2}, row), kImageNotSupported,
         notSupported},
        {"RLE stored top row first",
         BmpBytes({.height = -1, .bits = 8, .compression = 1, .pixelOffset = 58},
                  Concat({Bytes(4, 0), {0, 1}})),
         kImageNotSupported, notSupported},
        {"RLE run beyond its row",
         BmpBytes({.bits = 8, .compression = 1, .pixelOffset = 58}, Concat({Bytes(4, 0), {2, 0}})),
         kImageBadData, "File [%s] data is broken.\n"},
        {"RLE data ends before the picture",
         BmpBytes({.height = 2, .bits = 8, .compression = 1, .pixelOffset = 58},
                  Concat({Bytes(4, 0), {1, 0, 0, 0}})),
         kImageBadData, notEnough},
        {"bit fields at 24 bits",
         BmpBytes({.compression = 3, .pixelOffset = 66}, Concat({StandardMasks(), row})),
         kImageNotSupported, notSupported},
        {"width 0", BmpBytes({.width = 0}, row), kImageNotSupported, notSupported},
        {"height 0", BmpBytes({.height = 0}, row), kImageNotSupported, notSupported},
        {"negative width", BmpBytes({.width = -1}, row), kImageNotSupported, notSupported},
        {"embedded JPEG", BmpBytes({.compression = 4}, row), kImageNotSupported, notSupported},
        {"embedded PNG", BmpBytes({.compression = 5}, row), kImageNotSupported, notSupported},
        {"a bit-field mask that is not one run of bits",
         BmpBytes({.bits = 32, .compression = 3, .pixelOffset = 66}, Concat({brokenMasks, row})),
         kImageNotSupported, notSupported},
        {"bit fields without room for masks", BmpBytes({.bits = 32, .compression = 3}, {1, 2}),
         kImageNotSupported, notSupported},
        {"rows shorter than their pixels",
         BmpBytes({.width = 2, .height = 2, .imageSize = 10}, Bytes(10, 0)), kImageNotSupported,
         notSupported},
        {"pixel offset beyond the file size", BmpBytes({.pixelOffset = 1000}, row), kImageBadData,
         notEnough},
        {"rows end early", BmpBytes({.width = 1, .height = 3, .imageSize = 12}, Bytes(11, 0)),
         kImageBadData, notEnough},
        {"rows start beyond the end", BmpBytes({.imageSize = 4, .pixelOffset = 1000}, row),
         kImageBadData, notEnough},
    };
    TempDir dir;
    const std::string path = dir.File("picture.bmp");
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFileBytes(path, c.file);
        const LoadResult load = LoadFile(path);
        EXPECT_EQ(load.result, c.result);
        // A refused file must hand back no pixels, even when the fault only shows up while rows
        // are being decoded.
        EXPECT_EQ(load.pixels, nullptr);
        std::string message = c.message;
        // Messages without a path, the empty one included, are compared as they stand.
        if (const size_t at = message.find("%s"); at != std::string::npos)
            message.replace(at, 2, path);
        EXPECT_EQ(load.output, message);
    }
    // Nothing was written under this name, and a file that cannot be opened has a code apart from
    // bad or unsupported data.
    EXPECT_EQ(LoadFile(dir.File("missing.bmp")).result, kImageCannotOpen);
}

// The reader takes the rows a chunk at a time (file_handle.h): pictures of several chunks, the
// last one partly filled, read as the reference decoder reads them in either row order.
TEST(BmpReader, PicturesOfSeveralChunksReadAsElsewhere) {
    constexpr int kWidth = 301;
    constexpr int kHeight = 1000;
    // 301 * 3 = 903 bytes are rounded up to 904, which leaves one fill byte in each row.
    constexpr size_t kRowLength = (kWidth * 3 + 3) / 4 * 4;
    // These two checks guard the test itself: if the chunk size changes so that the picture fits
    // one chunk, or fills the last one exactly, the test fails instead of quietly covering less.
    ASSERT_GT(static_cast<size_t>(kHeight), RowsPerChunk(kRowLength));
    ASSERT_NE(kHeight % RowsPerChunk(kRowLength), 0u);
    Bytes rows;
    for (int row = 0; row < kHeight; ++row) {
        for (int x = 0; x < kWidth; ++x) {
            // The casts wrap at 256. The different factors make neighbouring pixels and rows
            // differ, so a row put one place off at a chunk border is noticed.
            rows.insert(rows.end(),
                        {static_cast<uint8_t>(x * 3 + row), static_cast<uint8_t>(x + row * 7),
                         static_cast<uint8_t>(x * 11 + row * 5)});
        }
        rows.resize(rows.size() + kRowLength - kWidth * 3, 0);
    }
    TempDir dir;
    // Both files hold the same row bytes; only the sign of the height turns the picture over.
    for (const int height : {kHeight, -kHeight}) {
        SCOPED_TRACE(height < 0 ? "top row first" : "bottom row first");
        const std::string path = dir.File("picture.bmp");
        // The image size stays 0, so the row length follows from the file size BmpBytes fills in:
        // 904000 / 1000 = 904.
        WriteFileBytes(path, BmpBytes({.width = kWidth, .height = height}, rows));
        const LoadResult load = LoadFile(path);
        ASSERT_EQ(load.result, kImageOk) << load.output;
        EXPECT_EQ(
            FirstDifference(kWidth, kHeight, load.Block().data(), DecodeWithReference("bmp", path)),
            "");
    }
}

TEST(BmpReader, FillsOnlyTheOutputsAskedFor) {
    TempDir dir;
    const std::string path = dir.File("picture.bmp");
    WriteFileBytes(path, BmpBytes({.imageSize = 4}, {1, 2, 3, 0}));
    // Calls LoadBmp directly instead of through LoadFile, with the path as its only argument. The
    // pixels are read through `read`, which has to stay in scope until they are copied.
    const PictureResult read = LoadBmp(path.c_str());
    EXPECT_EQ(read.code, kImageOk);
    ASSERT_NE(read.pixels, nullptr);
    EXPECT_EQ(Bytes(read.pixels.get(), read.pixels.get() + 4), (Bytes{3, 2, 1, 255}));
}

TEST(BmpWriter, WritesTheHeaderAndRowsOfA3x2Picture) {
    Bytes block = PatternRgba(3, 2, true);
    // Taken before the save, so that the last check can tell whether SaveBmp changed the caller's
    // block.
    const Bytes original = block;
    TempDir dir;
    const std::string path = dir.File("out.bmp");
    ASSERT_EQ(SaveBmp(3, 2, block.data(), path.c_str()), kImageOk);

    Bytes expected = {'B', 'M'};
    // 54 header bytes and 3 * 2 pixels of 4 bytes. Rows of 32-bit pixels are multiples of 4
    // already and need no fill.
    AppendLe32(&expected, 78);  // file size
    AppendLe32(&expected, 0);   // reserved
    AppendLe32(&expected, 54);  // pixel data offset
    AppendLe32(&expected, 40);  // info header size
    AppendLe32(&expected, 3);
    // The positive height declares the bottom row first, which the loop below must match.
    AppendLe32(&expected, 2);
    AppendLe16(&expected, 1);   // planes
    AppendLe16(&expected, 32);  // bits per pixel
    AppendLe32(&expected, 0);   // compression
    AppendLe32(&expected, 24);  // image size
    for (int i = 0; i < 4; ++i) AppendLe32(&expected, 0);
    // Starts with the bottom row: the first pixel expected in the file is the one at byte (1 * 3 +
    // 0) * 4 = 12 of the block, with red and blue swapped and alpha kept.
    for (int y = 1; y >= 0; --y) {
        for (int x = 0; x < 3; ++x) {
            const uint8_t* p = original.data() + (y * 3 + x) * 4;
            expected.insert(expected.end(), {p[2], p[1], p[0], p[3]});
        }
    }
    EXPECT_EQ(ReadFileBytes(path), expected);
    // The rows are turned round on their way to the file, not in the caller's block.
    EXPECT_EQ(block, original);
}

TEST(BmpWriter, SavedPicturesLoadBackAndReadAsSavedElsewhere) {
    TempDir dir;
    // 300 x 700: rows through the writer's buffer in several chunks, the last partly filled.
    for (const auto& [width, height] :
         std::vector<std::pair<int, int>>{{1, 1}, {5, 3}, {7, 4}, {300, 700}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        const Bytes original = PatternRgba(width, height, true);
        // SaveBmp gets a copy, so both comparisons below are with pixels it never had access to.
        Bytes block = original;
        const std::string path = dir.File("round.bmp");
        ASSERT_EQ(SaveBmp(width, height, block.data(), path.c_str()), kImageOk);
        const LoadResult load = LoadFile(path);
        ASSERT_EQ(load.result, kImageOk);
        EXPECT_EQ(load.Block(), original);
        // The load above would also succeed if reader and writer shared a mistake, such as both
        // keeping red and blue in the wrong order; an independent decoder shows it.
        EXPECT_EQ(FirstDifference(width, height, original.data(), DecodeWithReference("bmp", path)),
                  "");
    }
}

TEST(BmpWriter, RefusesWhatItCannotWrite) {
    TempDir dir;
    uint8_t block[4] = {1, 2, 3, 4};
    // 54 + 4 * 1073741811 bytes do not fit the 32-bit size fields.
    const std::string tooLarge = dir.File("large.bmp");
    // The sum is 4294967298, 2 more than 2^32, while the pixel bytes alone (4294967244) would
    // still fit, so the header has to be counted in the check. The block holds a single pixel, so
    // the refusal must also come before any pixel beyond it is read.
    EXPECT_EQ(SaveBmp(1, 1073741811, block, tooLarge.c_str()), kImageBadData);
    // The refusal must come without leaving a file behind, not even an empty one.
    EXPECT_FALSE(FileExists(tooLarge));
    EXPECT_EQ(Bytes(block, block + 4), (Bytes{1, 2, 3, 4}));

    // The folder does not exist, and the save must report that it cannot open the file, not create
    // the folder.
    const std::string missingFolder = dir.File("missing/out.bmp");
    EXPECT_EQ(SaveBmp(1, 1, block, missingFolder.c_str()), kImageCannotOpen);
    EXPECT_FALSE(FileExists(missingFolder));
}

}  // namespace
