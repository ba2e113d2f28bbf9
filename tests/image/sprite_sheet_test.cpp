// The sprite sheet: the grid it chooses, each cell holding its frame (scaled by the pictures'
// resampler, image/resample.h, which its own tests hold to their oracle), the cells' texture
// coordinates and the union of the frames' visible pixels.
#include "image/sprite_sheet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "image/resample.h"
#include "tests/image/pillow_reference.h"
#include "tests/support/test_support.h"

namespace {

// Frames of width x height, each its own pattern (frame i is the pattern shifted by i rows), the
// alpha varied or not.
AnimationFrames MadeFrames(int width, int height, int count, bool varyAlpha) {
    AnimationFrames frames;
    frames.width = width;
    frames.height = height;
    frames.frameCount = count;
    const size_t canvas = size_t(width) * size_t(height) * 4;
    frames.pixels = AllocateBlock(canvas * size_t(count));
    const Bytes pattern = PatternRgba(width, height * count + count, varyAlpha);
    for (int i = 0; i < count; ++i) {
        std::copy(pattern.begin() + std::ptrdiff_t(size_t(i) * size_t(width) * 4),
                  pattern.begin() + std::ptrdiff_t(size_t(i) * size_t(width) * 4 + canvas),
                  frames.pixels.get() + size_t(i) * canvas);
    }
    frames.delaysMs.assign(size_t(count), 100);
    return frames;
}

struct LayoutCase {
    int width, height, count, largestSide;
    int columns, rows, cellWidth, cellHeight;
};

TEST(SpriteSheet, TheGridIsNearSquareAndScalesOnlyPastTheLargestSide) {
    const LayoutCase cases[] = {
        {10, 10, 1, 8192, 1, 1, 10, 10},          // one frame
        {10, 10, 4, 8192, 2, 2, 10, 10},          // square frames, square grid
        {10, 10, 5, 8192, 2, 3, 10, 10},          // 20 x 30 and 30 x 20 tie: fewer columns
        {10, 10, 7, 8192, 3, 3, 10, 10},          // 30 x 30 beats 40 x 20
        {40, 10, 4, 8192, 1, 4, 40, 10},          // wide frames stack: 40 x 40
        {10, 40, 4, 8192, 4, 1, 10, 40},          // tall frames line up: 40 x 40
        {320, 240, 300, 8192, 15, 20, 320, 240},  // 300 frames at full size: 4800 x 4800
        {320, 240, 300, 2048, 15, 20, 136, 102},  // the same scaled into 2048: 2040 x 2040
        {5000, 3000, 2, 8192, 1, 2, 5000, 3000},  // 5000 x 6000 fits
        {5000, 5000, 3, 8192, 2, 2, 4096, 4096},  // scaled by 0.8192
        {3, 1, 9, 3, 3, 3, 1, 1},                 // cells of one pixel
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " x" +
                     std::to_string(c.count) + " within " + std::to_string(c.largestSide));
        SpriteSheetLayout layout;
        ASSERT_TRUE(ChooseSpriteSheetLayout(c.width, c.height, c.count, c.largestSide, &layout));
        EXPECT_EQ(layout.columns, c.columns);
        EXPECT_EQ(layout.rows, c.rows);
        EXPECT_EQ(layout.cellWidth, c.cellWidth);
        EXPECT_EQ(layout.cellHeight, c.cellHeight);
        EXPECT_EQ(layout.sheetWidth, c.columns * c.cellWidth);
        EXPECT_EQ(layout.sheetHeight, c.rows * c.cellHeight);
        EXPECT_LE(std::max(layout.sheetWidth, layout.sheetHeight), c.largestSide);
        EXPECT_GE(layout.columns * layout.rows, c.count);
        EXPECT_EQ(layout.scaled, c.cellWidth < c.width || c.cellHeight < c.height);
    }
    SpriteSheetLayout layout;
    EXPECT_FALSE(ChooseSpriteSheetLayout(3, 1, 10, 3, &layout));  // ten cells in a 3 x 3 sheet
    EXPECT_FALSE(ChooseSpriteSheetLayout(0, 1, 1, 8192, &layout));
    EXPECT_FALSE(ChooseSpriteSheetLayout(1, 1, 0, 8192, &layout));
}

// Cell i of the sheet (left to right, then top to bottom), as a picture of its own.
Bytes Cell(const SpriteSheet& sheet, int index) {
    const SpriteSheetLayout& l = sheet.layout;
    const int left = index % l.columns * l.cellWidth;
    const int top = index / l.columns * l.cellHeight;
    Bytes cell;
    for (int y = top; y < top + l.cellHeight; ++y) {
        const uint8_t* row =
            sheet.pixels.get() + (size_t(y) * size_t(l.sheetWidth) + size_t(left)) * 4;
        cell.insert(cell.end(), row, row + size_t(l.cellWidth) * 4);
    }
    return cell;
}

TEST(SpriteSheet, EveryCellHoldsItsFrameAtFullSize) {
    const AnimationFrames frames = MadeFrames(13, 7, 5, true);
    const SpriteSheet sheet = BuildSpriteSheet(frames);
    ASSERT_EQ(sheet.code, kImageOk);
    ASSERT_FALSE(sheet.layout.scaled);
    for (int i = 0; i < frames.frameCount; ++i) {
        const uint8_t* frame = FramePixels(frames, i);
        EXPECT_EQ(Cell(sheet, i), Bytes(frame, frame + 13 * 7 * 4)) << "frame " << i;
    }
    // The sixth cell of the 2 x 3 grid (26 x 21, nearer square than 39 x 14) is empty.
    ASSERT_EQ(sheet.layout.columns, 2);
    ASSERT_EQ(sheet.layout.rows, 3);
    EXPECT_EQ(Cell(sheet, 5), Bytes(13 * 7 * 4, 0));
}

// 300 frames scaled together into a small sheet: each cell is its frame resampled to the cell
// by the pictures' one resampler, in its place of the grid.
TEST(SpriteSheet, ScaledCellsAreTheFramesResampledToTheirCells) {
    const AnimationFrames frames = MadeFrames(20, 15, 300, true);
    const SpriteSheet sheet = BuildSpriteSheet(frames, 128);
    ASSERT_EQ(sheet.code, kImageOk);
    ASSERT_TRUE(sheet.layout.scaled);
    EXPECT_LE(std::max(sheet.layout.sheetWidth, sheet.layout.sheetHeight), 128);
    for (int i : {0, 1, 150, 299}) {
        PixelBlock resampled;
        ASSERT_EQ(ResampleRgba(FramePixels(frames, i), 20, 15, sheet.layout.cellWidth,
                               sheet.layout.cellHeight, &resampled),
                  kImageOk);
        const size_t cellBytes =
            size_t(sheet.layout.cellWidth) * size_t(sheet.layout.cellHeight) * 4;
        EXPECT_EQ(Cell(sheet, i), Bytes(resampled.get(), resampled.get() + cellBytes))
            << "frame " << i;
    }
}

TEST(SpriteSheet, TheVisibleUnionTakesEachPixelsMostOpaqueFrame) {
    AnimationFrames frames = MadeFrames(3, 1, 3, false);
    uint8_t* pixels = frames.pixels.get();
    const uint8_t framesPixels[3][3][4] = {
        {{10, 0, 0, 255}, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {{20, 0, 0, 100}, {30, 0, 0, 40}, {0, 0, 0, 0}},
        {{0, 0, 0, 0}, {40, 0, 0, 90}, {0, 0, 0, 0}},
    };
    std::memcpy(pixels, framesPixels, sizeof framesPixels);
    const PixelBlock visible = VisibleUnionOfFrames(frames);
    ASSERT_TRUE(visible);
    EXPECT_EQ(Bytes(visible.get(), visible.get() + 12),
              (Bytes{10, 0, 0, 255, 40, 0, 0, 90, 0, 0, 0, 0}));
}

}  // namespace
