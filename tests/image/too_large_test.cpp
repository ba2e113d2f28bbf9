// Pictures larger than their reader's limit: every reader refuses them with kImageTooLarge and
// one line naming the size the file declares and the limit, and keeps both for the front end.
// The fixtures are small pictures made by ImageMagick or the writers, their declared sizes
// edited.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <string>

#include "base/diagnostics.h"
#include "image/bmp_file.h"
#include "image/gif_file.h"
#include "image/jpeg_file.h"
#include "image/png_file.h"
#include "image/webp_file.h"
#include "tests/image/picture_io.h"
#include "tests/support/test_support.h"

namespace {

void PutBe16(Bytes* bytes, size_t at, uint32_t value) {
    (*bytes)[at] = static_cast<uint8_t>(value >> 8);
    (*bytes)[at + 1] = static_cast<uint8_t>(value);
}

void PutLe16(Bytes* bytes, size_t at, uint32_t value) {
    (*bytes)[at] = static_cast<uint8_t>(value);
    (*bytes)[at + 1] = static_cast<uint8_t>(value >> 8);
}

// The JPEG's frame header gets another size.
Bytes WithJpegSize(Bytes jpeg, uint32_t width, uint32_t height) {
    for (size_t at = 2; at + 9 < jpeg.size() && jpeg[at] == 0xFF;) {
        const uint8_t marker = jpeg[at + 1];
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 &&
            marker != 0xCC) {
            PutBe16(&jpeg, at + 5, height);
            PutBe16(&jpeg, at + 7, width);
            return jpeg;
        }
        at += 2 + (size_t{jpeg[at + 2]} << 8 | jpeg[at + 3]);
    }
    ADD_FAILURE() << "no frame header";
    return jpeg;
}

// The PNG's header chunk gets another width, and the checksum that goes with it.
Bytes WithPngWidth(Bytes png, uint32_t width) {
    for (int i = 0; i < 4; ++i) png[16 + i] = static_cast<uint8_t>(width >> (24 - 8 * i));
    const uLong crc = crc32(0L, png.data() + 12, 17);
    for (int i = 0; i < 4; ++i) png[29 + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
    return png;
}

// Where a GIF's first image descriptor starts: after the screen, its colour map and the
// extensions.
size_t GifDescriptorAt(const Bytes& gif) {
    size_t at = 13 + ((gif.at(10) & 0x80) != 0 ? size_t{3} << ((gif.at(10) & 7) + 1) : 0);
    while (gif.at(at) == 0x21) {
        at += 2;
        while (gif.at(at) != 0) at += size_t{gif.at(at)} + 1;
        ++at;
    }
    EXPECT_EQ(gif.at(at), 0x2C);
    return at;
}

// The file a command makes at the path it is given last (after "gif:", "-o " and the like).
Bytes MadeFile(const TempDir& dir, const std::string& name, const std::string& command) {
    const std::string path = dir.File(name);
    const CommandResult made = RunCommand(command + ShellQuote(path));
    EXPECT_EQ(made.exitCode, 0) << made.output;
    return ReadFileBytes(path);
}

struct TooLargeCase {
    const char* name;
    PictureReader reader;
    Bytes file;
    OversizedPicture expected;
};

}  // namespace

TEST(TooLarge, EveryReaderRefusesAPictureOverItsLimitNamingTheSizeAndTheLimit) {
    TempDir dir;
    const std::string pam = dir.File("source.pam");
    {
        const Bytes rgba = PatternRgba(32, 16, false);
        const std::string header =
            "P7\nWIDTH 32\nHEIGHT 16\nDEPTH 4\nMAXVAL 255\n"
            "TUPLTYPE RGB_ALPHA\nENDHDR\n";
        Bytes file(header.begin(), header.end());
        file.insert(file.end(), rgba.begin(), rgba.end());
        WriteFileBytes(pam, file);
    }
    const std::string source = ShellQuote(pam);
    const Bytes baseline = MadeFile(dir, "baseline.jpg", "/usr/bin/convert " + source + " jpg:");
    // A progressive picture's coefficients take two bytes a sample while its scans are buffered,
    // and the decoder keeps 960 MB for them. 4:2:0: 1.5 samples, 3 bytes a pixel, room for 320
    // megapixels, beyond the reader's limit of 256.
    const Bytes progressive =
        MadeFile(dir, "progressive.jpg",
                 "/usr/bin/convert " + source + " -interlace JPEG -sampling-factor 2x2 jpg:");
    // 4:4:4: three samples, 6 bytes a pixel, room for 160 megapixels.
    const Bytes progressiveFull =
        MadeFile(dir, "progressive-full.jpg",
                 "/usr/bin/convert " + source + " -interlace JPEG -sampling-factor 1x1 jpg:");
    const Bytes gif = MadeFile(dir, "picture.gif", "/usr/bin/convert " + source + " gif:");
    const std::string frame = ShellQuote(dir.File("frame.png"));
    const std::string negated = ShellQuote(dir.File("negated.png"));
    const Bytes animated = MadeFile(dir, "animated.webp",
                                    "/usr/bin/convert " + source + " " + frame +
                                        " && /usr/bin/convert " + source + " -negate " + negated +
                                        " && /usr/bin/img2webp " + frame + " " + negated + " -o ");
    Bytes wideScreen = gif;
    PutLe16(&wideScreen, 6, 65535);
    Bytes wideFrame = gif;
    PutLe16(&wideFrame, GifDescriptorAt(gif) + 5, 16384);
    Bytes wideCanvas = animated;
    ASSERT_EQ(AsString(Bytes(animated.begin() + 12, animated.begin() + 16)), "VP8X");
    wideCanvas[24] = 0x1F;  // the canvas's width less one, 19999, in three bytes
    wideCanvas[25] = 0x4E;
    wideCanvas[26] = 0x00;
    Bytes png;
    {
        Bytes rgba = PatternRgba(3, 2, true);
        const std::string path = dir.File("picture.png");
        std::string output;
        ASSERT_EQ(SavePicture(SavePng, 3, 2, rgba.data(), path, &output), kImageOk);
        png = ReadFileBytes(path);
    }
    Bytes bmp;
    {
        Bytes rgba = PatternRgba(3, 2, true);
        const std::string path = dir.File("picture.bmp");
        std::string output;
        ASSERT_EQ(SavePicture(SaveBmp, 3, 2, rgba.data(), path, &output), kImageOk);
        bmp = ReadFileBytes(path);
        bmp[18] = 0x02;  // width 10242
        bmp[19] = 0x28;
    }

    const TooLargeCase cases[] = {
        {"JPEG wider than the library decodes",
         LoadJpeg,
         WithJpegSize(baseline, 65535, 16),
         {65535, 16, 65500, false}},
        {"JPEG of 749 megapixels",
         LoadJpeg,
         WithJpegSize(progressive, 30000, 24960),
         {30000, 24960, 268435456, true}},
        {"JPEG declaring 4.1 gigapixels",
         LoadJpeg,
         WithJpegSize(baseline, 65496, 62211),
         {65496, 62211, 268435456, true}},
        {"progressive 4:4:4 JPEG whose coefficients do not fit",
         LoadJpeg,
         WithJpegSize(progressiveFull, 16384, 12288),
         {16384, 12288, 167772160, true}},
        {"GIF screen wider than 16383", LoadGif, wideScreen, {65535, 16, 16383, false}},
        {"GIF frame wider than 16383", LoadGif, wideFrame, {16384, 16, 16383, false}},
        {"animated WebP canvas wider than 16383", LoadWebp, wideCanvas, {20000, 16, 16383, false}},
        {"BMP wider than 10241", LoadBmp, bmp, {10242, 2, 10241, false}},
        {"PNG wider than a million", LoadPng, WithPngWidth(png, 1000001), {1000001, 2, 1000000}},
    };
    const std::string path = dir.File("picture");
    for (const TooLargeCase& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFileBytes(path, c.file);
        const LoadResult load = LoadPicture(c.reader, path);
        const std::string& libraryLines = load.errorOutput;
        EXPECT_EQ(load.result, kImageTooLarge);
        EXPECT_EQ(load.pixels, nullptr);
        const std::string size = std::to_string(c.expected.width) + " x " +
                                 std::to_string(c.expected.height) + " pixels; the limit is " +
                                 std::to_string(c.expected.limit) +
                                 (c.expected.limitOnPixels ? " pixels in all" : " pixels a side");
        EXPECT_EQ(load.output, "File [" + path + "] is too large: " + size + ".\n");
        EXPECT_EQ(DescribeOversizedPicture(load.oversized), size);
        // libjpeg's own line for the error is left out: the reader's line says more.
        if (c.reader == LoadJpeg) {
            EXPECT_EQ(libraryLines, "");
        }
    }
}

// Up to the limit the sides are accepted: a GIF screen and an animated WebP canvas of 16383
// pixels get no "too large", whatever else they meet.
TEST(TooLarge, SidesAtTheLimitAreNotTooLarge) {
    TempDir dir;
    const std::string gifPath = dir.File("picture.gif");
    ASSERT_EQ(RunCommand("/usr/bin/convert -size 4x4 xc:red " + ShellQuote(gifPath)).exitCode, 0);
    Bytes gif = ReadFileBytes(gifPath);
    PutLe16(&gif, 6, 16383);
    WriteFileBytes(gifPath, gif);
    const LoadResult load = LoadPicture(LoadGif, gifPath);
    EXPECT_EQ(load.result, kImageOk) << load.output;
    EXPECT_EQ(load.width, 16383);
    EXPECT_EQ(load.oversized.limit, 0u);
}
