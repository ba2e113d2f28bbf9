// An animation kept in the tree (three solid frames, red, lime and blue, for 100, 200 and
// 300 ms, played twice), as GIF and as WebP, through every piece of the animation's outputs:
// the frames, the sprite sheet, the frame table and the motion's keys. It runs on every build,
// so the Windows build's own animation decoder and giflib are checked too.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "engine/animation_effect_piece.h"
#include "engine/animation_motion.h"
#include "engine/animation_timing.h"
#include "image/animation_frames.h"
#include "image/sprite_sheet.h"
#include "tests/support/test_support.h"

namespace {

const uint8_t kColours[3][4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}};

bool AllPixelsAre(const uint8_t* pixels, size_t count, const uint8_t* rgba) {
    for (size_t i = 0; i < count; ++i) {
        if (!std::equal(rgba, rgba + 4, pixels + i * 4)) return false;
    }
    return true;
}

TEST(AnimationFixture, BothFormatsGiveTheSameFramesSheetTableAndKeys) {
    const std::string folder = std::string(VELLUMAR_SOURCE_DIR) + "/tests/fixtures/animation/";
    const std::string gif = folder + "three-colours.gif";
    const std::string webp = folder + "three-colours.webp";
    for (const AnimationFrames& frames :
         {ReadGifFrames(gif.c_str()), ReadWebpFrames(webp.c_str())}) {
        ASSERT_EQ(frames.code, kImageOk);
        ASSERT_EQ(frames.frameCount, 3);
        EXPECT_EQ(frames.width, 6);
        EXPECT_EQ(frames.height, 4);
        EXPECT_EQ(frames.delaysMs, (std::vector<int>{100, 200, 300}));
        EXPECT_EQ(frames.plays, 2);
        for (int i = 0; i < 3; ++i) {
            EXPECT_TRUE(AllPixelsAre(FramePixels(frames, i), 24, kColours[i])) << "frame " << i;
        }

        // 6 x 12 and 12 x 8 are both 12 long; the single column leaves no cell empty.
        const SpriteSheet sheet = BuildSpriteSheet(frames);
        ASSERT_EQ(sheet.code, kImageOk);
        EXPECT_EQ(sheet.layout.columns, 1);
        EXPECT_EQ(sheet.layout.sheetHeight, 12);
        for (int i = 0; i < 3; ++i) {
            EXPECT_TRUE(AllPixelsAre(sheet.pixels.get() + size_t(i) * 24 * 4, 24, kColours[i]));
        }

        const FrameTable table = MakeFrameTable(frames.delaysMs, frames.plays);
        EXPECT_EQ(table.startMs, (std::vector<int64_t>{0, 100, 300}));
        EXPECT_FALSE(AnimationEffectPiece(table, sheet.layout, 8, 16).empty());

        // Changes at 100, 300, 600 (the second play), 700 and 900 ms: timeline frames 3, 9, 18,
        // 21 and 27; each has a key on the frame before it and on itself.
        std::vector<std::tuple<uint32_t, int, float>> keys;
        for (const MorphKey& key : AnimationMorphKeys(table)) {
            const int morph = key.name == FrameMorphNameOf(0).shiftJis   ? 0
                              : key.name == FrameMorphNameOf(1).shiftJis ? 1
                                                                         : 2;
            keys.emplace_back(key.frame, morph, key.weight);
        }
        const std::vector<std::tuple<uint32_t, int, float>> expected = {
            {0, 0, 1.0f},  {0, 1, 0.0f},  {0, 2, 0.0f},  {2, 0, 1.0f},  {2, 1, 0.0f},
            {3, 0, 0.0f},  {3, 1, 1.0f},  {8, 1, 1.0f},  {8, 2, 0.0f},  {9, 1, 0.0f},
            {9, 2, 1.0f},  {17, 0, 0.0f}, {17, 2, 1.0f}, {18, 0, 1.0f}, {18, 2, 0.0f},
            {20, 0, 1.0f}, {20, 1, 0.0f}, {21, 0, 0.0f}, {21, 1, 1.0f}, {26, 1, 1.0f},
            {26, 2, 0.0f}, {27, 1, 0.0f}, {27, 2, 1.0f},
        };
        EXPECT_EQ(keys, expected);
    }
}

}  // namespace
