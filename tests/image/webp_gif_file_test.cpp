// The WebP and GIF readers: pictures made with Debian's tools (cwebp, gif2webp, ImageMagick)
// decode as Pillow decodes them; damaged files are refused with their code and message.
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "image/gif_file.h"
#include "image/webp_file.h"
#include "tests/image/picture_io.h"
#include "tests/image/pillow_reference.h"
#include "tests/support/test_support.h"

namespace {

// A PAM picture with varied colours (and alpha), the tools' common input.
std::string WritePam(const TempDir& dir, int width, int height, bool alpha) {
    const Bytes rgba = PatternRgba(width, height, alpha);
    const std::string header = "P7\nWIDTH " + std::to_string(width) + "\nHEIGHT " +
                               std::to_string(height) +
                               "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
    Bytes file(header.begin(), header.end());
    file.insert(file.end(), rgba.begin(), rgba.end());
    const std::string path = dir.File(alpha ? "source-alpha.pam" : "source.pam");
    WriteFileBytes(path, file);
    return path;
}

// Where the first frame's sub-blocks start in a GIF file: after the screen, its colour map,
// the extensions, the frame's descriptor, its colour map and its LZW code size.
size_t FirstFrameDataStart(const Bytes& gif) {
    auto colorMapBytes = [](uint8_t flags) {
        return (flags & 0x80) != 0 ? size_t{3} << ((flags & 7) + 1) : size_t{0};
    };
    size_t at = 13 + colorMapBytes(gif.at(10));
    while (gif.at(at) == 0x21) {  // an extension: its label, then sub-blocks
        at += 2;
        while (gif.at(at) != 0) at += size_t{gif.at(at)} + 1;
        ++at;
    }
    EXPECT_EQ(gif.at(at), 0x2C);
    return at + 10 + colorMapBytes(gif.at(at + 9)) + 1;
}

struct MadeCase {
    const char* name;
    std::string command;  // the output path follows
    PictureReader reader;
    const char* format;  // for the reference decoder
};

// Makes each case's file in `dir` (named `stem`, a number and the format) and reads it, quietly,
// with the pixels the reference decoder gives; with `checkCorner`, the corner colour is pixel 0's.
void ExpectMadeCasesDecodeAsReference(const TempDir& dir, std::span<const MadeCase> cases,
                                      const std::string& stem, bool checkCorner) {
    int index = 0;
    for (const MadeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.File(stem + std::to_string(index++) + "." + c.format);
        const CommandResult made = RunCommand(c.command + ShellQuote(path));
        ASSERT_EQ(made.exitCode, 0) << made.output;
        const LoadResult load = LoadPicture(c.reader, path);
        ASSERT_EQ(load.result, kImageOk) << load.output;
        EXPECT_EQ(load.output, "");
        EXPECT_EQ(FirstDifference(load.width, load.height, load.pixels.get(),
                                  DecodeWithReference(c.format, path)),
                  "");
        if (checkCorner) {
            EXPECT_EQ(Bytes(load.corner, load.corner + 3),
                      (Bytes{load.pixels[2], load.pixels[1], load.pixels[0]}));
        }
    }
}

TEST(WebpGifReaders, DecodeWhatDebiansToolsMakeAsPillowDoes) {
    TempDir dir;
    const std::string opaque = ShellQuote(WritePam(dir, 29, 17, false));
    const std::string alpha = ShellQuote(WritePam(dir, 29, 17, true));
    const std::string png = ShellQuote(dir.File("alpha.png"));
    ASSERT_EQ(RunCommand("/usr/bin/convert " + alpha + " " + png).exitCode, 0);
    const std::string gif = ShellQuote(dir.File("source.gif"));
    ASSERT_EQ(RunCommand("/usr/bin/convert " + opaque + " " + gif).exitCode, 0);
    const MadeCase cases[] = {
        {"lossy WebP with alpha", "/usr/bin/cwebp -quiet -q 80 " + png + " -o ", LoadWebp, "webp"},
        {"lossy WebP without alpha", "/usr/bin/cwebp -quiet -noalpha " + png + " -o ", LoadWebp,
         "webp"},
        {"lossless WebP with alpha", "/usr/bin/cwebp -quiet -lossless " + png + " -o ", LoadWebp,
         "webp"},
        {"WebP from a GIF", "/usr/bin/gif2webp -quiet " + gif + " -o ", LoadWebp, "webp"},
        {"GIF", "/usr/bin/convert " + opaque + " gif:", LoadGif, "gif"},
        {"GIF with a transparent colour",
         "/usr/bin/convert " + alpha + " -channel A -threshold 50% +channel gif:", LoadGif, "gif"},
        {"interlaced GIF", "/usr/bin/convert " + opaque + " -interlace GIF gif:", LoadGif, "gif"},
        {"GIF with two frames: the first",
         "/usr/bin/convert " + opaque + " -delay 10 '(' " + opaque + " -negate ')' gif:", LoadGif,
         "gif"},
    };
    ExpectMadeCasesDecodeAsReference(dir, cases, "made", true);
}

// An animated WebP gives its first frame on the canvas, as Pillow (through libwebp's animation
// decoder) shows it: made by img2webp (the first frame fills the canvas) and by webpmux (a
// smaller first frame at an offset, the canvas around it transparent, a later frame covering
// everything).
TEST(WebpGifReaders, AnAnimatedWebpGivesItsFirstFrameAsPillowDoes) {
    TempDir dir;
    const std::string alpha = WritePam(dir, 29, 17, true);
    const std::string opaque = WritePam(dir, 29, 17, false);
    const std::string first = ShellQuote(dir.File("first.png"));
    const std::string second = ShellQuote(dir.File("second.png"));
    const std::string large = ShellQuote(dir.File("large.webp"));
    const std::string small = ShellQuote(dir.File("small.webp"));
    const CommandResult sources = RunCommand(
        "/usr/bin/convert " + ShellQuote(alpha) + " " + first + " && /usr/bin/convert " +
        ShellQuote(opaque) + " -negate " + second + " && /usr/bin/cwebp -quiet -lossless " + first +
        " -o " + small + " && /usr/bin/convert " + ShellQuote(opaque) +
        " -resize 45x31! png:- | /usr/bin/cwebp -quiet -q 90 -o " + large + " -- -");
    ASSERT_EQ(sources.exitCode, 0) << sources.output;
    const MadeCase cases[] = {
        {"img2webp, lossless", "/usr/bin/img2webp -loop 0 " + first + " " + second + " -o ",
         LoadWebp, "webp"},
        {"img2webp, lossy", "/usr/bin/img2webp -lossy -q 90 " + first + " " + second + " -o ",
         LoadWebp, "webp"},
        {"webpmux, first frame at an offset",
         "/usr/bin/webpmux -frame " + small + " +100+10+6+0-b -frame " + large +
             " +100+0+0+1+b -bgcolor 255,255,0,0 -o ",
         LoadWebp, "webp"},
    };
    ExpectMadeCasesDecodeAsReference(dir, cases, "animated", false);
    // The frame at an offset: the canvas's size, transparent black above and left of it.
    const LoadResult placed = LoadPicture(LoadWebp, dir.File("animated2.webp"));
    ASSERT_EQ(placed.result, kImageOk);
    EXPECT_EQ(placed.width, 45);
    EXPECT_EQ(placed.height, 31);
    EXPECT_EQ(Bytes(placed.pixels.get(), placed.pixels.get() + 4), (Bytes{0, 0, 0, 0}));
}

TEST(WebpGifReaders, RefuseDamagedAndUnsupportedFiles) {
    TempDir dir;
    const std::string source = ShellQuote(WritePam(dir, 16, 16, false));
    const std::string png = ShellQuote(dir.File("source.png"));
    const std::string webp = dir.File("whole.webp");
    const std::string gif = dir.File("whole.gif");
    const std::string frames = dir.File("frames.gif");
    const std::string animated = dir.File("animated.webp");
    const CommandResult made =
        RunCommand("/usr/bin/convert " + source + " " + png + " && /usr/bin/cwebp -quiet " + png +
                   " -o " + ShellQuote(webp) + " && /usr/bin/convert " + source + " " +
                   ShellQuote(gif) + " && /usr/bin/convert " + source + " -delay 10 '(' " + source +
                   " -negate ')' " + ShellQuote(frames) + " && /usr/bin/gif2webp -quiet " +
                   ShellQuote(frames) + " -o " + ShellQuote(animated));
    ASSERT_EQ(made.exitCode, 0) << made.output;
    const Bytes wholeWebp = ReadFileBytes(webp);
    const Bytes wholeGif = ReadFileBytes(gif);
    Bytes corruptWebp = wholeWebp;
    for (size_t i = 30; i < corruptWebp.size(); ++i) corruptWebp[i] ^= 0x5A;
    Bytes hugeGif = wholeGif;
    hugeGif[6] = 0xFF;  // a logical screen 65535 pixels wide
    hugeGif[7] = 0xFF;
    struct Case {
        const char* name;
        PictureReader reader;
        Bytes file;
        int result;
        const char* message;
    };
    const Case cases[] = {
        {"WebP cut short", LoadWebp, Bytes(wholeWebp.begin(), wholeWebp.end() - 10), kImageBadData,
         "File [%s] data is broken.\n"},
        {"WebP with damaged data", LoadWebp, corruptWebp, kImageBadData,
         "File [%s] data is broken.\n"},
        {"not a WebP file", LoadWebp, wholeGif, kImageBadData, "File [%s] is not WebP.\n"},
        {"animated WebP with damaged frames", LoadWebp,
         [&] {
             Bytes damaged = ReadFileBytes(animated);
             for (size_t i = 60; i < damaged.size(); ++i) damaged[i] ^= 0x5A;
             return damaged;
         }(),
         kImageBadData, "File [%s] data is broken.\n"},
        {"animated WebP cut short", LoadWebp,
         [&] {
             Bytes cut = ReadFileBytes(animated);
             cut.resize(cut.size() - 10);
             return cut;
         }(),
         kImageBadData, "File [%s] data is broken.\n"},
        {"GIF cut short", LoadGif, Bytes(wholeGif.begin(), wholeGif.begin() + 40), kImageBadData,
         "File [%s] data is broken.\n"},
        {"not a GIF file", LoadGif, wholeWebp, kImageBadData, "File [%s] is not GIF.\n"},
        {"GIF screen wider than 16383", LoadGif, hugeGif, kImageTooLarge,
         "File [%s] is too large: 65535 x 16 pixels; the limit is 16383 pixels a side.\n"},
    };
    const std::string path = dir.File("picture");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFileBytes(path, c.file);
        const LoadResult load = LoadPicture(c.reader, path);
        EXPECT_EQ(load.result, c.result);
        EXPECT_EQ(load.pixels, nullptr);
        std::string message = c.message;
        message.replace(message.find("%s"), 2, path);
        EXPECT_EQ(load.output, message);
    }
    EXPECT_EQ(LoadPicture(LoadWebp, dir.File("missing.webp")).result, kImageCannotOpen);
    EXPECT_EQ(LoadPicture(LoadGif, dir.File("missing.gif")).result, kImageCannotOpen);
}

// Old GIFs often end inside the first frame's last data sub-block, or without the sub-block that
// ends the frame or the trailer. When every pixel is there, the picture loads as Pillow shows the
// whole file; when pixels are missing, it is refused.
TEST(WebpGifReaders, AGifWhoseTailIsCutOrDamagedLoadsWhenItsPixelsAreThere) {
    TempDir dir;
    const std::string source = ShellQuote(WritePam(dir, 29, 17, false));
    const std::string gif = dir.File("whole.gif");
    ASSERT_EQ(RunCommand("/usr/bin/convert " + source + " " + ShellQuote(gif)).exitCode, 0);
    const Bytes whole = ReadFileBytes(gif);
    // One frame, its last sub-block, the terminating empty sub-block and the trailer. The
    // colours need 8 bits, so every code is 9 bits or more: the last data byte holds only the
    // end code's bits, never a pixel's.
    ASSERT_GE(whole.size(), 3u);
    ASSERT_EQ(whole[whole.size() - 2], 0x00);
    ASSERT_EQ(whole.back(), 0x3B);
    ASSERT_EQ(whole[10] & 0x87, 0x87);  // a global colour map of 256 entries
    auto cut = [&](size_t dropped) { return Bytes(whole.begin(), whole.end() - dropped); };
    Bytes damagedEnd = cut(1);
    damagedEnd.back() = 0xC8;  // the end of the data read as a sub-block of 200 bytes
    const struct {
        const char* name;
        Bytes file;
    } complete[] = {
        {"without the trailer", cut(1)},
        {"without the terminating sub-block", cut(2)},
        {"last sub-block cut short", cut(3)},
        {"a damaged terminating sub-block", damagedEnd},
    };
    // Pillow and ImageMagick stop short of the last codes of a sub-block cut short, so the
    // reference is Pillow's picture of the whole file.
    const ReferencePicture reference = DecodeWithReference("gif", gif);
    const std::string path = dir.File("cut.gif");
    for (const auto& c : complete) {
        SCOPED_TRACE(c.name);
        WriteFileBytes(path, c.file);
        const LoadResult load = LoadPicture(LoadGif, path);
        ASSERT_EQ(load.result, kImageOk) << load.output;
        EXPECT_EQ(load.output, "");
        EXPECT_EQ(FirstDifference(load.width, load.height, load.pixels.get(), reference), "");
    }

    // The frame's data cut to half, or to its first sub-block's length: pixels are missing.
    const size_t data = FirstFrameDataStart(whole);
    ASSERT_LT(data, whole.size() - 2);
    const size_t dataBytes = whole.size() - 2 - data;
    const Bytes missing[] = {cut(2 + dataBytes / 2), cut(whole.size() - data - 1)};
    for (const Bytes& file : missing) {
        WriteFileBytes(path, file);
        const LoadResult load = LoadPicture(LoadGif, path);
        EXPECT_EQ(load.result, kImageBadData);
        EXPECT_EQ(load.pixels, nullptr);
        EXPECT_EQ(load.output, "File [" + path + "] data is broken.\n");
    }
}

}  // namespace
