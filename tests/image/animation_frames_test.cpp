// The frame reader: every frame of animations made with ImageMagick, gif2webp and img2webp
// composites as Pillow's frame sequence (and, for GIF, ImageMagick's -coalesce) gives it, with
// the delays and the plays the file declares; the budget refuses before it allocates.
#include "image/animation_frames.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image/gif_file.h"
#include "tests/image/animation_reference.h"
#include "tests/image/picture_io.h"
#include "tests/support/test_support.h"

namespace {

struct GifCase {
    const char* name;
    std::string convertArguments;  // ImageMagick's arguments before the output
    // False where Pillow 9.4 departs from the browsers' rules: for GIF, it fills an opaque
    // canvas and its disposal to background with the background colour and leaves a frame with
    // a transparent colour undisposed; for WebP, it drops the alpha of an animation whose
    // header says it has none, so what a disposal clears shows black.
    bool pillowGifPixels;
    bool pillowWebpPixels;
};

std::vector<GifCase> GifCases() {
    std::string many;
    for (int i = 0; i < 40; ++i) {
        many += "'(' -size 9x7 xc:'rgb(" + std::to_string(i * 6) + "," +
                std::to_string(250 - i * 6) + ",90)' -fill black -draw 'point " +
                std::to_string(i % 9) + "," + std::to_string(i % 7) + "' ')' ";
    }
    return {
        {"no disposal, transparent, smaller frames",
         "-dispose None -delay 20 " + kFirstFrame + "-delay 7 " + kSecondFrame + "-delay 30 " +
             kThirdFrame,
         true, true},
        // Pillow 9.4 leaves the disposed frame in place when the frame has a transparent colour.
        {"disposal to background, transparent",
         "-dispose Background -delay 20 " + kFirstFrame + kSecondFrame + kThirdFrame, false, true},
        {"disposal to previous, transparent",
         "-dispose None -delay 20 " + kFirstFrame + "-dispose Previous " + kSecondFrame +
             "-dispose None " + kThirdFrame,
         true, true},
        {"no disposal, opaque",
         "-dispose None -delay 10 " + kOpaqueFirstFrame + kSecondFrame + kThirdFrame, true, true},
        {"disposal to background, opaque",
         "-dispose Background -delay 10 " + kOpaqueFirstFrame + kSecondFrame + kThirdFrame, false,
         false},
        {"zero and one hundredth delays, loop 3",
         "-loop 3 -delay 0 " + kOpaqueFirstFrame + "-delay 1 " + kSecondFrame + "-delay 2 " +
             kThirdFrame,
         true, true},
        {"one frame", "-size 6x5 xc:teal -fill none -draw 'point 1,1' ", true, true},
        {"many frames, endless", "-loop 0 -delay 4 " + many, true, true},
        {"interlaced", "-interlace GIF -delay 10 " + kOpaqueFirstFrame + kSecondFrame, true, true},
    };
}

TEST(AnimationFrames, GifFramesCompositeAsPillowAndImageMagickDo) {
    TempDir dir;
    int index = 0;
    for (const GifCase& c : GifCases()) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.File("made" + std::to_string(index++) + ".gif");
        const CommandResult made =
            RunCommand("/usr/bin/convert " + c.convertArguments + ShellQuote(path) + " 2>&1");
        ASSERT_EQ(made.exitCode, 0) << made.output;
        const AnimationFrames read = ReadGifFrames(path.c_str());
        ExpectFramesAsReference(read, DecodeAnimationWithReference("magick", path), true);
        ExpectFramesAsReference(read, DecodeAnimationWithReference("pillow", path), true,
                                c.pillowGifPixels);
    }
}

// gif2webp keeps every GIF frame's pixels (lossless), so the WebP reader gives the GIF reader's
// frames; img2webp makes lossy and mixed animations, with a zero delay.
TEST(AnimationFrames, WebpFramesCompositeAsPillowDoes) {
    TempDir dir;
    int index = 0;
    for (const GifCase& c : GifCases()) {
        SCOPED_TRACE(c.name);
        const std::string gif = dir.File("made" + std::to_string(index) + ".gif");
        const std::string webp = dir.File("made" + std::to_string(index++) + ".webp");
        ASSERT_EQ(MakeGifAndWebp(c.convertArguments, gif, webp), "");
        const AnimationFrames read = ReadWebpFrames(webp.c_str());
        ExpectFramesAsReference(read, DecodeAnimationWithReference("pillow", webp), false,
                                c.pillowWebpPixels);
        const AnimationFrames fromGif = ReadGifFrames(gif.c_str());
        ASSERT_EQ(fromGif.frameCount, read.frameCount);
        EXPECT_EQ(fromGif.delaysMs, read.delaysMs);
        for (int i = 0; i < read.frameCount; ++i) {
            const uint8_t* frame = FramePixels(fromGif, i);
            EXPECT_EQ(FirstVisibleDifference(
                          read.width, read.height, FramePixels(read, i),
                          Bytes(frame, frame + size_t(read.width) * size_t(read.height) * 4)),
                      "")
                << "frame " << i << " against the GIF";
        }
    }

    const std::string a = dir.File("a.png"), b = dir.File("b.png"), c = dir.File("c.png");
    const CommandResult sources = RunCommand(
        "/usr/bin/convert -size 16x10 gradient:red-blue " + ShellQuote(a) +
        " && /usr/bin/convert -size 16x10 xc:'rgba(0,200,0,0.5)' -fill white -draw 'circle 8,5 "
        "8,2' " +
        ShellQuote(b) +
        " && /usr/bin/convert -size 16x10 xc:none -fill black -draw 'rectangle "
        "2,2,6,6' " +
        ShellQuote(c) + " 2>&1");
    ASSERT_EQ(sources.exitCode, 0) << sources.output;
    const std::string made[] = {
        "-loop 2 -lossless -d 5 " + ShellQuote(a) + " -d 40 " + ShellQuote(b) + " -d 10 " +
            ShellQuote(c),
        "-lossy -q 70 -d 50 " + ShellQuote(a) + " " + ShellQuote(b) + " " + ShellQuote(c),
        "-mixed -d 30 " + ShellQuote(c) + " " + ShellQuote(b) + " " + ShellQuote(a),
    };
    for (const std::string& arguments : made) {
        SCOPED_TRACE(arguments);
        const std::string webp = dir.File("img" + std::to_string(index++) + ".webp");
        const CommandResult run =
            RunCommand("/usr/bin/img2webp " + arguments + " -o " + ShellQuote(webp) + " 2>&1");
        ASSERT_EQ(run.exitCode, 0) << run.output;
        ExpectFramesAsReference(ReadWebpFrames(webp.c_str()),
                                DecodeAnimationWithReference("pillow", webp), false);
    }
}

// A still picture of either format is one frame that plays once.
TEST(AnimationFrames, AStillPictureIsOneFrame) {
    TempDir dir;
    const std::string gif = dir.File("still.gif"), webp = dir.File("still.webp");
    ASSERT_EQ(RunCommand("/usr/bin/convert -size 7x3 xc:orange " + ShellQuote(gif) +
                         " && /usr/bin/convert -size 7x3 xc:orange -define webp:lossless=true " +
                         ShellQuote(webp))
                  .exitCode,
              0);
    for (const AnimationFrames& read : {ReadGifFrames(gif.c_str()), ReadWebpFrames(webp.c_str())}) {
        ASSERT_EQ(read.code, kImageOk);
        EXPECT_EQ(read.frameCount, 1);
        EXPECT_EQ(read.plays, 1);
        EXPECT_EQ(read.delaysMs, std::vector<int>{kShortDelayPlaysAsMs});
        EXPECT_EQ((Bytes(FramePixels(read, 0), FramePixels(read, 0) + 4)),
                  (Bytes{255, 165, 0, 255}));
    }
}

// All frames over the budget: refused with the frames' size as one strip and the budget, before
// their memory is taken; at the budget, read. Broken and missing files keep their codes.
TEST(AnimationFrames, TheBudgetAndBrokenFilesAreRefusedWithTheirReasons) {
    TempDir dir;
    const std::string gif = dir.File("three.gif"), webp = dir.File("three.webp");
    ASSERT_EQ(RunCommand("/usr/bin/convert -delay 10 " + kOpaqueFirstFrame + kSecondFrame +
                         kThirdFrame + ShellQuote(gif) + " && /usr/bin/gif2webp -quiet " +
                         ShellQuote(gif) + " -o " + ShellQuote(webp))
                  .exitCode,
              0);
    using Reader = AnimationFrames (*)(const char*, uint64_t);
    for (const Reader reader : {Reader{ReadGifFrames}, Reader{ReadWebpFrames}}) {
        const std::string& path = reader == Reader{ReadGifFrames} ? gif : webp;
        SCOPED_TRACE(path);
        const AnimationFrames over = reader(path.c_str(), 12 * 8 * 3 - 1);
        EXPECT_EQ(over.code, kImageTooLarge);
        EXPECT_EQ(over.oversized.width, 12u);
        EXPECT_EQ(over.oversized.height, 24u);
        EXPECT_EQ(over.oversized.limit, uint64_t{12 * 8 * 3 - 1});
        EXPECT_TRUE(over.oversized.limitOnPixels);
        EXPECT_FALSE(over.pixels);
        EXPECT_NE(StandardOutputText(over.detail).find("more animation frames"), std::string::npos);
        EXPECT_EQ(reader(path.c_str(), 12 * 8 * 3).code, kImageOk);

        Bytes cut = ReadFileBytes(path);
        cut.resize(cut.size() * 2 / 3);
        const std::string broken = path + ".cut";
        WriteFileBytes(broken, cut);
        const AnimationFrames read = reader(broken.c_str(), kAnimationPixelBudget);
        EXPECT_EQ(read.code, kImageBadData);
        EXPECT_NE(StandardOutputText(read.detail).find("is broken"), std::string::npos);
        EXPECT_EQ(reader(dir.File("missing").c_str(), kAnimationPixelBudget).code,
                  kImageCannotOpen);
    }
}

// A frame that declares itself wider than the reader takes, on a small screen, is refused with
// its size before giflib would hold its indices; so are indices of frames over the budget.
TEST(AnimationFrames, AGifFrameLargerThanTheReaderTakesIsRefusedBeforeDecoding) {
    TempDir dir;
    const Bytes gif = {'G',  'I', 'F',  '8',  '9', 'a',  4,    0, 4, 0, 0x80, 0, 0,  // screen, map
                       0,    0,   0,    255,  255, 255,                              // two colours
                       0x2C, 0,   0,    0,    0,   0x20, 0x4E, 2, 0, 0,  // a frame of 20000 x 2
                       2,    2,   0x4C, 0x01, 0,   0x3B};                // code size, data, end
    const std::string path = dir.File("wide-frame.gif");
    WriteFileBytes(path, gif);
    const AnimationFrames read = ReadGifFrames(path.c_str());
    EXPECT_EQ(read.code, kImageTooLarge);
    EXPECT_EQ(read.oversized.width, 20000u);
    EXPECT_EQ(read.oversized.height, 2u);
    EXPECT_EQ(read.oversized.limit, uint64_t{kGifMaxSide});
    EXPECT_FALSE(read.oversized.limitOnPixels);

    Bytes narrower = gif;
    narrower[24] = 0x10;  // 4112 x 2: within the side, but its indices are over a budget of 4096
    narrower[25] = 0x10;
    WriteFileBytes(path, narrower);
    const AnimationFrames overBudget = ReadGifFrames(path.c_str(), 4096);
    EXPECT_EQ(overBudget.code, kImageTooLarge);
    EXPECT_EQ(overBudget.oversized.width, 4112u * 2u);
    EXPECT_TRUE(overBudget.oversized.limitOnPixels);
}

}  // namespace
