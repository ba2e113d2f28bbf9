/*
 * Checks LoadTga and SaveTga against files built byte by byte in a temporary folder. The loading
 * tests pass a header and pixel data through LoadBytes and LoadFile, which gather the result code,
 * pixels, corner colour and message into one Loaded value to compare. They cover row and column
 * order, depths, colour maps, run-length packets, refusals and pictures read in several chunks.
 * The saving tests compare the written bytes, load the file again and have a separate decoder read
 * it, so a mistake shared by reader and writer would still show.
 */
#include "image/tga_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "image/file_handle.h"
#include "tests/image/picture_io.h"
#include "tests/image/pillow_reference.h"
#include "tests/support/test_support.h"

namespace {

// Builds an 18-byte header with no ID field, no colour map and a zero origin. Tests change single
// bytes of it by position: 0 is the ID length, 1 the colour map type, 2 the image type, 16 the
// depth and 17 the descriptor.
Bytes TgaHeaderBytes(uint8_t imageType, uint16_t width, uint16_t height, uint8_t depth,
                     uint8_t descriptor) {
    Bytes bytes = {0, 0, imageType, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    AppendLe16(&bytes, width);
    AppendLe16(&bytes, height);
    bytes.push_back(depth);
    bytes.push_back(descriptor);
    return bytes;
}

// `head` is taken by value, so a header kept by the caller can be joined to several different
// tails.
Bytes Concat(Bytes head, const Bytes& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

// What a load gave, in plain values. After a refused load the size, pixels and corner keep these
// defaults; only `result` and `output` are filled in.
struct Loaded {
    int result = 0;
    Bytes pixels;
    int width = 0;
    int height = 0;
    uint8_t corner[3] = {};
    std::string output;
};

// Copies the pixels out of the reader's block, which is released on return, and turns the result's
// detail into the text the tests compare. A failed load must not hand back a block, and that is
// checked here for all the tests that load through it.
Loaded LoadFile(const std::string& path) {
    Loaded loaded;
    PictureResult read = LoadTga(path.c_str());
    loaded.result = read.code;
    loaded.output = StandardOutputText(read.detail, false);
    const PixelBlock& block = read.pixels;
    if (loaded.result == 0) {
        loaded.width = read.width;
        loaded.height = read.height;
        StoreCornerColor(block.get(), loaded.corner);
        // The cast comes first so that the whole product is computed as size_t rather than int.
        loaded.pixels.assign(block.get(),
                             block.get() + static_cast<size_t>(loaded.width) * loaded.height * 4);
    } else {
        EXPECT_EQ(block, nullptr);
    }
    return loaded;
}

// The name in the folder is fixed because messages quote the path: a test can rebuild the expected
// text from dir.File("picture.tga").
Loaded LoadBytes(const TempDir& dir, const Bytes& file) {
    const std::string path = dir.File("picture.tga");
    WriteFileBytes(path, file);
    return LoadFile(path);
}

// The 2 x 2 24-bit picture whose pixel bytes are blue, green, red 1,2,3 4,5,6 7,8,9 10,11,12.
const Bytes kTwoByTwoBgr = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};

}  // namespace

// With descriptor 0 the first row in the file is the bottom one. Pixels 7,8,9 and 10,11,12
// therefore come out first, each turned from blue, green, red to red, green, blue.
TEST(LoadTga, BottomOriginFileSwapsRowsAndChannelsAndAddsOpaqueAlpha) {
    TempDir dir;
    const Loaded loaded = LoadBytes(dir, Concat(TgaHeaderBytes(2, 2, 2, 24, 0), kTwoByTwoBgr));
    ASSERT_EQ(loaded.result, 0);
    EXPECT_EQ(loaded.width, 2);
    EXPECT_EQ(loaded.height, 2);
    EXPECT_EQ(loaded.pixels, (Bytes{9, 8, 7, 255, 12, 11, 10, 255, 3, 2, 1, 255, 6, 5, 4, 255}));
    // The corner is the top left pixel of the decoded picture, given as blue, green, red: the
    // pixel 9,8,7 gives 7,8,9.
    EXPECT_EQ(Bytes(loaded.corner, loaded.corner + 3), (Bytes{7, 8, 9}));
    EXPECT_EQ(loaded.output, "");
}

TEST(LoadTga, TopOriginFileKeepsFileRowOrder) {
    TempDir dir;
    // Descriptor bit 0x20 says that the top row is stored first, so 1,2,3 stays the first pixel.
    const Loaded loaded = LoadBytes(dir, Concat(TgaHeaderBytes(2, 2, 2, 24, 0x20), kTwoByTwoBgr));
    ASSERT_EQ(loaded.result, 0);
    EXPECT_EQ(loaded.pixels, (Bytes{3, 2, 1, 255, 6, 5, 4, 255, 9, 8, 7, 255, 12, 11, 10, 255}));
    EXPECT_EQ(Bytes(loaded.corner, loaded.corner + 3), (Bytes{1, 2, 3}));
}

TEST(LoadTga, ThirtyTwoBitKeepsFourthByteAsAlphaWhateverTheAttributeBits) {
    TempDir dir;
    const Bytes pixels = {1, 2, 3, 0, 4, 5, 6, 77};
    // The two descriptors differ only in their low four bits, which hold the number of alpha bits:
    // 0 and then 8. The fourth byte has to survive in both cases, even where it is 0.
    for (const uint8_t descriptor : {uint8_t{0x20}, uint8_t{0x28}}) {
        const Loaded loaded =
            LoadBytes(dir, Concat(TgaHeaderBytes(2, 2, 1, 32, descriptor), pixels));
        ASSERT_EQ(loaded.result, 0);
        EXPECT_EQ(loaded.pixels, (Bytes{3, 2, 1, 0, 6, 5, 4, 77})) << int(descriptor);
    }
}

TEST(LoadTga, RunLengthPacketsThatCrossRowsDecodeLikeUncompressedPixels) {
    TempDir dir;
    // 3 x 2, 24 bits: a run of four equal pixels crosses the first row's end, then a raw packet
    // of two pixels finishes the picture.
    const Bytes runLength = {0x83, 10, 20, 30, 0x01, 1, 2, 3, 4, 5, 6};
    const Bytes raw = {10, 20, 30, 10, 20, 30, 10, 20, 30, 10, 20, 30, 1, 2, 3, 4, 5, 6};
    const Loaded fromRle = LoadBytes(dir, Concat(TgaHeaderBytes(10, 3, 2, 24, 0), runLength));
    const Loaded fromRaw = LoadBytes(dir, Concat(TgaHeaderBytes(2, 3, 2, 24, 0), raw));
    ASSERT_EQ(fromRle.result, 0);
    ASSERT_EQ(fromRaw.result, 0);
    EXPECT_EQ(fromRle.pixels, fromRaw.pixels);
}

// The count is stored less one in seven bits, so 0x80 and 0x00 stand for one pixel and 0xFF and
// 0x7F for 128. A width of 129 makes one long and one short packet fill exactly one row.
TEST(LoadTga, PacketHeaderLimitsCoverOneTo128Pixels) {
    TempDir dir;
    // 129 x 2 pixels of 32 bits: run 0xFF (128) + run 0x80 (1), then raw 0x7F (128) + raw 0x00 (1).
    Bytes file = TgaHeaderBytes(10, 129, 2, 32, 0x20);
    Bytes tail = {0xFF, 1, 2, 3, 4, 0x80, 5, 6, 7, 8, 0x7F};
    // The fourth byte counts up from 0 to 127, so a raw packet read a pixel too early or too late
    // shows in the alpha of pixel (127, 1).
    for (int i = 0; i < 128; ++i) tail.insert(tail.end(), {9, 9, 9, static_cast<uint8_t>(i)});
    tail.insert(tail.end(), {0x00, 11, 12, 13, 14});
    const Loaded loaded = LoadBytes(dir, Concat(file, tail));
    ASSERT_EQ(loaded.result, 0);
    // Cuts the four bytes of one pixel out of the decoded block, where y counts down from the top
    // row.
    const auto pixel = [&](int x, int y) {
        const size_t at = (static_cast<size_t>(y) * 129 + x) * 4;
        return Bytes(loaded.pixels.begin() + static_cast<long>(at),
                     loaded.pixels.begin() + static_cast<long>(at) + 4);
    };
    EXPECT_EQ(pixel(0, 0), (Bytes{3, 2, 1, 4}));
    EXPECT_EQ(pixel(127, 0), (Bytes{3, 2, 1, 4}));
    EXPECT_EQ(pixel(128, 0), (Bytes{7, 6, 5, 8}));
    EXPECT_EQ(pixel(127, 1), (Bytes{9, 9, 9, 127}));
    EXPECT_EQ(pixel(128, 1), (Bytes{13, 12, 11, 14}));
}

TEST(LoadTga, FinalPacketMayEndExactlyOnTheLastPixelButNotBeyond) {
    TempDir dir;
    const Bytes header = TgaHeaderBytes(10, 2, 2, 24, 0);
    // 0x83 gives four pixels, all that 2 x 2 has room for, so the two bytes after the packet must
    // be left unread.
    const Loaded exact = LoadBytes(dir, Concat(header, {0x83, 1, 2, 3, 0xAA, 0xBB}));
    EXPECT_EQ(exact.result, 0);
    // One pixel further, with the data present in the file, is broken.
    const Loaded beyond = LoadBytes(dir, Concat(header, {0x84, 1, 2, 3, 0, 0, 0}));
    EXPECT_EQ(beyond.result, -2);
    EXPECT_EQ(beyond.output, "File [" + dir.File("picture.tga") + "] data is broken.\n");
    // The same for raw packets: two pixels are in place and the next packet brings three. All nine
    // of its bytes are there, so only the count can be at fault.
    const Loaded rawBeyond =
        LoadBytes(dir, Concat(header, {0x01, 1, 2, 3, 4, 5, 6, 0x02, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(rawBeyond.result, -2);
    EXPECT_EQ(rawBeyond.output, "File [" + dir.File("picture.tga") + "] data is broken.\n");
}

TEST(LoadTga, BytesAfterTheLastPixelAreIgnored) {
    TempDir dir;
    Bytes file = Concat(TgaHeaderBytes(2, 2, 2, 24, 0), kTwoByTwoBgr);
    // A 26-byte footer follows the pixels here; an uncompressed file longer than its header
    // demands must still load.
    const Bytes footer = {0,   0,   0,   0,   0,   0,   0,   0,   'T', 'R', 'U', 'E', 'V',
                          'I', 'S', 'I', 'O', 'N', '-', 'X', 'F', 'I', 'L', 'E', '.', 0};
    const Loaded loaded = LoadBytes(dir, Concat(file, footer));
    ASSERT_EQ(loaded.result, 0);
    EXPECT_EQ(loaded.pixels[0], 9);
}

// One file that LoadTga must turn down. `message` is compared in full after the path is put in, so
// "" asserts that nothing is said.
struct RefusedCase {
    const char* name;
    Bytes file;
    int result;
    const char* message;  // with %s for the path, or "" for none
};

TEST(LoadTga, RefusesBadHeadersAndShortDataWithTheirResultAndMessage) {
    const Bytes pixels = kTwoByTwoBgr;
    // Works on its own copy, so `good` stays intact for the cases that follow.
    const auto withByte = [](Bytes bytes, size_t at, uint8_t value) {
        bytes[at] = value;
        return bytes;
    };
    // The sound 2 x 2 header that many cases spoil in one place, so that the refusal can be put
    // down to that place.
    const Bytes good = TgaHeaderBytes(2, 2, 2, 24, 0);
    // The result separates the reasons: -2 for a file that is not TGA, is cut short or is broken,
    // -4 for a kind that is not supported, -5 for too many pixels. Where two faults meet, the
    // table also fixes which is found first: 16385 x 16384 comes with four bytes of data, yet is
    // refused for its size.
    const RefusedCase cases[] = {
        {"empty file", {}, -2, ""},
        {"17-byte header", Bytes(good.begin(), good.end() - 1), -2, ""},
        {"colour map type 2", Concat(withByte(good, 1, 2), pixels), -2, "File [%s] is not TGA."},
        {"descriptor bit 6", Concat(withByte(good, 17, 0x40), pixels), -2, "File [%s] is not TGA."},
        {"descriptor bit 7", Concat(withByte(good, 17, 0x80), pixels), -2, "File [%s] is not TGA."},
        {"image type 1 without a colour map", Concat(withByte(good, 2, 1), pixels), -2,
         "File [%s] is not TGA."},
        {"image type 9 without a colour map", Concat(withByte(good, 2, 9), pixels), -2,
         "File [%s] is not TGA."},
        {"image type 3 at 24 bits", Concat(withByte(good, 2, 3), pixels), -4,
         "File [%s] is not supported."},
        {"image type 11 at 24 bits", Concat(withByte(good, 2, 11), pixels), -4,
         "File [%s] is not supported."},
        {"image type 32", Concat(withByte(good, 2, 32), pixels), -4, "File [%s] is not supported."},
        {"colour map of 8-bit entries",
         Concat({0, 1, 1, 0, 0, 2, 0, 8, 0, 0, 0, 0, 1, 0, 1, 0, 8, 0}, {1, 2, 0}), -4,
         "File [%s] is not supported."},
        {"16-bit indices",
         Concat({0, 1, 1, 0, 0, 2, 0, 24, 0, 0, 0, 0, 1, 0, 1, 0, 16, 0}, Bytes(8, 0)), -4,
         "File [%s] is not supported."},
        {"index outside the colour map",
         Concat({0, 1, 1, 0, 0, 1, 0, 24, 0, 0, 0, 0, 1, 0, 1, 0, 8, 0}, {1, 2, 3, 1}), -2,
         "File [%s] data is broken.\n"},
        {"index below the map's first entry",
         Concat({0, 1, 1, 5, 0, 1, 0, 24, 0, 0, 0, 0, 1, 0, 1, 0, 8, 0}, {1, 2, 3, 4}), -2,
         "File [%s] data is broken.\n"},
        {"colour map cut short",
         Concat({0, 1, 1, 0, 0, 4, 0, 24, 0, 0, 0, 0, 1, 0, 1, 0, 8, 0}, {1, 2, 3}), -2,
         "File [%s] data is not enough.\n"},
        {"ID field beyond the end", Concat(withByte(good, 0, 200), pixels), -2,
         "File [%s] data is not enough.\n"},
        {"unused colour map beyond the end",
         Concat({0, 1, 2, 0, 0, 0xFF, 0xFF, 32, 0, 0, 0, 0, 1, 0, 1, 0, 24, 0}, {1, 2, 3}), -2,
         "File [%s] data is not enough.\n"},
        {"8 bits true colour", Concat(withByte(good, 16, 8), pixels), -4, ""},
        {"48 bits true colour", Concat(withByte(good, 16, 48), pixels), -4, ""},
        {"zero width", Concat(TgaHeaderBytes(2, 0, 2, 24, 0), pixels), -2, ""},
        {"zero height", Concat(TgaHeaderBytes(10, 2, 0, 24, 0), pixels), -2, ""},
        {"short raw data", Concat(good, Bytes(pixels.begin(), pixels.end() - 1)), -2,
         "File [%s] data is not enough.\n"},
        {"run packet without its pixel", Concat(TgaHeaderBytes(10, 2, 2, 24, 0), {0x83, 1, 2}), -2,
         "File [%s] data is not enough.\n"},
        {"raw packet cut short",
         Concat(TgaHeaderBytes(10, 2, 2, 24, 0), {0x03, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}), -2,
         "File [%s] data is not enough.\n"},
        {"stream ends between packets", Concat(TgaHeaderBytes(10, 2, 2, 24, 0), {0x80, 1, 2, 3}),
         -2, "File [%s] data is not enough.\n"},
        // 16384 x 16384 is the most pixels a reader takes: refused for its data alone.
        {"huge header, tiny file", Concat(TgaHeaderBytes(2, 16384, 16384, 32, 0), {1, 2, 3, 4}), -2,
         "File [%s] data is not enough.\n"},
        {"huge run-length header, tiny file",
         Concat(TgaHeaderBytes(10, 16384, 16384, 32, 0), {0xFF, 1, 2, 3, 4}), -2,
         "File [%s] data is not enough.\n"},
        // Beyond that, refused for its size before anything else.
        {"header beyond the pixel budget",
         Concat(TgaHeaderBytes(2, 16385, 16384, 32, 0), {1, 2, 3, 4}), -5,
         "File [%s] is too large: 16385 x 16384 pixels; the limit is 268435456 pixels in all.\n"},
        {"largest header", Concat(TgaHeaderBytes(10, 65535, 65535, 32, 0), {0xFF, 1, 2, 3, 4}), -5,
         "File [%s] is too large: 65535 x 65535 pixels; the limit is 268435456 pixels in all.\n"},
    };
    TempDir dir;
    const std::string path = dir.File("picture.tga");
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Loaded loaded = LoadBytes(dir, c.file);
        EXPECT_EQ(loaded.result, c.result);
        std::string expected = c.message;
        const size_t at = expected.find("%s");
        // Cases that expect no message have no %s, and replacing at npos would throw.
        if (at != std::string::npos) expected.replace(at, 2, path);
        EXPECT_EQ(loaded.output, expected);
    }
}

// One file that must load, with the full picture expected from it as red, green, blue and alpha.
struct DecodeCase {
    const char* name;
    Bytes file;
    int width;
    int height;
    Bytes rgba;  // top row first
};

TEST(LoadTga, DecodesEveryTypeDepthAndOrigin) {
    // Header: ID length, map type, image type, first entry, map length, entry size, x, y,
    // width, height, depth, descriptor.
    const auto header = [](uint8_t idLength, uint8_t mapType, uint8_t type, uint16_t first,
                           uint16_t length, uint8_t entrySize, uint16_t width, uint16_t height,
                           uint8_t depth, uint8_t descriptor) {
        Bytes bytes = {idLength, mapType, type};
        AppendLe16(&bytes, first);
        AppendLe16(&bytes, length);
        bytes.push_back(entrySize);
        AppendLe16(&bytes, 0);  // x origin
        AppendLe16(&bytes, 0);  // y origin
        AppendLe16(&bytes, width);
        AppendLe16(&bytes, height);
        bytes.push_back(depth);
        bytes.push_back(descriptor);
        return bytes;
    };
    // Some expected values worked out: with a first entry of 2, the indices 3 and 2 pick the map's
    // second and then its first entry. The 15-bit value 0x0015 has blue 21, and 21 * 255 / 31 =
    // 172.7 gives 172. With descriptor 0x21 the pixel 0x83E0 is green with its top bit set, so
    // alpha is 255, while 0x03E0 gets alpha 0.
    const DecodeCase cases[] = {
        {"an ID field is skipped",
         Concat(header(3, 0, 2, 0, 0, 0, 1, 1, 24, 0), {9, 9, 9, 1, 2, 3}),
         1,
         1,
         {3, 2, 1, 255}},
        {"an unused colour map is skipped",
         Concat(header(0, 1, 2, 0, 2, 24, 1, 1, 24, 0), {9, 9, 9, 9, 9, 9, 1, 2, 3}),
         1,
         1,
         {3, 2, 1, 255}},
        {"colour-mapped, 24-bit entries from index 2",
         Concat(header(0, 1, 1, 2, 2, 24, 2, 1, 8, 0x20), {10, 20, 30, 40, 50, 60, 3, 2}),
         2,
         1,
         {60, 50, 40, 255, 30, 20, 10, 255}},
        {"colour-mapped, 32-bit entries keep their alpha",
         Concat(header(0, 1, 1, 0, 1, 32, 1, 1, 8, 0), {10, 20, 30, 40, 0}),
         1,
         1,
         {30, 20, 10, 40}},
        {"colour-mapped, 16-bit entries are opaque",
         Concat(header(0, 1, 1, 0, 1, 16, 1, 1, 8, 0), {0x1F, 0x00, 0}),
         1,
         1,
         {0, 0, 255, 255}},
        {"colour-mapped run-length",
         Concat(header(0, 1, 9, 0, 2, 24, 3, 1, 8, 0x20), {1, 2, 3, 4, 5, 6, 0x82, 1}),
         3,
         1,
         {6, 5, 4, 255, 6, 5, 4, 255, 6, 5, 4, 255}},
        {"greyscale 8 bits, bottom row first",
         Concat(header(0, 0, 3, 0, 0, 0, 1, 2, 8, 0), {10, 20}),
         1,
         2,
         {20, 20, 20, 255, 10, 10, 10, 255}},
        {"greyscale 16 bits: grey and alpha",
         Concat(header(0, 0, 11, 0, 0, 0, 2, 1, 16, 0x28), {0x81, 77, 128}),
         2,
         1,
         {77, 77, 77, 128, 77, 77, 77, 128}},
        {"15 bits, five bits widened as 31 to 255, rounded down",
         Concat(header(0, 0, 2, 0, 0, 0, 2, 1, 15, 0x20), {0x00, 0x7C, 0x15, 0x00}),
         2,
         1,
         {255, 0, 0, 255, 0, 0, 172, 255}},
        {"16 bits with an alpha bit: the top bit is alpha",
         Concat(header(0, 0, 2, 0, 0, 0, 2, 1, 16, 0x21), {0xE0, 0x83, 0xE0, 0x03}),
         2,
         1,
         {0, 255, 0, 255, 0, 255, 0, 0}},
        {"16 bits without alpha bits are opaque",
         Concat(header(0, 0, 2, 0, 0, 0, 1, 1, 16, 0x20), {0xE0, 0x03}),
         1,
         1,
         {0, 255, 0, 255}},
        {"right to left, bottom row first",
         Concat(header(0, 0, 2, 0, 0, 0, 2, 2, 24, 0x10), {1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4}),
         2,
         2,
         {4, 4, 4, 255, 3, 3, 3, 255, 2, 2, 2, 255, 1, 1, 1, 255}},
    };
    TempDir dir;
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Loaded loaded = LoadBytes(dir, c.file);
        ASSERT_EQ(loaded.result, 0) << loaded.output;
        EXPECT_EQ(loaded.output, "");
        EXPECT_EQ(loaded.width, c.width);
        EXPECT_EQ(loaded.height, c.height);
        EXPECT_EQ(loaded.pixels, c.rgba);
        // The first expected pixel read backwards: whatever the origin or depth, the corner is the
        // decoded picture's top left pixel as blue, green, red.
        EXPECT_EQ(Bytes(loaded.corner, loaded.corner + 3),
                  (Bytes{c.rgba[2], c.rgba[1], c.rgba[0]}));
    }
}

// The reader takes uncompressed rows a chunk at a time (file_handle.h); pictures of several
// chunks, the last one partly filled, put every row in its place whatever the origin, and a
// broken pixel in a later chunk is still found.
TEST(LoadTga, PicturesOfSeveralChunksPutEveryRowInItsPlace) {
    // 301 is odd and 1000 rows are more than one chunk takes; the two assertions on `chunkRows`
    // below check this for each depth.
    constexpr int kWidth = 301;
    constexpr int kHeight = 1000;
    struct ChunkCase {
        const char* name;
        uint8_t imageType;
        uint8_t depth;
        uint8_t descriptor;
    };
    const ChunkCase cases[] = {
        {"32 bits, bottom row first", 2, 32, 0x08},
        {"32 bits, top row first, right to left", 2, 32, 0x38},
        {"24 bits, bottom row first, right to left", 2, 24, 0x10},
        {"8-bit grey, top row first", 3, 8, 0x20},
    };
    TempDir dir;
    for (const ChunkCase& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t bytesPerPixel = c.depth / 8;
        const size_t chunkRows = RowsPerChunk(kWidth * bytesPerPixel);
        // Without these two conditions the test could still pass while never crossing a chunk
        // border or never reading a partly filled last chunk, for instance after a change of the
        // chunk size.
        ASSERT_GT(static_cast<size_t>(kHeight), chunkRows);
        ASSERT_NE(kHeight % chunkRows, 0u);
        Bytes file = TgaHeaderBytes(c.imageType, kWidth, kHeight, c.depth, c.descriptor);
        Bytes rgba(static_cast<size_t>(kWidth) * kHeight * 4);
        // Builds the file and the expected picture side by side: bytes are appended in file order,
        // while `y` and `x` say where that pixel belongs once the descriptor's origin bits are
        // applied.
        for (int fileRow = 0; fileRow < kHeight; ++fileRow) {
            const int y = (c.descriptor & 0x20) != 0 ? fileRow : kHeight - 1 - fileRow;
            for (int column = 0; column < kWidth; ++column) {
                // Bit 0x10 mirrors the columns: the first pixel stored in a row belongs at x =
                // 300.
                const int x = (c.descriptor & 0x10) != 0 ? kWidth - 1 - column : column;
                // Stored blue, green, red, alpha (or grey): different in every row and column.
                const uint8_t stored[4] = {static_cast<uint8_t>(column * 3 + fileRow),
                                           static_cast<uint8_t>(column + fileRow * 7),
                                           static_cast<uint8_t>(column * 11 + fileRow * 5),
                                           static_cast<uint8_t>(column ^ fileRow)};
                // Only as many of the four bytes as the depth calls for go into the file: one for
                // grey, three for 24 bits, four for 32.
                file.insert(file.end(), stored, stored + bytesPerPixel);
                uint8_t* pixel = &rgba[(static_cast<size_t>(y) * kWidth + x) * 4];
                // Grey spreads its one byte over the three colours; like 24-bit pixels it has no
                // stored alpha and comes out opaque.
                if (bytesPerPixel == 1) {
                    pixel[0] = pixel[1] = pixel[2] = stored[0];
                    pixel[3] = 255;
                } else {
                    pixel[0] = stored[2];
                    pixel[1] = stored[1];
                    pixel[2] = stored[0];
                    pixel[3] = bytesPerPixel == 4 ? stored[3] : 255;
                }
            }
        }
        const Loaded loaded = LoadBytes(dir, file);
        ASSERT_EQ(loaded.result, 0) << loaded.output;
        EXPECT_EQ(loaded.width, kWidth);
        EXPECT_EQ(loaded.height, kHeight);
        EXPECT_EQ(loaded.pixels, rgba);
    }

    // Colour-mapped: the map's one entry is index 0, so an index of 1 in the last row is broken.
    Bytes mapped = {0, 1, 1, 0, 0, 1, 0, 24, 0, 0, 0, 0};
    AppendLe16(&mapped, kWidth);
    AppendLe16(&mapped, kHeight);
    // Depth 8 and descriptor 0x20 end the header, and 10, 20, 30 is the map's one entry. With the
    // top row first, the last byte of the file is also the last pixel of the picture.
    mapped.insert(mapped.end(), {8, 0x20, 10, 20, 30});
    // Fills all 301000 indices with 0, the valid one, so that the last byte, set to 1 next, is the
    // only thing wrong.
    mapped.resize(mapped.size() + static_cast<size_t>(kWidth) * kHeight, 0);
    mapped.back() = 1;
    const Loaded broken = LoadBytes(dir, mapped);
    EXPECT_EQ(broken.result, -2);
    EXPECT_NE(broken.output.find("data is broken"), std::string::npos) << broken.output;
}

TEST(LoadTga, MissingFileGivesMinusOneWithoutMessage) {
    TempDir dir;
    // Calls LoadFile directly, because LoadBytes would create the file.
    const Loaded loaded = LoadFile(dir.File("absent.tga"));
    EXPECT_EQ(loaded.result, -1);
    EXPECT_EQ(loaded.output, "");
}

TEST(SaveTga, WritesThe68ByteFileOfA3x2Image) {
    TempDir dir;
    Bytes image = PatternRgba(3, 2, true);
    const Bytes original = image;
    const std::string path = dir.File("out.tga");
    ASSERT_EQ(SaveTga(3, 2, image.data(), path.c_str()), 0);

    const Bytes file = ReadFileBytes(path);
    // 18 header bytes, 6 pixels of 4 bytes and a 26-byte trailer make 68.
    ASSERT_EQ(file.size(), 68u);
    // Width 3 and height 2 are stored low byte first, then depth 32 (0x20). The last byte, the
    // descriptor, is 0, which means the bottom row first.
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 18),
              (Bytes{0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 2, 0, 0x20, 0}));
    // Pixel data: the bottom row first, each pixel blue, green, red, alpha.
    for (int i = 0; i < 6; ++i) {
        const int x = i % 3;
        const int y = 1 - i / 3;
        const uint8_t* source = &original[static_cast<size_t>(y * 3 + x) * 4];
        const uint8_t* written = &file[18 + static_cast<size_t>(i) * 4];
        EXPECT_EQ(Bytes(written, written + 4), (Bytes{source[2], source[1], source[0], source[3]}));
    }
    // Counted back from the end, so the trailer has to be the very last thing in the file.
    const Bytes trailer(file.end() - 26, file.end());
    const Bytes expectedTrailer = {0,   0,   0,   0,   0,   0,   0,   0,   'T', 'R', 'U', 'E', 'V',
                                   'I', 'S', 'I', 'O', 'N', '-', 'T', 'A', 'R', 'G', 'A', 0,   0};
    EXPECT_EQ(trailer, expectedTrailer);
    // The rows are turned round on their way to the file, not in the caller's block.
    EXPECT_EQ(image, original);
}

TEST(SaveTga, LoadingASavedFileGivesBackTheImageWithItsAlpha) {
    TempDir dir;
    // 300 x 700: rows through the writer's buffer in several chunks, the last partly filled.
    for (const auto& [width, height] :
         {std::pair{1, 1}, std::pair{5, 3}, std::pair{300, 7}, std::pair{300, 700}}) {
        Bytes image = PatternRgba(width, height, true);
        const Bytes original = image;
        const std::string path = dir.File("round.tga");
        ASSERT_EQ(SaveTga(width, height, image.data(), path.c_str()), 0);
        const Loaded loaded = LoadFile(path);
        ASSERT_EQ(loaded.result, 0);
        EXPECT_EQ(loaded.width, width);
        EXPECT_EQ(loaded.height, height);
        EXPECT_EQ(loaded.pixels, original);
    }
}

// Width and height have 16 bits each in the header, so 65535 is the most they hold and 65536 would
// be written as 0.
TEST(SaveTga, RefusesSizesTheFormatCannotHoldBeforeCreatingTheFile) {
    TempDir dir;
    // One pixel is all the memory there is, so the oversized calls must return before reading the
    // picture.
    uint8_t pixel[4] = {1, 2, 3, 4};
    const std::string path = dir.File("big.tga");
    EXPECT_EQ(SaveTga(65536, 1, pixel, path.c_str()), -2);
    EXPECT_EQ(SaveTga(1, 65536, pixel, path.c_str()), -2);
    EXPECT_EQ(SaveTga(0, 1, pixel, path.c_str()), -2);
    EXPECT_FALSE(FileExists(path));
    // The size is fine here and the folder is absent: failing to create the file gives -1, apart
    // from the -2 for a bad size.
    EXPECT_EQ(SaveTga(1, 1, pixel, dir.File("missing/folder.tga").c_str()), -1);
}

TEST(SaveTga, AnIndependentDecoderReadsTheWrittenFileIdentically) {
    TempDir dir;
    // One small picture with odd sides and one that is written in several chunks.
    for (const auto& [width, height] : {std::pair{37, 11}, std::pair{300, 700}}) {
        Bytes image = PatternRgba(width, height, true);
        const Bytes original = image;
        const std::string path = dir.File("oracle.tga");
        ASSERT_EQ(SaveTga(width, height, image.data(), path.c_str()), 0);
        // FirstDifference compares the reference decoder's picture with the copy taken before
        // saving; an empty text means that they agree.
        EXPECT_EQ(FirstDifference(width, height, original.data(), DecodeWithReference("tga", path)),
                  "");
    }
}
