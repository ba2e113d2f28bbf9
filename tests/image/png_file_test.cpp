/*
 * Checks the reading and writing of PNG pictures from both ends. For the reader, a test describes
 * a file in a PngFixture, has libpng write it and compares what LoadPng delivers with pixels
 * worked out by hand. For the writer, generated pixel blocks go through SavePng, and the file is
 * read back by LoadPng and by independent decoders, while its header bytes, chunks and size are
 * checked directly. Pixel blocks hold four bytes a pixel in R,G,B,A order, top row first. A save
 * may overwrite the block it is given, so a test that compares afterwards needs its own copy.
 */
#include "image/png_file.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/diagnostics.h"
#include "tests/image/picture_io.h"
#include "tests/image/pillow_reference.h"
#include "tests/support/test_support.h"

namespace {

// A PNG file built in a test, written with libpng exactly as described.
struct PngFixture {
    // The defaults describe one 8-bit RGB pixel, so a test names just the fields that differ.
    // Designated initialisers must follow the order of declaration, so reordering these fields
    // breaks the tests that use them.
    int width = 1;
    int height = 1;
    int colorType = PNG_COLOR_TYPE_RGB;
    int bitDepth = 8;
    // Rows have equal length and no gaps between them. Samples under 8 bits are packed from the
    // high bits down and a row is padded to a whole byte: the 4-bit indices 0, 1, 2 are 0x01,
    // 0x20.
    Bytes rows;  // the file's rows, packed, top row first
    std::vector<png_color> palette = {};
    Bytes paletteAlpha = {};                       // tRNS of a palette picture
    std::optional<png_color_16> transparent = {};  // tRNS of a grey or truecolour picture
    bool interlaced = false;
};

// Header, palette and transparency are set first, because png_write_info writes them and they must
// precede the image data. A failed open ends this function alone: the ASSERT returns from here,
// not from the calling test.
void WritePngFixture(const std::string& path, const PngFixture& fixture) {
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(fixture.width),
                 static_cast<png_uint_32>(fixture.height), fixture.bitDepth, fixture.colorType,
                 fixture.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    if (!fixture.palette.empty()) {
        png_set_PLTE(png, info, fixture.palette.data(), static_cast<int>(fixture.palette.size()));
    }
    // May cover fewer entries than the palette has; the format counts the entries beyond it as
    // opaque.
    if (!fixture.paletteAlpha.empty()) {
        png_set_tRNS(png, info, fixture.paletteAlpha.data(),
                     static_cast<int>(fixture.paletteAlpha.size()), nullptr);
    }
    if (fixture.transparent) {
        png_color_16 color = *fixture.transparent;
        png_set_tRNS(png, info, nullptr, 0, &color);
    }
    png_write_info(png, info);
    // Gets the row length without knowing the bits per pixel: 9 rows of 9 RGB pixels are 243
    // bytes, so 27 a row. The height must not be 0.
    const size_t rowBytes = fixture.rows.size() / static_cast<size_t>(fixture.height);
    std::vector<png_bytep> table;
    // png_write_image takes pointers to non-const rows, so the table points into a copy of the
    // const fixture. The copy has to live until the image is written.
    Bytes rows = fixture.rows;
    for (int y = 0; y < fixture.height; ++y)
        table.push_back(rows.data() + static_cast<size_t>(y) * rowBytes);
    // Runs all seven passes itself when the header asks for Adam7, so an interlaced fixture
    // supplies the same full rows as a plain one.
    png_write_image(png, table.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
}

LoadResult LoadFile(const std::string& path) {
    return LoadPicture(LoadPng, path);
}

// The pixels are not const because the writer may work inside the block: after a picture stored as
// RGB it holds filtered rows.
int SaveFile(int width, int height, uint8_t* pixels, const std::string& path, std::string* output) {
    return SavePicture(SavePng, width, height, pixels, path, output);
}

// Three entries although a 4-bit index can count to 15, so index 2 is the last valid one.
const std::vector<png_color> kPalette = {{10, 20, 30}, {40, 50, 60}, {70, 80, 90}};

struct KindCase {
    const char* name;
    PngFixture fixture;
    // The block expected from the reader, four bytes a pixel whatever the stored colour type.
    Bytes rgba;
};

TEST(PngReader, DeliversEveryKindAsEightBitRgba) {
    // The expected values follow from the stored bits. 0xA0 begins with the bits 1, 0, 1, which
    // widen to 255, 0, 255. 0x1B is 00 01 10 11, so the greys are 0, 85, 170 and 255, in steps of
    // 255 / 3. A 16-bit sample is stored high byte first, so 0x12, 0x34 gives 0x12. In the two
    // cases with a transparent colour, the first pixel matches that colour exactly and must still
    // come out with alpha 255.
    const KindCase cases[] = {
        {"4-bit palette without transparency",
         {.width = 3,
          .colorType = PNG_COLOR_TYPE_PALETTE,
          .bitDepth = 4,
          .rows = {0x01, 0x20},
          .palette = kPalette},
         {10, 20, 30, 255, 40, 50, 60, 255, 70, 80, 90, 255}},
        {"4-bit palette whose tRNS covers two entries",
         {.width = 3,
          .colorType = PNG_COLOR_TYPE_PALETTE,
          .bitDepth = 4,
          .rows = {0x01, 0x20},
          .palette = kPalette,
          .paletteAlpha = {0, 128}},
         {10, 20, 30, 0, 40, 50, 60, 128, 70, 80, 90, 255}},
        {"8-bit RGB whose tRNS colour is not applied",
         {.width = 2, .rows = {1, 2, 3, 4, 5, 6}, .transparent = png_color_16{0, 1, 2, 3, 0}},
         {1, 2, 3, 255, 4, 5, 6, 255}},
        {"8-bit RGBA as stored",
         {.width = 2, .colorType = PNG_COLOR_TYPE_RGBA, .rows = {1, 2, 3, 4, 5, 6, 7, 0}},
         {1, 2, 3, 4, 5, 6, 7, 0}},
        {"1-bit grey widened",
         {.width = 3, .colorType = PNG_COLOR_TYPE_GRAY, .bitDepth = 1, .rows = {0xA0}},
         {255, 255, 255, 255, 0, 0, 0, 255, 255, 255, 255, 255}},
        {"2-bit grey widened",
         {.width = 4, .colorType = PNG_COLOR_TYPE_GRAY, .bitDepth = 2, .rows = {0x1B}},
         {0, 0, 0, 255, 85, 85, 85, 255, 170, 170, 170, 255, 255, 255, 255, 255}},
        {"8-bit grey whose tRNS is not applied",
         {.width = 2,
          .colorType = PNG_COLOR_TYPE_GRAY,
          .rows = {7, 9},
          .transparent = png_color_16{0, 0, 0, 0, 7}},
         {7, 7, 7, 255, 9, 9, 9, 255}},
        {"grey with alpha",
         {.colorType = PNG_COLOR_TYPE_GRAY_ALPHA, .rows = {100, 50}},
         {100, 100, 100, 50}},
        {"16-bit RGB keeps the high bytes",
         {.bitDepth = 16, .rows = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC}},
         {0x12, 0x56, 0x9A, 255}},
        {"16-bit RGBA keeps the high bytes",
         {.colorType = PNG_COLOR_TYPE_RGBA, .bitDepth = 16, .rows = {1, 2, 3, 4, 5, 6, 7, 8}},
         {1, 3, 5, 7}},
        {"16-bit grey with alpha",
         {.colorType = PNG_COLOR_TYPE_GRAY_ALPHA, .bitDepth = 16, .rows = {0xAB, 0xCD, 0x01, 0x02}},
         {0xAB, 0xAB, 0xAB, 0x01}},
    };
    TempDir dir;
    const std::string path = dir.File("picture.png");
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Reuses one path; opening it with "wb" empties it, so nothing of the previous case
        // remains.
        WritePngFixture(path, c.fixture);
        const LoadResult load = LoadFile(path);
        ASSERT_EQ(load.result, kImageOk) << load.output;
        EXPECT_EQ(load.output, "");
        EXPECT_EQ(load.width, c.fixture.width);
        EXPECT_EQ(load.height, c.fixture.height);
        EXPECT_EQ(load.Block(), c.rgba);
        // The corner holds the first pixel's colour as blue, green, red, the reverse of the block:
        // 10, 20, 30 there is 30, 20, 10 here. Alpha plays no part, so a fully transparent first
        // pixel still gives its colour.
        EXPECT_EQ(Bytes(load.corner, load.corner + 3), (Bytes{c.rgba[2], c.rgba[1], c.rgba[0]}));
    }
}

TEST(PngReader, InterlacedPictureEqualsTheSameStoredPlain) {
    // 9 x 9 touches every Adam7 pass, including passes of partial width.
    const int side = 9;
    // No channel wraps within 81 pixels (the largest i * 3 is 240), so no two pixels are equal and
    // one put in the wrong place shows.
    Bytes rgb;
    for (int i = 0; i < side * side; ++i) {
        rgb.insert(rgb.end(), {static_cast<uint8_t>(i), static_cast<uint8_t>(i * 3),
                               static_cast<uint8_t>(255 - i)});
    }
    TempDir dir;
    std::vector<Bytes> blocks;
    for (const bool interlaced : {false, true}) {
        const std::string path = dir.File(interlaced ? "adam7.png" : "plain.png");
        WritePngFixture(path,
                        {.width = side, .height = side, .rows = rgb, .interlaced = interlaced});
        const LoadResult load = LoadFile(path);
        ASSERT_EQ(load.result, kImageOk);
        EXPECT_EQ(load.output, "");
        blocks.push_back(load.Block());
    }
    EXPECT_EQ(blocks[0], blocks[1]);
    // Pixel 40 is the centre, row 4 and column 4, where red is i itself. A fixed value catches a
    // mistake that both layouts would share.
    EXPECT_EQ(blocks[0][4 * 40], 40);
    EXPECT_EQ(blocks[0][4 * 40 + 3], 255);
}

TEST(PngReader, RefusesWhatTheLibraryCannotRead) {
    TempDir dir;
    const std::string path = dir.File("picture.png");
    Bytes block = PatternRgba(32, 32, true);
    std::string ignored;
    // Starts from a file the writer itself produced, so the truncated case differs from a complete
    // file by its missing half alone.
    ASSERT_EQ(SaveFile(32, 32, block.data(), path, &ignored), kImageOk);
    const Bytes whole = ReadFileBytes(path);

    struct Case {
        const char* name;
        Bytes file;
    };
    const Case cases[] = {
        {"a JPEG named png",
         {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0}},
        {"an empty file", {}},
        {"cut inside the image data",
         Bytes(whole.begin(), whole.begin() + static_cast<long>(whole.size() / 2))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFileBytes(path, c.file);
        const LoadResult load = LoadFile(path);
        EXPECT_EQ(load.result, kImageBadData);
        EXPECT_EQ(load.output, "Libpng error is occured.\n");
        EXPECT_EQ(load.pixels, nullptr);
    }
    // A file that cannot be opened has its own code, apart from the bad data of files that open
    // but do not decode.
    EXPECT_EQ(LoadFile(dir.File("missing.png")).result, kImageCannotOpen);
}

// The chunk types of a PNG file, in order.
std::vector<std::string> ChunkTypes(const Bytes& file) {
    std::vector<std::string> types;
    // Starts past the 8-byte signature and goes on while a length and a type, 4 bytes each, still
    // fit. CRCs are not checked.
    for (size_t at = 8; at + 8 <= file.size();) {
        // The length is big-endian and counts the data alone. The top byte is widened before its
        // shift, since moving it 24 places could overflow an int.
        const size_t length = static_cast<size_t>(file[at]) << 24 | file[at + 1] << 16 |
                              file[at + 2] << 8 | file[at + 3];
        types.emplace_back(file.begin() + static_cast<long>(at) + 4,
                           file.begin() + static_cast<long>(at) + 8);
        // 12 is the length, type and CRC around the data. IHDR has 13 data bytes, so the walk goes
        // from 8 to 33.
        at += 12 + length;
    }
    return types;
}

TEST(PngWriter, SavedPicturesLoadBackAndReadAsSavedElsewhere) {
    TempDir dir;
    struct Case {
        int width, height;
        bool varyAlpha;
        int colorType;  // RGB when no pixel is transparent, else RGBA
    };
    // PatternRgba's varied alpha starts at 255, so its single pixel is opaque.
    const Case cases[] = {
        {1, 1, true, 2}, {5, 3, true, 6}, {40, 17, true, 6}, {5, 3, false, 2}, {40, 17, false, 2}};
    for (const auto& [width, height, varyAlpha, colorType] : cases) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height) +
                     (varyAlpha ? " transparent" : " opaque"));
        const Bytes original = PatternRgba(width, height, varyAlpha);
        Bytes block = original;
        const std::string path = dir.File("round.png");
        std::string output;
        ASSERT_EQ(SaveFile(width, height, block.data(), path, &output), kImageOk);
        EXPECT_EQ(output, "");
        // An RGB picture's block holds its filtered rows afterwards.
        if (colorType == 6) {
            EXPECT_EQ(block, original);
        }
        const LoadResult load = LoadFile(path);
        ASSERT_EQ(load.result, kImageOk);
        EXPECT_EQ(load.Block(), original);
        EXPECT_EQ(FirstDifference(width, height, original.data(), DecodeWithReference("png", path)),
                  "");

        const Bytes file = ReadFileBytes(path);
        // The offsets below are fixed because IHDR comes first: 8 bytes of signature, 8 of length
        // and type, 4 of width and 4 of height put the bit depth at 24. Colour type, compression,
        // filter method and interlacing follow it. Checking the size first keeps the indexing
        // inside the file.
        ASSERT_GT(file.size(), 29u);
        EXPECT_EQ(file[24], 8);  // bit depth
        EXPECT_EQ(file[25], colorType);
        EXPECT_EQ(file[28], 0);  // no interlacing
        const std::vector<std::string> types = ChunkTypes(file);
        // Compared as a set, because the image data may be split over several IDAT chunks. A chunk
        // of any further type, such as gamma or text, fails the test.
        EXPECT_EQ(std::set<std::string>(types.begin(), types.end()),
                  (std::set<std::string>{"IHDR", "IDAT", "IEND"}));
    }
}

// A picture that compresses like a photograph: a gradient with noise, semi-transparent at the
// bottom (the kind the benchmark times).
Bytes NoisyGradient(int width, int height) {
    Bytes rgba;
    // A fixed seed gives the same picture on each run, and so repeatable sizes to compare. It must
    // not be 0, a state the shifts and XORs below would never leave.
    uint32_t state = 0x2545F491u;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            // The low four bits give -8 to 7. Red adds this and green subtracts it, and the clamps
            // keep values near 0 and 255 from wrapping round.
            const int noise = static_cast<int>(state & 15) - 8;
            rgba.push_back(static_cast<uint8_t>(std::clamp(x * 255 / width + noise, 0, 255)));
            rgba.push_back(static_cast<uint8_t>(std::clamp(y * 255 / height - noise, 0, 255)));
            rgba.push_back(static_cast<uint8_t>((x + y) & 0xFF));
            // At height 200 the bottom quarter fades from alpha 200 in row 150 to 4 in row 199. At
            // height 400 the product can exceed a byte and wraps: row 300 gets 400 - 256 = 144.
            rgba.push_back(static_cast<uint8_t>(y < height * 3 / 4 ? 255 : (height - y) * 4));
        }
    }
    return rgba;
}

// Every byte different from its neighbours: nothing for deflate to find.
Bytes Noise(int width, int height) {
    Bytes rgba(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    uint32_t state = 7;
    for (uint8_t& byte : rgba) {
        // A linear congruential step modulo 2^32. The low bits of such a state repeat after short
        // cycles, so the byte is taken from the top.
        state = state * 1103515245u + 12345u;
        byte = static_cast<uint8_t>(state >> 24);
    }
    return rgba;
}

// The same pixels with every alpha 255: the writer stores them as RGB.
Bytes Opaque(Bytes rgba) {
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    return rgba;
}

// The pixels ImageMagick decodes from a PNG file, as 8-bit R,G,B,A.
Bytes DecodeWithImageMagick(const std::string& path) {
    TempDir dir;
    const std::string raw = dir.File("pixels.rgba");
    // The RGBA: prefix makes convert write bare samples without a header, so the file can be
    // compared with a pixel block byte for byte.
    const CommandResult run = RunCommand("/usr/bin/convert " + ShellQuote(path) + " -depth 8 " +
                                         ShellQuote("RGBA:" + raw));
    // EXPECT and not ASSERT, because ASSERT returns without a value and this function has to
    // return Bytes.
    EXPECT_EQ(run.exitCode, 0) << run.output;
    return ReadFileBytes(raw);
}

// The writer filters the rows itself and compresses them with libdeflate. Its files must decode
// to the same pixels in libpng, Pillow and ImageMagick, and stay within 3 % of the size libpng
// and zlib write at their defaults (the writer's output before). Both of its levels are met:
// the large picture's filtered rows pass 256 KiB. A picture without a transparent pixel is
// stored as RGB and decodes to alpha 255 everywhere; one pixel of alpha 254 keeps RGBA.
TEST(PngWriter, FilesDecodeAlikeEverywhereAndKeepTheirSize) {
    struct Case {
        const char* name;
        int width, height;
        Bytes rgba;
    };
    // With one filter byte a row, 700 x 400 makes 400 * 2801 = 1,120,400 bytes as RGBA and 400 *
    // 2101 = 840,400 as RGB, both past 262,144 (256 KiB). 300 x 200 as RGBA stays below it at
    // 240,200.
    const Case cases[] = {
        {"photograph-like", 300, 200, NoisyGradient(300, 200)},
        {"large photograph-like", 700, 400, NoisyGradient(700, 400)},
        {"wide", 1500, 7, NoisyGradient(1500, 7)},
        {"narrow", 3, 400, NoisyGradient(3, 400)},
        {"flat", 256, 256, Bytes(256 * 256 * 4, 0x80)},
        {"pattern", 97, 61, PatternRgba(97, 61, true)},
        {"noise", 128, 128, Noise(128, 128)},
        {"one pixel", 1, 1, {1, 2, 3, 4}},
        {"opaque photograph-like", 700, 400, Opaque(NoisyGradient(700, 400))},
        {"opaque wide", 1500, 7, Opaque(NoisyGradient(1500, 7))},
        {"opaque narrow", 3, 400, Opaque(NoisyGradient(3, 400))},
        {"opaque noise", 128, 128, Opaque(Noise(128, 128))},
        {"opaque but one pixel", 300, 200,
         [] {
             Bytes rgba = Opaque(NoisyGradient(300, 200));
             // The last pixel's alpha, byte 239,999 of 240,000, so the search for a transparent
             // pixel has to run to the very end.
             rgba[4 * (199 * 300 + 299) + 3] = 254;
             return rgba;
         }()},
        {"opaque pixel", 1, 1, {1, 2, 3, 255}},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.File("ours.png");
        Bytes block = c.rgba;
        std::string output;
        ASSERT_EQ(SaveFile(c.width, c.height, block.data(), path, &output), kImageOk);
        EXPECT_EQ(output, "");
        // Forcing alpha to 255 changes nothing exactly when no pixel was transparent, so this
        // predicts whether the file is stored as RGB.
        const bool opaque = c.rgba == Opaque(c.rgba);
        if (!opaque) {
            EXPECT_EQ(block, c.rgba);  // an RGB picture's block holds its filtered rows
        }

        const LoadResult load = LoadFile(path);
        ASSERT_EQ(load.result, kImageOk);
        EXPECT_EQ(load.Block(), c.rgba);
        EXPECT_EQ(
            FirstDifference(c.width, c.height, c.rgba.data(), DecodeWithReference("png", path)),
            "");
        EXPECT_TRUE(DecodeWithImageMagick(path) == c.rgba);
        EXPECT_EQ(ReadFileBytes(path).at(25), opaque ? 2 : 6);  // colour type RGB or RGBA

        // Stays RGBA for opaque pictures too, so files stored as RGB are measured against one that
        // carries the alpha channel.
        PngFixture before;
        before.width = c.width;
        before.height = c.height;
        before.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
        before.rows = c.rgba;
        const std::string beforePath = dir.File("before.png");
        WritePngFixture(beforePath, before);
        // The limit is the larger of 3 % and 4 bytes. For 70 bytes these allow 72.1 and 74, so 73
        // passes; from 134 bytes up the percentage is the wider one.
        const double size = static_cast<double>(ReadFileBytes(path).size());
        const double sizeBefore = static_cast<double>(ReadFileBytes(beforePath).size());
        // A picture of a pixel or two gets a stream a few bytes longer (73 bytes against 70 for
        // one pixel): the two compressors end their shortest blocks differently.
        EXPECT_LE(size, std::max(sizeBefore * 1.03, sizeBefore + 4))
            << size << " bytes against " << sizeBefore;
    }
}

TEST(PngWriter, ReplacesAnExistingFile) {
    TempDir dir;
    const std::string path = dir.File("old.png");
    // The old content is no PNG, so the load below can succeed only if the save replaced it from
    // the first byte.
    WriteFileBytes(path, Bytes(5000, 0x55));
    Bytes block = PatternRgba(2, 2, false);
    std::string output;
    ASSERT_EQ(SaveFile(2, 2, block.data(), path, &output), kImageOk);
    // Generates the pattern afresh, because the opaque block holds filtered rows after the save.
    EXPECT_EQ(LoadFile(path).Block(), PatternRgba(2, 2, false));
}

TEST(PngWriter, RefusesWhatItCannotWrite) {
    TempDir dir;
    Bytes block = PatternRgba(2, 2, false);
    std::string output;
    // The folder is not created, so the open fails: no libpng message and no file left behind.
    const std::string missingFolder = dir.File("missing/out.png");
    EXPECT_EQ(SaveFile(2, 2, block.data(), missingFolder, &output), kImageCannotOpen);
    EXPECT_EQ(output, "");
    EXPECT_FALSE(FileExists(missingFolder));

    for (const auto& [width, height] : std::vector<std::pair<int, int>>{{0, 2}, {2, 0}, {-1, 2}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        // Zero and negative sizes must end with the same code and message as a file libpng cannot
        // read. The string is shared by the three saves, so matching a single line needs each save
        // to replace it.
        EXPECT_EQ(SaveFile(width, height, block.data(), dir.File("empty.png"), &output),
                  kImageBadData);
        EXPECT_EQ(output, "Libpng error is occured.\n");
    }
}

}  // namespace
