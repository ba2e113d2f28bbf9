// The animation's frame table and its effect piece: the start times follow the delays Pillow
// reports for GIFs made by ImageMagick, the frame chosen at a time is the one whose span holds
// it, and a small effect that uses the piece compiles with glslang's HLSL front end for every
// size of table (one frame, a few, 300).
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "engine/animation_effect_piece.h"
#include "engine/animation_timing.h"
#include "image/animation_frames.h"
#include "image/sprite_sheet.h"
#include "tests/image/animation_reference.h"
#include "tests/support/test_support.h"

namespace {

// A GIF of `delays` (hundredths) frames of 8 x 6, each its own colour, with ImageMagick's loop.
std::string MakeGif(const TempDir& dir, const std::string& name, const std::vector<int>& delays,
                    int loop) {
    std::string command = "/usr/bin/convert -loop " + std::to_string(loop);
    for (size_t i = 0; i < delays.size(); ++i) {
        command += " -delay " + std::to_string(delays[i]) + " -size 8x6 xc:'rgb(" +
                   std::to_string(i * 7 % 256) + "," + std::to_string(255 - i * 3 % 256) + ",40)'";
    }
    const std::string path = dir.File(name);
    const CommandResult made = RunCommand(command + " " + ShellQuote(path) + " 2>&1");
    EXPECT_EQ(made.exitCode, 0) << made.output;
    return path;
}

// The starts the piece's constant table holds, in milliseconds, without the padding.
std::vector<int64_t> StartsInPiece(const std::string& piece, size_t count) {
    const size_t open = piece.find("AnimationStarts[");
    const size_t close = piece.find("};", open);
    std::vector<int64_t> starts;
    const std::regex number(R"((\d+)\.(\d{3}))");
    const std::string table = piece.substr(open, close - open);
    for (auto it = std::sregex_iterator(table.begin(), table.end(), number);
         it != std::sregex_iterator(); ++it) {
        starts.push_back(std::stoll((*it)[1]) * 1000 + std::stoll((*it)[2]));
    }
    starts.resize(std::min(starts.size(), count));
    return starts;
}

std::string SmallEffect(const std::string& piece) {
    return "float4x4 WorldViewProjMatrix : WORLDVIEWPROJECTION;\n" + piece +
           "\n"
           "struct VertexOut {\n"
           "    float4 Pos : POSITION;\n"
           "    float2 Tex : TEXCOORD0;\n"
           "};\n"
           "VertexOut vellumar_entry(float4 pos : POSITION, float2 tex : TEXCOORD0)\n"
           "{\n"
           "    VertexOut out_;\n"
           "    out_.Pos = mul(pos, WorldViewProjMatrix);\n"
           "    out_.Tex = AnimationTexCoord(tex);\n"
           "    return out_;\n"
           "}\n";
}

// glslang's output when it does not compile the vertex shader, or "".
std::string GlslangErrors(const std::string& source) {
    TempDir dir;
    WriteFileBytes(dir.File("effect.hlsl"), Bytes(source.begin(), source.end()));
    const CommandResult run = RunCommand(
        ShellQuote(GLSLANG_VALIDATOR) +
        " -D -V --hlsl-dx9-compatible -e vellumar_entry -S vert -o " +
        ShellQuote(dir.File("effect.spv")) + " " + ShellQuote(dir.File("effect.hlsl")) + " 2>&1");
    return run.exitCode == 0 ? "" : run.output;
}

struct TimingCase {
    const char* name;
    std::vector<int> delays;  // hundredths, as ImageMagick writes them
    int loop;                 // ImageMagick's -loop, the plays: 0 without end
};

TEST(AnimationEffect, TheFrameTableFollowsPillowsDelaysAndThePieceCompiles) {
    std::vector<int> many(300);
    for (size_t i = 0; i < many.size(); ++i) many[i] = int(1 + i % 9);
    const TimingCase cases[] = {
        {"one frame", {50}, 0},
        {"zero and one hundredth delays, two plays", {0, 3, 7, 25, 1}, 2},
        {"two frames without end", {4, 13}, 0},
        {"300 frames, three plays", many, 3},
    };
    TempDir dir;
    int index = 0;
    for (const TimingCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string gif =
            MakeGif(dir, "t" + std::to_string(index++) + ".gif", c.delays, c.loop);
        const AnimationFrames frames = ReadGifFrames(gif.c_str());
        ASSERT_EQ(frames.code, kImageOk);
        const ReferenceAnimation reference = DecodeAnimationWithReference("pillow", gif);
        ASSERT_TRUE(reference.decoded);
        ASSERT_EQ(reference.durationsMs.size(), c.delays.size());

        const FrameTable table = MakeFrameTable(frames.delaysMs, frames.plays);
        std::vector<int64_t> expectedStarts;
        int64_t at = 0;
        for (const int duration : reference.durationsMs) {
            expectedStarts.push_back(at);
            at += duration <= 10 ? 100 : duration;  // as browsers play them
        }
        EXPECT_EQ(table.startMs, expectedStarts);
        EXPECT_EQ(table.playMs, at);
        const int plays = PlaysOfDeclaredLoop(true, reference.loop);
        EXPECT_EQ(table.plays, plays);

        // The middle of every frame's span, in each play, shows that frame; after the plays, the
        // last; before the start, the first.
        const int playsChecked = plays == 0 ? 3 : plays;
        for (int play = 0; play < playsChecked; ++play) {
            for (size_t i = 0; i < expectedStarts.size(); ++i) {
                const int64_t end = i + 1 < expectedStarts.size() ? expectedStarts[i + 1] : at;
                const double middle =
                    (double(play) * double(at) + double(expectedStarts[i] + end) / 2.0) / 1000;
                ASSERT_EQ(FrameAtSeconds(table, middle), int(i))
                    << "play " << play << " at " << middle;
            }
        }
        const int afterPlays = FrameAtSeconds(table, double(at) * playsChecked / 1000 + 0.001);
        EXPECT_EQ(afterPlays, plays == 0 ? 0 : int(c.delays.size()) - 1);
        EXPECT_EQ(FrameAtSeconds(table, -1), 0);

        SpriteSheetLayout layout;
        ASSERT_TRUE(ChooseSpriteSheetLayout(frames.width, frames.height, frames.frameCount,
                                            kSpriteSheetLargestSide, &layout));
        const std::string piece =
            AnimationEffectPiece(table, layout, layout.sheetWidth * 2, layout.sheetHeight * 2);
        ASSERT_FALSE(piece.empty());
        EXPECT_EQ(StartsInPiece(piece, expectedStarts.size()), expectedStarts);
        EXPECT_NE(piece.find("AnimationPlaySeconds = " + std::to_string(at / 1000) + "."),
                  std::string::npos);
        EXPECT_NE(piece.find("SyncInEditMode = true"), std::string::npos);
        EXPECT_EQ(GlslangErrors(SmallEffect(piece)), "");
    }
}

TEST(AnimationEffect, ThePieceRefusesATableItCannotHold) {
    SpriteSheetLayout layout;
    ASSERT_TRUE(ChooseSpriteSheetLayout(4, 4, kMaxEffectFrames + 1, 8192, &layout));
    const FrameTable over = MakeFrameTable(std::vector<int>(kMaxEffectFrames + 1, 100), 0);
    EXPECT_EQ(AnimationEffectPiece(over, layout, layout.sheetWidth, layout.sheetHeight), "");
    const FrameTable other = MakeFrameTable({100, 100}, 0);
    EXPECT_EQ(AnimationEffectPiece(other, layout, layout.sheetWidth, layout.sheetHeight), "");
    EXPECT_EQ(AnimationEffectPiece(MakeFrameTable({}, 0), layout, 16, 16), "");
}

}  // namespace
