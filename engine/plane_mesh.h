// The plane a picture becomes in the host: its rectangle, or the pieces of it that cover the
// visible pixels, placed around the anchor the options choose, with the material values of the
// options' host version and shadows. The accessory and the PMX model are both built from it.
#pragma once

#include <array>
#include <vector>

#include "engine/conversion_options.h"
#include "engine/outline_mesh.h"
#include "image/sprite_sheet.h"

// Quads of four corners each, top-left, top-right, bottom-right, bottom-left, in accessory units,
// and the material's values.
struct PlaneMesh {
    std::vector<std::array<double, 2>> position;  // x, y of each corner, in accessory units
    std::vector<std::array<double, 2>> texCoord;  // u, v of the same corners
    double normalZ;                               // every normal is (0, 0, normalZ)
    double diffuseAlpha;
    double emissive;
};

// How the texture lies on the picture's plane: the share of the texture the picture covers (below
// 1 on a side padded to a power of two, image/pow2.h, or for one cell of an animation's sprite
// sheet), where that share starts (a cell after the first), and the texture's own sides, by which
// the plane's edges sample half a texel inwards. The default: the texture is the picture itself.
struct TextureMapping {
    double u = 1.0;
    double v = 1.0;
    int width = 0;  // 0: the picture's own sides
    int height = 0;
    double u0 = 0.0;  // the share's left and top edges in texture coordinates
    double v0 = 0.0;
};

// How frame `index`'s cell of an animation's sprite sheet lies on the plane, for the sheet lying
// in its texture as `sheet` says (the sheet itself by default, or padded to power-of-two sides):
// the cell's share of the sheet, from its top-left corner, times the sheet's share of the
// texture. The first frame's is the accessory's.
TextureMapping FrameCellMapping(const SpriteSheetLayout& layout, int index,
                                const TextureMapping& sheet = {});

// The material's values of the options' host version, lighting and shadows.
struct PlaneMaterial {
    double normalZ;
    double diffuseAlpha;
    double emissive;
};
PlaneMaterial PlaneMaterialOf(const ConversionOptions& options);

// The mesh of a picture of width x height pixels: its rectangle placed around the origin the
// options choose, or the given pieces of it (TraceOutline), each a quad placed and textured as
// that part of the rectangle; the material values of the options' host version and shadows. The
// texture coordinates cover the picture's share of the texture as `texture` says.
PlaneMesh BuildPlaneMesh(int width, int height, const ConversionOptions& options,
                         const std::vector<PixelRect>& pieces = {},
                         const TextureMapping& texture = {});

// How a writer stores a mesh's corner numbers: printed with six decimals (the accessory) or as
// single-precision floats (the model).
enum class StoredPrecision { kSixDecimals, kSingle };

// The corners of a written mesh as read back from its file: positions as stored (accessory units
// times `positionScale`) and texture coordinates, four corners a quad.
struct StoredCorners {
    std::vector<std::array<double, 2>> position;
    std::vector<std::array<double, 2>> texCoord;
    double positionScale = 1.0;
    StoredPrecision precision = StoredPrecision::kSixDecimals;
};

// A picture's plane as BuildPlaneMesh lays it out: the picture's size, the origin the options
// choose, the pieces (one whole-picture piece for the rectangle) and how the texture lies on it.
// An animation's plane is one frame's, the texture its first cell (FrameCellMapping) of the sheet
// laid out as `sheet` says, lying in its texture as `sheetTexture` says.
struct PlaneLayout {
    int width = 0;
    int height = 0;
    int textureOrigin = kOriginCenter;
    std::vector<PixelRect> pieces;
    TextureMapping texture;
    SpriteSheetLayout sheet;  // frameCount 0: a still picture's plane
    TextureMapping sheetTexture;
};

// The layouts whose BuildPlaneMesh corners, stored as `corners` are, give the stored numbers,
// read back for a writer to write again and compare: usually one; none for corners no layout
// gives (or whose size is too thin a sliver of the picture to be told). The texture mappings
// tried are the ones the texture's shape options give for the layout's size (ShapedTextureSides:
// padded or scaled to powers of two, a largest side, both). Linear in the corners.
std::vector<PlaneLayout> PlaneLayoutsOf(const StoredCorners& corners);

// The layouts of an animation's plane whose corners, stored as `corners` are, give the stored
// numbers: the frame's size, the origin, the pieces, and a sheet of `frameCount` frames (0: of
// any count from 2 that gives the first cell; one layout for each first cell) as the conversion
// lays it out within one of the largest sides offered (2048, 4096, 8192), as it is or padded to
// powers of two. The corners are the first frame's, textured by its cell. None for corners no
// such sheet gives, or whose pieces are too thin a sliver of the frame to be told.
std::vector<PlaneLayout> AnimationPlaneLayoutsOf(const StoredCorners& corners, int frameCount = 0);

// Every combination of the options that shape the plane's material (host version, lighting,
// self-shadow level, cast shadow), for reading a written material back.
std::vector<ConversionOptions> MaterialOptionChoices();
