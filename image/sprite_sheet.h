// The sprite sheet of an animation: its frames laid out in a grid in one texture, left to right
// and top to bottom, the grid chosen to keep the sheet near square and within a largest side;
// frames scaled down together when the sheet would pass it. And the union of all frames'
// visible pixels, which gives the plane its size, anchor and outline.
#pragma once

#include <cstdint>

#include "image/animation_frames.h"
#include "image/rgba_image.h"

// The largest side of a sheet unless the caller gives another: what most cards load.
constexpr int kSpriteSheetLargestSide = 8192;

struct SpriteSheetLayout {
    int frameCount = 0;
    int columns = 0;
    int rows = 0;
    int cellWidth = 0;  // one frame in the sheet, in pixels
    int cellHeight = 0;
    int sheetWidth = 0;   // columns x cellWidth
    int sheetHeight = 0;  // rows x cellHeight
    bool scaled = false;  // the cells are smaller than the frames
};

// The grid for frameCount frames of frameWidth x frameHeight: of all column counts, the one
// whose cells are largest within `largestSide` (the frames at full size when they fit), then
// the one whose longer side is shortest (nearest square), then the one with fewest empty cells.
// False when not even cells of one pixel fit, or a size is not positive.
bool ChooseSpriteSheetLayout(int frameWidth, int frameHeight, int frameCount, int largestSide,
                             SpriteSheetLayout* layout);

struct SpriteSheet {
    int code = kImageOk;  // kImageOk, kImageTooLarge (no layout fits), kImageNoMemory
    SpriteSheetLayout layout;
    PixelBlock pixels;  // sheetWidth x sheetHeight RGBA; cells past the last frame transparent
};

// The sheet of every frame, each scaled to its cell when the layout scales, by the one
// resampler of the pictures (ResampleRgba: weighted by alpha, so transparent pixels give no
// colour to their neighbours).
SpriteSheet BuildSpriteSheet(const AnimationFrames& frames,
                             int largestSide = kSpriteSheetLargestSide);

// The union of all frames' visible pixels on the canvas: each pixel's alpha is the largest any
// frame gives it, its colour that frame's (the first such). Empty when the memory cannot be had.
PixelBlock VisibleUnionOfFrames(const AnimationFrames& frames);
