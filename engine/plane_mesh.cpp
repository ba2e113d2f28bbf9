#include "engine/plane_mesh.h"

#include <bit>
#include <cstdint>

namespace {

// Units per pixel: the single-precision 0.15 divided by 100 in double precision, and its exact
// half. Written as bit patterns so that no compiler rounds them another way.
constexpr double kUnitsPerPixel = std::bit_cast<double>(uint64_t{0x3F589374CCCCCCCD});
constexpr double kHalfUnitsPerPixel = std::bit_cast<double>(uint64_t{0x3F489374CCCCCCCD});
static_assert(kHalfUnitsPerPixel * 2 == kUnitsPerPixel);

// Per-pixel factors that place the rectangle around its origin: x of the left and right edges
// (times the width), y of the top and bottom edges (times the height).
struct Anchor {
    double left;
    double right;
    double top;
    double bottom;
};
constexpr double kS = kUnitsPerPixel;
constexpr double kH = kHalfUnitsPerPixel;
constexpr Anchor kAnchors[9] = {
    {-kS, 0, 0, -kS},    // 1 top right
    {-kH, kH, 0, -kS},   // 2 top centre
    {0, kS, 0, -kS},     // 3 top left
    {-kS, 0, kH, -kH},   // 4 right middle
    {-kH, kH, kH, -kH},  // 5 centre
    {0, kS, kH, -kH},    // 6 left middle
    {-kS, 0, kS, 0},     // 7 bottom right
    {-kH, kH, kS, 0},    // 8 bottom centre
    {0, kS, kS, 0},      // 9 bottom left
};

const Anchor& AnchorOf(int textureOrigin) {
    const bool known = textureOrigin >= kOriginTopRight && textureOrigin <= kOriginBottomLeft;
    return kAnchors[(known ? textureOrigin : kOriginCenter) - 1];
}

// The value rounded to single precision. The rounding goes through memory: GCC 12's vectoriser
// at -O2 drops a float conversion that is widened again at once, which changes printed digits
// (a 1600-pixel side gives 0.000313 instead of 0.000312).
double RoundToSingle(double value) {
    const volatile float rounded = static_cast<float>(value);
    return rounded;
}

}  // namespace

// The rectangle's corners, each quad's corner placed and textured by the one map from pixel
// edges to positions and texture coordinates that the rectangle's corners define; the whole
// picture as one piece gives the rectangle itself.
PlaneMesh BuildPlaneMesh(int width, int height, const ConversionOptions& options,
                         const std::vector<PixelRect>& pieces, const TextureRect& within) {
    PlaneMesh mesh{};
    const Anchor& anchor = AnchorOf(options.textureOrigin);
    const double left = width * anchor.left;
    const double right = width * anchor.right;
    const double top = height * anchor.top;
    const double bottom = height * anchor.bottom;

    // Half a texel inwards from each edge, the offsets rounded to single precision.
    const double hu = RoundToSingle(0.5 / width);
    const double hv = RoundToSingle(0.5 / height);
    // Pixel edge x (0 to width) and y (0 to height) to position and texture coordinate; the
    // picture's own edges give exactly the rectangle's numbers.
    auto corner = [&](int x, int y) {
        const bool rightEdge = x == width;
        const bool bottomEdge = y == height;
        const double fx = static_cast<double>(x) / width;
        const double fy = static_cast<double>(y) / height;
        mesh.position.push_back({x == 0      ? left
                                 : rightEdge ? right
                                             : left + (right - left) * fx,
                                 y == 0       ? top
                                 : bottomEdge ? bottom
                                              : top + (bottom - top) * fy});
        mesh.texCoord.push_back({x == 0      ? hu
                                 : rightEdge ? 1.0 - hu
                                             : hu + (1.0 - 2 * hu) * fx,
                                 y == 0       ? hv
                                 : bottomEdge ? 1.0 - hv
                                              : hv + (1.0 - 2 * hv) * fy});
    };
    const std::vector<PixelRect> whole = {PixelRect{0, 0, width, height}};
    for (const PixelRect& piece : pieces.empty() ? whole : pieces) {
        corner(piece.left, piece.top);
        corner(piece.right, piece.top);
        corner(piece.right, piece.bottom);
        corner(piece.left, piece.bottom);
    }
    // Into the part of the texture the plane shows; the whole texture's coordinates are kept as
    // they are, so a still picture's numbers never pass through the mapping.
    if (within.u0 != 0 || within.v0 != 0 || within.u1 != 1 || within.v1 != 1) {
        for (std::array<double, 2>& uv : mesh.texCoord) {
            uv = {within.u0 + uv[0] * (within.u1 - within.u0),
                  within.v0 + uv[1] * (within.v1 - within.v0)};
        }
    }

    const bool version5 = options.mmdVersion == 5;
    mesh.normalZ = version5 && options.lightingOff == 1 ? 0.0 : -1.0;
    mesh.diffuseAlpha = version5 ? 1.0 : static_cast<double>(options.castShadowAlpha);
    if (version5) {
        mesh.emissive = 1.0;
    } else if (options.selfShadowLevel == kShadowNormal) {
        mesh.emissive = 0.6;
    } else if (options.selfShadowLevel == kShadowSlight) {
        mesh.emissive = 0.75;
    } else {
        mesh.emissive = 0.3;
    }
    return mesh;
}
