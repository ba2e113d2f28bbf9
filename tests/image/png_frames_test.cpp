// The animated PNG reader: every frame of the animations tests/oracles/make_apng.py assembles
// composites as the APNG disassembler gives it and, where Pillow 9.4 follows the format, as
// Pillow's frame sequence does, with the delays and the plays acTL declares; damaged files are
// refused with their reason.
#include "image/png_frames.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image/picture_header.h"
#include "image/png_file.h"
#include "tests/image/animation_reference.h"
#include "tests/image/picture_io.h"
#include "tests/support/test_support.h"

namespace {

enum PillowAgrees { kPillowAgrees, kPillowTimingOnly, kPillowFails };

struct ApngCase {
    const char* name;  // a case of make_apng.py
    int frames;
    // What of Pillow 9.4's frames follows the format: it lays a translucent pixel over a
    // translucent one blending alpha like a colour, lays a palette frame's translucent entry
    // over the canvas as another entry, and cannot decode an interlaced frame's fdAT data.
    PillowAgrees pillow = kPillowAgrees;
    // The oracles give the default image outside the animation as a first frame of its own.
    bool oraclesAddDefaultImage = false;
};

const ApngCase kApngCases[] = {
    {"dispose none", 3},
    {"dispose background", 3},
    {"dispose previous", 3},
    {"dispose previous first", 3},
    {"blend source", 3},
    {"blend over translucent", 2, kPillowTimingOnly},
    {"opaque canvas", 3},
    {"default image outside", 3, kPillowAgrees, true},
    {"zero delays", 3},
    {"one frame", 1},
    {"palette with tRNS", 3, kPillowTimingOnly},
    {"truecolour with tRNS", 3},
    {"grey with alpha", 3},
    {"16-bit RGBA", 3},
    {"interlaced", 3, kPillowFails},
};

// The reference's frames without the default image it adds.
ReferenceAnimation AnimationOf(ReferenceAnimation reference, bool dropFirst) {
    if (dropFirst && !reference.frames.empty()) {
        reference.frames.erase(reference.frames.begin());
        reference.durationsMs.erase(reference.durationsMs.begin());
    }
    return reference;
}

}  // namespace

TEST(PngFrames, FramesCompositeAsTheApngDisassemblerAndPillowDo) {
    TempDir dir;
    int index = 0;
    for (const ApngCase& c : kApngCases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.File("made" + std::to_string(index++) + ".png");
        ASSERT_EQ(MakeApng(c.name, path), "");
        const AnimationFrames read = ReadPngFrames(path.c_str());
        EXPECT_EQ(read.frameCount, c.frames);
        ExpectFramesAsReference(
            read,
            AnimationOf(DecodeAnimationWithReference("apngdis", path), c.oraclesAddDefaultImage),
            false);
        if (c.pillow != kPillowFails) {
            ExpectFramesAsReference(
                read,
                AnimationOf(DecodeAnimationWithReference("pillow", path), c.oraclesAddDefaultImage),
                false, c.pillow == kPillowAgrees);
        }
        uint64_t probed = 0;
        EXPECT_TRUE(ProbeFrameCountOfFile(path.c_str(), ProbePngFrameCount, &probed));
        EXPECT_EQ(probed, uint64_t(c.frames));
    }
}

// A PNG without acTL is one frame, the picture LoadPng reads, that plays once; the probe counts
// one frame.
TEST(PngFrames, AStillPngIsOneFrameAsThePictureReaderReadsIt) {
    TempDir dir;
    const std::string path = dir.File("still.png");
    ASSERT_EQ(RunCommand("/usr/bin/convert -size 7x3 xc:orange -fill 'rgba(0,0,255,0.5)' -draw "
                         "'point 2,1' PNG32:" +
                         ShellQuote(path))
                  .exitCode,
              0);
    const AnimationFrames read = ReadPngFrames(path.c_str());
    ASSERT_EQ(read.code, kImageOk);
    EXPECT_EQ(read.frameCount, 1);
    EXPECT_EQ(read.plays, 1);
    EXPECT_EQ(read.delaysMs, std::vector<int>{kShortDelayPlaysAsMs});
    const PictureResult still = LoadPng(path.c_str());
    ASSERT_EQ(still.code, kImageOk);
    EXPECT_EQ(Bytes(FramePixels(read, 0), FramePixels(read, 0) + 7 * 3 * 4),
              Bytes(still.pixels.get(), still.pixels.get() + 7 * 3 * 4));
    uint64_t probed = 0;
    EXPECT_TRUE(ProbeFrameCountOfFile(path.c_str(), ProbePngFrameCount, &probed));
    EXPECT_EQ(probed, 1u);
}

// A damaged animation is refused whole, with the reader's reason, as the format says of frames
// that do not add up: frames past the canvas, a sequence number skipped, a frame count other than
// acTL's, an fdAT cut short, any other cut, a CRC that does not match. So is the budget, before
// the frames' memory is taken.
TEST(PngFrames, DamagedFilesAndTheBudgetAreRefusedWithTheirReasons) {
    TempDir dir;
    const std::string good = dir.File("good.png");
    ASSERT_EQ(MakeApng("dispose none", good), "");
    const Bytes bytes = ReadFileBytes(good);
    const std::string text = AsString(bytes);
    const size_t lastData = text.rfind("fdAT");
    ASSERT_NE(lastData, std::string::npos);
    Bytes cut(bytes.begin(), bytes.begin() + std::ptrdiff_t(lastData + 10));
    Bytes wrongCrc = bytes;
    wrongCrc[lastData + 9] ^= 0x40;  // inside the fdAT's data
    const struct {
        const char* name;
        Bytes file;
    } damaged[] = {{"an fdAT cut short", cut}, {"a wrong CRC", wrongCrc}};
    for (const auto& c : damaged) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.File(std::string(c.name) + ".png");
        WriteFileBytes(path, c.file);
        const AnimationFrames read = ReadPngFrames(path.c_str());
        EXPECT_EQ(read.code, kImageBadData);
        EXPECT_FALSE(read.pixels);
        EXPECT_NE(StandardOutputText(read.detail).find("is broken"), std::string::npos);
    }
    for (const char* name : {"frame past the canvas", "sequence gap", "more frames declared",
                             "fewer frames declared"}) {
        SCOPED_TRACE(name);
        const std::string path = dir.File(std::string(name) + ".png");
        ASSERT_EQ(MakeApng(name, path), "");
        const AnimationFrames read = ReadPngFrames(path.c_str());
        EXPECT_EQ(read.code, kImageBadData);
        EXPECT_NE(StandardOutputText(read.detail).find("is broken"), std::string::npos);
    }

    // Every cut of the file is refused as broken, but the one that leaves out IEND alone, after
    // the last frame's data: all the frames are there.
    const std::string prefix = dir.File("prefix.png");
    for (size_t length = 0; length < bytes.size(); ++length) {
        WriteFileBytes(prefix, Bytes(bytes.begin(), bytes.begin() + std::ptrdiff_t(length)));
        const AnimationFrames read = ReadPngFrames(prefix.c_str());
        ASSERT_EQ(read.code, length == bytes.size() - 12 ? kImageOk : kImageBadData) << length;
    }

    const AnimationFrames over = ReadPngFrames(good.c_str(), 12 * 8 * 3 - 1);
    EXPECT_EQ(over.code, kImageTooLarge);
    EXPECT_EQ(over.oversized.width, 12u);
    EXPECT_EQ(over.oversized.height, 24u);
    EXPECT_TRUE(over.oversized.limitOnPixels);
    EXPECT_FALSE(over.pixels);
    EXPECT_EQ(ReadPngFrames(good.c_str(), 12 * 8 * 3).code, kImageOk);
    EXPECT_EQ(ReadPngFrames(dir.File("missing.png").c_str()).code, kImageCannotOpen);
}

// apngasm, which picks each frame's rectangle, blending and disposal itself (and a palette when
// the frames fit one), assembles frames ImageMagick draws: read back, every frame is its source
// picture as Pillow reads it. With -f the first picture is the default image outside the
// animation; -l2 plays twice.
TEST(PngFrames, AnimationsApngasmAssemblesReadAsTheirSourcePictures) {
    TempDir dir;
    const std::string frameArguments[] = {
        "-size 10x7 xc:none -fill red -draw 'rectangle 1,1,6,4'",
        "-size 10x7 xc:none -fill red -draw 'rectangle 1,1,6,4' -fill lime -draw 'point 8,5'",
        "-size 10x7 xc:none -fill 'rgba(0,0,255,0.5)' -draw 'rectangle 3,2,9,6'",
        "-size 10x7 xc:yellow -fill black -draw 'point 0,0'",
    };
    std::vector<std::string> sources;
    for (const std::string& arguments : frameArguments) {
        sources.push_back(dir.File("source" + std::to_string(sources.size()) + ".png"));
        ASSERT_EQ(RunCommand("/usr/bin/convert " + arguments +
                             " PNG32:" + ShellQuote(sources.back()) + " 2>&1")
                      .exitCode,
                  0);
    }
    const struct {
        const char* options;
        size_t firstSource;
        int plays;
    } cases[] = {{"", 0, 0}, {"-f", 1, 0}, {"-l2 -kc", 0, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        const std::string path = dir.File("assembled.png");
        std::string command = "/usr/bin/apngasm " + ShellQuote(path);
        for (const std::string& source : sources) command += " " + ShellQuote(source);
        ASSERT_EQ(RunCommand(command + " 1 20 " + c.options + " 2>&1").exitCode, 0);
        const AnimationFrames read = ReadPngFrames(path.c_str());
        ASSERT_EQ(read.code, kImageOk) << StandardOutputText(read.detail);
        ASSERT_EQ(read.frameCount, int(sources.size() - c.firstSource));
        EXPECT_EQ(read.plays, c.plays);
        for (int i = 0; i < read.frameCount; ++i) {
            SCOPED_TRACE("frame " + std::to_string(i));
            EXPECT_EQ(read.delaysMs[size_t(i)], 50);
            const ReferencePicture source =
                DecodeWithReference("png", sources[c.firstSource + size_t(i)]);
            ASSERT_TRUE(source.decoded);
            EXPECT_EQ(
                FirstVisibleDifference(read.width, read.height, FramePixels(read, i), source.rgba),
                "");
        }
    }
}
