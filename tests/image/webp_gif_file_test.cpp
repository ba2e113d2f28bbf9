// The WebP and GIF readers: pictures made with Debian's tools (cwebp, gif2webp, ImageMagick)
// decode as Pillow decodes them; damaged files are refused with their code and message.
#include <gtest/gtest.h>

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

struct MadeCase {
    const char* name;
    std::string command;  // the output path follows
    PictureReader reader;
    const char* format;  // for the reference decoder
};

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
    int index = 0;
    for (const MadeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.File("made" + std::to_string(index++) + "." + c.format);
        const CommandResult made = RunCommand(c.command + ShellQuote(path));
        ASSERT_EQ(made.exitCode, 0) << made.output;
        const LoadResult load = LoadPicture(c.reader, path);
        ASSERT_EQ(load.result, kImageOk) << load.output;
        EXPECT_EQ(load.output, "");
        EXPECT_EQ(FirstDifference(load.width, load.height, load.pixels.get(),
                                  DecodeWithReference(c.format, path)),
                  "");
        EXPECT_EQ(Bytes(load.corner, load.corner + 3),
                  (Bytes{load.pixels[2], load.pixels[1], load.pixels[0]}));
    }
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
        {"animated WebP", LoadWebp, ReadFileBytes(animated), kImageNotSupported,
         "File [%s] is not supported. Please use a still WebP picture.\n"},
        {"GIF cut short", LoadGif, Bytes(wholeGif.begin(), wholeGif.begin() + 40), kImageBadData,
         "File [%s] data is broken.\n"},
        {"not a GIF file", LoadGif, wholeWebp, kImageBadData, "File [%s] is not GIF.\n"},
        {"GIF screen wider than 16383", LoadGif, hugeGif, kImageNotSupported,
         "File [%s] is not supported. Please use a GIF picture of 16383 pixels a side or less.\n"},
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

}  // namespace
