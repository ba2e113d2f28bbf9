// The effect's piece that plays an animation from its sprite sheet: the frames' start times as
// constants, the host's time synchronised to the timeline (also in edit mode, so a rendered
// video shows the same frame at the same place every time), and the functions that choose the
// frame and map the picture's texture coordinates into its cell. The vertex shader calls
// AnimationTexCoord once per vertex, so the choice is never made per pixel.
#pragma once

#include <string>
#include <string_view>

#include "engine/animation_timing.h"
#include "image/sprite_sheet.h"

// The most frames the piece holds: their start times take a quarter as many float4 constant
// registers, which leaves room in vs_2_0's 256 for the rest of the effect.
constexpr int kMaxEffectFrames = 512;

// The piece (ASCII, LF line ends) for the frames of `table` laid out as `layout` in a texture of
// textureWidth x textureHeight holding the sheet at its top-left. Empty when the table has no
// frame or more than kMaxEffectFrames, or does not match the layout.
std::string AnimationEffectPiece(const FrameTable& table, const SpriteSheetLayout& layout,
                                 int textureWidth, int textureHeight);

// The same piece from the grid's column count and one cell's size in texture coordinates, as the
// piece itself holds them: what the piece read back from a file is made again from. Empty when
// the table has no frame or more than kMaxEffectFrames, or `columns` is below 1.
std::string AnimationEffectPieceOf(const FrameTable& table, int columns, double cellU,
                                   double cellV);

// The values a piece holds, read back from text that begins with one (AnimationEffectPieceOf
// makes it again from them): false when the text does not begin with a piece's lines.
struct AnimationPieceValues {
    FrameTable table;
    int columns = 0;
    double cellU = 0;
    double cellV = 0;
};
bool ReadAnimationPieceValues(std::string_view text, AnimationPieceValues* values);

// The first and the last line of every piece.
constexpr std::string_view kAnimationPieceFirstLine =
    "// The animation: the host's time in seconds, kept to the timeline in edit mode too.\n";
constexpr std::string_view kAnimationPieceEnd =
    "    return (float2(column, row) + tex) * AnimationCell;\n}\n";
