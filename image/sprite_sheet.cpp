/*
 * Packs an animation's frames into one grid texture and, separately, merges them into a single
 * picture of everything visible. ChooseSpriteSheetLayout tries one column count after another,
 * lets LayoutWithColumns size the cells and keeps the candidate that Better prefers.
 * BuildSpriteSheet takes that layout, obtains the sheet and copies the frames into their cells,
 * resampling them first when the layout is scaled. VisibleUnionOfFrames needs no layout and works
 * at canvas size.
 */
#include "image/sprite_sheet.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "image/resample.h"

namespace {

// The cells of a grid of `columns` for the frames, scaled to fit `largestSide`; false when the
// grid does not fit even with cells of one pixel.
bool LayoutWithColumns(int frameWidth, int frameHeight, int frameCount, int largestSide,
                       int columns, SpriteSheetLayout* layout) {
    // Rounds up so that a part-filled last row counts: 10 frames in 4 columns give 13 / 4 = 3
    // rows, two cells staying empty.
    const int rows = (frameCount + columns - 1) / columns;
    if (columns > largestSide || rows > largestSide) return false;
    // One scale for both sides keeps the frame's proportions, and the 1.0 keeps small frames from
    // being enlarged. With 10 frames of 1024 x 512, 4 columns and a largest side of 2048, the
    // width allows 512 / 1024 = 0.5 and the height 682 / 512, so cells are 512 x 256.
    const double scale = std::min({1.0, double(largestSide / columns) / frameWidth,
                                   double(largestSide / rows) / frameHeight});
    layout->frameCount = frameCount;
    layout->columns = columns;
    layout->rows = rows;
    // A very thin frame can floor to 0 and is held at one pixel. The check above keeps the upper
    // bound at 1 or more, as std::clamp requires.
    layout->cellWidth = std::clamp(int(std::floor(frameWidth * scale)), 1, largestSide / columns);
    layout->cellHeight = std::clamp(int(std::floor(frameHeight * scale)), 1, largestSide / rows);
    layout->sheetWidth = columns * layout->cellWidth;
    layout->sheetHeight = rows * layout->cellHeight;
    layout->scaled = layout->cellWidth < frameWidth || layout->cellHeight < frameHeight;
    return true;
}

// Whether `a` is the better layout of the two (see ChooseSpriteSheetLayout).
bool Better(const SpriteSheetLayout& a, const SpriteSheetLayout& b) {
    const int64_t cellA = int64_t(a.cellWidth) * a.cellHeight;
    const int64_t cellB = int64_t(b.cellWidth) * b.cellHeight;
    if (cellA != cellB) return cellA > cellB;
    const int longerA = std::max(a.sheetWidth, a.sheetHeight);
    const int longerB = std::max(b.sheetWidth, b.sheetHeight);
    if (longerA != longerB) return longerA < longerB;
    // Both layouts hold the same number of frames, so fewer cells means fewer empty ones.
    return a.columns * a.rows < b.columns * b.rows;
}

}  // namespace

bool ChooseSpriteSheetLayout(int frameWidth, int frameHeight, int frameCount, int largestSide,
                             SpriteSheetLayout* layout) {
    if (frameWidth < 1 || frameHeight < 1 || frameCount < 1 || largestSide < 1) return false;
    bool found = false;
    for (int columns = 1; columns <= frameCount && columns <= largestSide; ++columns) {
        SpriteSheetLayout candidate;
        if (!LayoutWithColumns(frameWidth, frameHeight, frameCount, largestSide, columns,
                               &candidate)) {
            continue;
        }
        // A full tie keeps the earlier candidate, the one with fewer columns. Four square frames
        // that fit at full size end as 2 x 2, whose longer side is the shortest.
        if (!found || Better(candidate, *layout)) *layout = candidate;
        found = true;
    }
    return found;
}

SpriteSheet BuildSpriteSheet(const AnimationFrames& frames, int largestSide) {
    SpriteSheet sheet;
    if (!ChooseSpriteSheetLayout(frames.width, frames.height, frames.frameCount, largestSide,
                                 &sheet.layout)) {
        sheet.code = kImageTooLarge;
        return sheet;
    }
    const SpriteSheetLayout& layout = sheet.layout;
    size_t bytes = 0;
    if (!CheckedImageBytes(layout.sheetWidth, layout.sheetHeight, 4, &bytes)) {
        sheet.code = kImageNoMemory;
        return sheet;
    }
    sheet.pixels = AllocateBlock(bytes);
    if (!sheet.pixels) {
        sheet.code = kImageNoMemory;
        return sheet;
    }
    // The loop below writes only cells that have a frame; the rest of the last row gets its
    // transparency from here.
    std::memset(sheet.pixels.get(), 0, bytes);
    const size_t sheetRow = size_t(layout.sheetWidth) * 4;
    const size_t cellRow = size_t(layout.cellWidth) * 4;
    for (int i = 0; i < frames.frameCount; ++i) {
        const uint8_t* frame = FramePixels(frames, i);
        PixelBlock cell;
        if (layout.scaled) {
            const int resampled = ResampleRgba(frame, frames.width, frames.height, layout.cellWidth,
                                               layout.cellHeight, &cell);
            if (resampled != kImageOk) {
                // A half-filled sheet is dropped, so a failure code comes without pixels.
                sheet.pixels.reset();
                sheet.code = resampled;
                return sheet;
            }
        }
        const uint8_t* source = layout.scaled ? cell.get() : frame;
        // Frame 5 in 4 columns goes to row 1, column 1: one cell height of whole sheet rows down,
        // then one cell row's bytes across.
        uint8_t* corner = sheet.pixels.get() +
                          size_t(i / layout.columns) * size_t(layout.cellHeight) * sheetRow +
                          size_t(i % layout.columns) * cellRow;
        for (int y = 0; y < layout.cellHeight; ++y) {
            std::memcpy(corner + size_t(y) * sheetRow, source + size_t(y) * cellRow, cellRow);
        }
    }
    return sheet;
}

PixelBlock VisibleUnionOfFrames(const AnimationFrames& frames) {
    size_t bytes = 0;
    if (frames.frameCount < 1 || !CheckedImageBytes(frames.width, frames.height, 4, &bytes)) {
        return PixelBlock();
    }
    PixelBlock visible = AllocateBlock(bytes);
    if (!visible) return visible;
    std::memcpy(visible.get(), FramePixels(frames, 0), bytes);
    for (int i = 1; i < frames.frameCount; ++i) {
        const uint8_t* frame = FramePixels(frames, i);
        for (size_t at = 0; at < bytes; at += 4) {
            // The whole pixel is copied, so colour and alpha come from the same frame. The strict
            // comparison leaves equal alphas with the earlier frame.
            if (frame[at + 3] > visible[at + 3]) std::memcpy(visible.get() + at, frame + at, 4);
        }
    }
    return visible;
}
