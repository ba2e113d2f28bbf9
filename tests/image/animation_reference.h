// Every frame of an animation as an independent decoder composites it: Pillow's frame sequence,
// ImageMagick's -coalesce or the APNG disassembler's frames, run by the system's python3 over
// tests/oracles/anim_frames.py.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "image/animation_frames.h"
#include "tests/image/picture_io.h"
#include "tests/image/pillow_reference.h"
#include "tests/support/test_support.h"

struct ReferenceAnimation {
    bool decoded = false;
    int width = 0;
    int height = 0;
    int loop = -1;                 // the loop value the file declares, -1 without one
    std::vector<int> durationsMs;  // as the file declares them
    std::vector<Bytes> frames;     // width * height RGBA pixels each
};

// The plays a declared loop value means, as browsers play it: a GIF's NETSCAPE2.0 value counts
// repeats after the first play, a WebP's the plays; 0 is without end, none (-1) is once.
inline int PlaysOfDeclaredLoop(bool gif, int loop) {
    if (loop < 0) return 1;
    if (!gif) return loop;
    return loop == 0 ? 0 : loop + 1;
}

inline int32_t ReferenceLe32(const Bytes& bytes, size_t at) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = value << 8 | bytes[at + size_t(i)];
    return static_cast<int32_t>(value);
}

// Frames of a 12 x 8 canvas for ImageMagick's convert: the later ones smaller than the canvas and
// placed inside it, so that each disposal leaves its own mark on the frame after it.
inline const std::string kFirstFrame = "-size 12x8 xc:none -fill red -draw 'rectangle 1,1,7,5' ";
inline const std::string kSecondFrame =
    "'(' -size 5x3 xc:lime -fill none -draw 'point 2,1' -repage 12x8+6+4 ')' ";
inline const std::string kThirdFrame = "'(' -size 4x4 xc:blue -repage 12x8+0+0 ')' ";
inline const std::string kOpaqueFirstFrame =
    "-size 12x8 xc:yellow -fill red -draw 'rectangle 1,1,7,5' ";

// Makes `gif` with ImageMagick's convert from `convertArguments` and `webp` from it with
// gif2webp, which keeps every frame's pixels (lossless). The tools' output when either fails,
// else "".
inline std::string MakeGifAndWebp(const std::string& convertArguments, const std::string& gif,
                                  const std::string& webp) {
    const CommandResult made = RunCommand("/usr/bin/convert " + convertArguments + ShellQuote(gif) +
                                          " && /usr/bin/gif2webp -quiet " + ShellQuote(gif) +
                                          " -o " + ShellQuote(webp) + " 2>&1");
    return made.exitCode == 0 ? "" : "failed: " + made.output;
}

// `decoder` is "pillow", "magick" or "apngdis".
inline ReferenceAnimation DecodeAnimationWithReference(const std::string& decoder,
                                                       const std::string& path) {
    TempDir dir;
    const std::string out = dir.File("frames.bin");
    ReferenceAnimation animation;
    const CommandResult run =
        RunCommand("/usr/bin/python3 " +
                   ShellQuote(std::string(VELLUMAR_SOURCE_DIR) + "/tests/oracles/anim_frames.py") +
                   " " + decoder + " " + ShellQuote(path) + " " + ShellQuote(out) + " 2>&1");
    if (run.exitCode != 0) return animation;
    const Bytes raw = ReadWholeFile(out);
    if (raw.size() < 16) return animation;
    const int count = ReferenceLe32(raw, 0);
    animation.width = ReferenceLe32(raw, 4);
    animation.height = ReferenceLe32(raw, 8);
    animation.loop = ReferenceLe32(raw, 12);
    const size_t canvas = size_t(animation.width) * size_t(animation.height) * 4;
    size_t at = 16;
    for (int i = 0; i < count; ++i) {
        if (raw.size() < at + 4 + canvas) return animation;
        animation.durationsMs.push_back(ReferenceLe32(raw, at));
        animation.frames.emplace_back(raw.begin() + std::ptrdiff_t(at + 4),
                                      raw.begin() + std::ptrdiff_t(at + 4 + canvas));
        at += 4 + canvas;
    }
    animation.decoded = count > 0 && at == raw.size();
    return animation;
}

// Empty when the two frames are equal, counting every fully transparent pixel equal to every
// other (decoders leave different colours under alpha 0, which no host shows and the
// transparency passes replace); otherwise where they first differ.
inline std::string FirstVisibleDifference(int width, int height, const uint8_t* pixels,
                                          const Bytes& reference) {
    const size_t count = size_t(width) * size_t(height);
    if (reference.size() != count * 4) return "the reference frame has another size";
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* ours = pixels + i * 4;
        const uint8_t* theirs = reference.data() + i * 4;
        if (ours[3] == 0 && theirs[3] == 0) continue;
        if (std::memcmp(ours, theirs, 4) == 0) continue;
        auto rgba = [](const uint8_t* p) {
            return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]) +
                   "," + std::to_string(p[3]);
        };
        return "pixel (" + std::to_string(i % size_t(width)) + ", " +
               std::to_string(i / size_t(width)) + ") is " + rgba(ours) + ", reference " +
               rgba(theirs);
    }
    return "";
}

// Makes the animated PNG `name` of tests/oracles/make_apng.py's cases at `path`. The script's
// output when it fails, else "".
inline std::string MakeApng(const std::string& name, const std::string& path) {
    const CommandResult made =
        RunCommand("/usr/bin/python3 " +
                   ShellQuote(std::string(VELLUMAR_SOURCE_DIR) + "/tests/oracles/make_apng.py") +
                   " " + ShellQuote(name) + " " + ShellQuote(path) + " 2>&1");
    return made.exitCode == 0 ? "" : "failed: " + made.output;
}

// The frames' size, count, delays and plays, and with `comparePixels` their pixels.
inline void ExpectFramesAsReference(const AnimationFrames& read,
                                    const ReferenceAnimation& reference, bool gif,
                                    bool comparePixels = true) {
    ASSERT_TRUE(reference.decoded);
    ASSERT_EQ(read.code, kImageOk) << StandardOutputText(read.detail);
    EXPECT_EQ(read.width, reference.width);
    EXPECT_EQ(read.height, reference.height);
    ASSERT_EQ(read.frameCount, static_cast<int>(reference.frames.size()));
    EXPECT_EQ(read.plays, PlaysOfDeclaredLoop(gif, reference.loop));
    for (int i = 0; i < read.frameCount; ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        EXPECT_EQ(read.delaysMs[size_t(i)], PlayedDelayMs(reference.durationsMs[size_t(i)]));
        if (!comparePixels) continue;
        EXPECT_EQ(FirstVisibleDifference(read.width, read.height, FramePixels(read, i),
                                         reference.frames[size_t(i)]),
                  "");
    }
}
