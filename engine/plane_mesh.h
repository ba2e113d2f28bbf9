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

// The mesh of a picture of width x height pixels: its rectangle placed around the origin the
// options choose, or the given pieces of it (TraceOutline), each a quad placed and textured as
// that part of the rectangle; the material values of the options' host version and shadows.
// The texture coordinates span `within` of the texture (an animation's first cell of its sheet),
// the whole texture unless told.
PlaneMesh BuildPlaneMesh(int width, int height, const ConversionOptions& options,
                         const std::vector<PixelRect>& pieces = {},
                         const TextureRect& within = kWholeTexture);
