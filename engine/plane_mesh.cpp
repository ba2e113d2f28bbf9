#include "engine/plane_mesh.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <utility>

#include "image/pow2.h"
#include "image/resample.h"
#include "image/texture_shape.h"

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

// The rectangle's edges, placed around the origin the options choose, half a texel of the
// texture and the share of the texture the picture covers.
struct PlaneFrame {
    int width;
    int height;
    double left;
    double right;
    double top;
    double bottom;
    double hu;
    double hv;
    double su;
    double sv;
    double u0;
    double v0;
};

PlaneFrame FrameOf(int width, int height, const ConversionOptions& options,
                   const TextureMapping& texture = {}) {
    const Anchor& anchor = AnchorOf(options.textureOrigin);
    // Half a texel of the texture inwards from each edge of the picture's share of it, the
    // offsets rounded to single precision.
    return PlaneFrame{width,
                      height,
                      width * anchor.left,
                      width * anchor.right,
                      height * anchor.top,
                      height * anchor.bottom,
                      RoundToSingle(0.5 / (texture.width > 0 ? texture.width : width)),
                      RoundToSingle(0.5 / (texture.height > 0 ? texture.height : height)),
                      texture.u,
                      texture.v,
                      texture.u0,
                      texture.v0};
}

// The position and texture coordinate of pixel edge x (0 to width) and y (0 to height), by the
// one map from pixel edges that the rectangle's corners define; the picture's own edges give
// exactly the rectangle's numbers.
struct PlaneCorner {
    std::array<double, 2> position;
    std::array<double, 2> texCoord;
};

PlaneCorner CornerAt(const PlaneFrame& frame, int x, int y) {
    const bool rightEdge = x == frame.width;
    const bool bottomEdge = y == frame.height;
    const double fx = static_cast<double>(x) / frame.width;
    const double fy = static_cast<double>(y) / frame.height;
    return PlaneCorner{{x == 0      ? frame.left
                        : rightEdge ? frame.right
                                    : frame.left + (frame.right - frame.left) * fx,
                        y == 0       ? frame.top
                        : bottomEdge ? frame.bottom
                                     : frame.top + (frame.bottom - frame.top) * fy},
                       {frame.u0 + (x == 0      ? frame.hu
                                    : rightEdge ? frame.su - frame.hu
                                                : frame.hu + (frame.su - 2 * frame.hu) * fx),
                        frame.v0 + (y == 0       ? frame.hv
                                    : bottomEdge ? frame.sv - frame.hv
                                                 : frame.hv + (frame.sv - 2 * frame.hv) * fy)}};
}

// Reading a stored mesh back. The sides tried for a picture stop here, far beyond any picture a
// reader accepts.
constexpr int kLongestSide = 1 << 24;
// The most sides tried for one axis: a mesh so thin a sliver of its picture that its texture
// coordinates leave more open is not read back.
constexpr int kMostSidesTried = 4096;
// The most fits of one axis kept: more than one is rare, since the stored numbers of two
// corners pin the side and the anchor. (Not always: for a texture padded to a large power of
// two, six decimals leave a few dozen sides of an outline that reaches neither far edge alike,
// only one of which has the pieces on its grid; such a file may be taken as the user's.)
constexpr size_t kMostAxisFits = 8;
// How far from a whole pixel edge a stored position may read: the rounding of six decimals is a
// thousandth of a pixel, a single-precision position of a picture of a million pixels a few
// hundredths.
constexpr double kEdgeTolerance = 0.05;

// The start and end factors of one axis of an anchor (left and right for x, top and bottom for
// y) for the axis's variant 0 to 2; the origin 3 * variant of y + variant of x + 1 has both.
struct AxisAnchor {
    double start;
    double end;
};

int OriginOfVariants(int acrossVariant, int downVariant) {
    return 3 * downVariant + acrossVariant + 1;
}

AxisAnchor AxisAnchorOf(int axis, int variant) {
    const Anchor& anchor =
        AnchorOf(axis == 0 ? OriginOfVariants(variant, 0) : OriginOfVariants(0, variant));
    return axis == 0 ? AxisAnchor{anchor.left, anchor.right}
                     : AxisAnchor{anchor.top, anchor.bottom};
}

bool SameStored(double written, double stored, StoredPrecision precision) {
    if (precision == StoredPrecision::kSingle) {
        return static_cast<float>(written) == static_cast<float>(stored);
    }
    return std::fabs(written - stored) <= 6e-7;
}

// How the texture lies along one axis: its side in texels and the share of it the picture covers.
struct AxisMapping {
    int textureSide = 0;  // 0: no texture shape gives this side
    double share = 1.0;
};

// Which mappings one axis is fitted with: the texture shape's for a side alone (a shape without a
// largest side treats each axis alone); for the longer axis of a picture the largest side scales
// down (its texture is that side, whole); or for the shorter axis beside a longer one.
enum class AxisRole { kAlone, kLonger, kShorter };
struct AxisPlan {
    TextureShape shape;
    AxisRole role = AxisRole::kAlone;
    int longerSide = 0;  // with kShorter: the other axis's side
};

AxisMapping AxisMappingOf(const AxisPlan& plan, int axis, int side) {
    if (plan.role == AxisRole::kLonger) {
        // The largest sides are powers of two: every shape keeps the scaled side whole.
        const int largest = plan.shape.largestSide;
        return side > largest ? AxisMapping{largest, 1.0} : AxisMapping{};
    }
    int other = 1;
    if (plan.role == AxisRole::kShorter) {
        if (side > plan.longerSide) return AxisMapping{};
        other = plan.longerSide;
    }
    const TextureSides sides = axis == 0 ? ShapedTextureSides(side, other, plan.shape)
                                         : ShapedTextureSides(other, side, plan.shape);
    const int texture = axis == 0 ? sides.width : sides.height;
    const int resampled = axis == 0 ? sides.resampledWidth : sides.resampledHeight;
    if (texture < 1) return AxisMapping{};
    return AxisMapping{texture, static_cast<double>(resampled) / texture};
}

// The whole mapping a layout's sides get from a shape, as the conversion gives it.
TextureMapping MappingOf(int width, int height, const TextureShape& shape) {
    const TextureSides sides = ShapedTextureSides(width, height, shape);
    const PaddedExtent extent = PictureExtentInCanvas(sides.resampledWidth, sides.resampledHeight,
                                                      sides.width, sides.height);
    return TextureMapping{extent.u, extent.v, sides.width, sides.height};
}

// One axis of a stored mesh: the picture's side along it, the anchor's variant, the texture's
// mapping along it and each corner's pixel edge.
struct AxisFit {
    int side;
    int variant;
    AxisMapping mapping;
    std::vector<int> edges;
};

// The position and texture coordinate of pixel edges `first` and `last` along `axis` of a picture
// `side` pixels long with the variant's anchor and the mapping, as BuildPlaneMesh computes them.
std::array<std::array<double, 2>, 2> EdgesAsBuilt(int axis, int variant, int side,
                                                  const AxisMapping& mapping, int first, int last) {
    ConversionOptions options;
    options.textureOrigin = axis == 0 ? OriginOfVariants(variant, 0) : OriginOfVariants(0, variant);
    const PlaneFrame frame =
        axis == 0
            ? FrameOf(side, 1, options, TextureMapping{mapping.share, 1.0, mapping.textureSide, 0})
            : FrameOf(1, side, options, TextureMapping{1.0, mapping.share, 0, mapping.textureSide});
    const PlaneCorner low = axis == 0 ? CornerAt(frame, first, 0) : CornerAt(frame, 0, first);
    const PlaneCorner high = axis == 0 ? CornerAt(frame, last, 0) : CornerAt(frame, 0, last);
    return {{{low.position[axis], low.texCoord[axis]}, {high.position[axis], high.texCoord[axis]}}};
}

// The pixel edge of every corner along the axis for one side and anchor; false when a corner is
// not on a pixel edge of the picture.
bool EdgesOf(const StoredCorners& corners, int axis, int side, const AxisAnchor& anchor,
             std::vector<int>* edges) {
    const double step = anchor.end - anchor.start;
    edges->clear();
    for (const std::array<double, 2>& position : corners.position) {
        const double edge = (position[axis] / corners.positionScale - anchor.start * side) / step;
        const double whole = std::round(edge);
        // Written so that a number that is not one (NaN) fails too.
        if (!(std::fabs(edge - whole) <= kEdgeTolerance && whole >= 0 && whole <= side)) {
            return false;
        }
        edges->push_back(static_cast<int>(whole));
    }
    return true;
}

// A range of sides to try, first to last.
struct SideRange {
    double first;
    double last;
};

// The sides whose texture coordinates can span `texSpan` (within `tolerance`) over `span` pixel
// edges, for each way the plan's texture follows the side: the span is
// (share - 2 * halfTexel) * span / side. Each estimate is widened by a pixel, or by the sides one
// texel of a scaled-down texture spans, and kept to the sides that give that texture.
std::vector<SideRange> SideRangesOf(const AxisPlan& plan, double span, double texSpan,
                                    double tolerance) {
    std::vector<SideRange> ranges;
    const double lowSpan = texSpan - tolerance;
    const double highSpan = texSpan + tolerance;
    const double unbounded = kLongestSide;
    auto add = [&](double a, double b, double margin, double from, double to) {
        if (!(a == a) || !(b == b)) return;  // NaN
        const SideRange range{std::max(std::min(a, b) - margin, from),
                              std::min(std::max(a, b) + margin, to)};
        if (range.first <= range.last) ranges.push_back(range);
    };
    // The texture is the picture's own side: (1 - 1 / side) * span / side.
    auto own = [&](double from, double to) {
        add(std::floor((span - 1) / highSpan), lowSpan > 0 ? std::ceil(span / lowSpan) : unbounded,
            0, from, to);
    };
    // The texture's side is `texture` and covers the picture whole: (1 - 1 / texture) * span /
    // side.
    auto whole = [&](int texture, double from, double to) {
        const double share = 1.0 - 1.0 / texture;
        add(lowSpan > 0 ? share * span / lowSpan : unbounded, share * span / highSpan, 1, from, to);
    };
    const PowerOfTwoMode mode = plan.shape.powerOfTwo;
    const double scale = plan.role == AxisRole::kShorter
                             ? static_cast<double>(plan.shape.largestSide) / plan.longerSide
                             : 1.0;
    switch (plan.role) {
        case AxisRole::kLonger:
            whole(plan.shape.largestSide, plan.shape.largestSide + 1, unbounded);
            return ranges;
        case AxisRole::kAlone:
            if (mode != PowerOfTwoMode::kScale) own(1, unbounded);
            break;
        case AxisRole::kShorter:
            if (!(lowSpan > 0)) {
                // Scaled down to one texel, whose coordinates are all 0.5: every side that
                // scales down to it.
                add(span, 1.5 * plan.longerSide / plan.shape.largestSide + 1, 0, 1,
                    plan.longerSide);
            }
            if (mode != PowerOfTwoMode::kScale) {
                // Scaled down, unpadded (or padded by nothing): (1 - 1 / (scale * side)) * span /
                // side, solved by iteration.
                for (const double t : {lowSpan, highSpan}) {
                    if (!(t > 0)) continue;
                    double side = span / t;
                    for (int i = 0; i < 4; ++i) {
                        side = (1.0 - 1.0 / std::max(1.0, scale * side)) * span / t;
                    }
                    add(side, side, 2, 1, plan.longerSide);
                }
            }
            break;
    }
    if (mode == PowerOfTwoMode::kKeep) return ranges;
    for (int texture = 1; texture <= kLargestPowerOfTwoSide; texture *= 2) {
        // The sides (before any scaling down) whose texture this power of two is.
        const double from = mode == PowerOfTwoMode::kPad ? texture / 2.0 : texture / std::sqrt(2.0);
        const double to = mode == PowerOfTwoMode::kPad ? texture : texture * std::sqrt(2.0);
        const double upTo = plan.role == AxisRole::kShorter ? plan.longerSide : unbounded;
        if (mode == PowerOfTwoMode::kScale) {
            whole(texture, from / scale - 1, std::min(to / scale + 1, upTo));
            continue;
        }
        if (plan.role == AxisRole::kShorter) {
            // Scaled down to a side that is then padded: the span is (scaled - 1) / texture *
            // span / side, each scaled side giving the sides it could come from, kept to those
            // that scale down to it.
            if (!(lowSpan > 0)) continue;
            const int64_t largest = plan.shape.largestSide;
            const int64_t longer = plan.longerSide;
            for (int scaled = texture / 2 + 1; scaled <= texture; ++scaled) {
                const double first = std::floor((scaled - 1) * span / (highSpan * texture));
                const double last = std::ceil((scaled - 1) * span / (lowSpan * texture));
                for (double side = std::max(first, 1.0); side <= std::min(last, upTo); ++side) {
                    const auto candidate = static_cast<int64_t>(side);
                    if ((candidate * largest * 2 + longer) / (longer * 2) == scaled)
                        add(side, side, 0, 1, upTo);
                }
            }
            continue;
        }
        // Padded: the side over a power of two, (side - 1) / texture * span / side.
        auto padded = [&](double t) {
            const double rest = 1.0 - texture * t / span;
            return rest > 0 ? 1.0 / rest : unbounded;
        };
        add(padded(lowSpan), padded(highSpan), 1, from, to);
    }
    return ranges;
}

// The sides, anchors and mappings along `axis` that give the stored numbers of the corners at
// the lowest and the highest pixel edge, and every corner on a pixel edge. The texture
// coordinates' span over the pixel edges' span tells the side to within the stored precision for
// each way the plan's texture follows the side; each side of those ranges is tried with the
// three anchors.
std::vector<AxisFit> FitAxis(const StoredCorners& corners, int axis, const AxisPlan& plan) {
    std::vector<AxisFit> fits;
    // The lowest and highest pixel edges: positions grow with x and fall with y. (Texture
    // coordinates do not always tell: a side of one pixel has 0.5 at both edges.)
    const double order = axis == 0 ? 1.0 : -1.0;
    size_t low = 0;
    size_t high = 0;
    for (size_t i = 0; i < corners.position.size(); ++i) {
        if (order * corners.position[i][axis] < order * corners.position[low][axis]) low = i;
        if (order * corners.position[i][axis] > order * corners.position[high][axis]) high = i;
    }
    const double scale = corners.positionScale;
    const double lowPosition = corners.position[low][axis];
    const double highPosition = corners.position[high][axis];
    const double edgeSpan = std::fabs(highPosition - lowPosition) / scale / kUnitsPerPixel;
    const double span = std::round(edgeSpan);
    if (!(span >= 1 && span <= kLongestSide && std::fabs(edgeSpan - span) <= kEdgeTolerance)) {
        return fits;
    }
    const double texTolerance = corners.precision == StoredPrecision::kSingle ? 1.2e-7 : 6e-7;
    const double texSpan = corners.texCoord[high][axis] - corners.texCoord[low][axis];
    std::vector<SideRange> ranges = SideRangesOf(plan, span, texSpan, 2 * texTolerance);
    // Each side once, in rising order, the ranges merged.
    for (SideRange& range : ranges) {
        range.first = std::max(range.first, span);
        range.last = std::min(
            {range.last, static_cast<double>(kLongestSide), range.first + double{kMostSidesTried}});
    }
    std::sort(ranges.begin(), ranges.end(),
              [](const SideRange& a, const SideRange& b) { return a.first < b.first; });
    const int spanEdges = static_cast<int>(span);
    std::vector<int> edges;
    int tried = 0;  // every side up to this one has been tried
    for (const SideRange& range : ranges) {
        if (!(range.first <= range.last)) continue;
        const int first = std::max(tried + 1, static_cast<int>(std::ceil(range.first)));
        const int last = static_cast<int>(std::floor(range.last));
        for (int side = first; side <= last; ++side) {
            tried = side;
            const AxisMapping mapping = AxisMappingOf(plan, axis, side);
            if (mapping.textureSide < 1) continue;
            const double halfTexel = 0.5 / mapping.textureSide;
            for (int variant = 0; variant < 3; ++variant) {
                const AxisAnchor anchor = AxisAnchorOf(axis, variant);
                const double lowEdge = std::round((lowPosition / scale - anchor.start * side) /
                                                  (anchor.end - anchor.start));
                if (!(lowEdge >= 0 && lowEdge + spanEdges <= side)) continue;
                // A quick look at the texture coordinate before the mesh is built.
                if (std::fabs(halfTexel + (mapping.share - 2 * halfTexel) * lowEdge / side -
                              corners.texCoord[low][axis]) > 1e-5) {
                    continue;
                }
                const int lowAt = static_cast<int>(lowEdge);
                const auto built =
                    EdgesAsBuilt(axis, variant, side, mapping, lowAt, lowAt + spanEdges);
                const StoredPrecision precision = corners.precision;
                if (!SameStored(built[0][0] * scale, lowPosition, precision) ||
                    !SameStored(built[0][1], corners.texCoord[low][axis], precision) ||
                    !SameStored(built[1][0] * scale, highPosition, precision) ||
                    !SameStored(built[1][1], corners.texCoord[high][axis], precision) ||
                    !EdgesOf(corners, axis, side, anchor, &edges)) {
                    continue;
                }
                fits.push_back(AxisFit{side, variant, mapping, edges});
                if (fits.size() == kMostAxisFits) return fits;
            }
        }
    }
    return fits;
}

// The layouts of the fits of both axes whose corners make quads, with the shape's mapping for
// their sides.
void AddLayouts(const StoredCorners& corners, const std::vector<AxisFit>& across,
                const std::vector<AxisFit>& down, const TextureShape& shape,
                std::vector<PlaneLayout>* layouts) {
    const size_t count = corners.position.size();
    for (const AxisFit& x : across) {
        for (const AxisFit& y : down) {
            PlaneLayout layout;
            layout.width = x.side;
            layout.height = y.side;
            layout.textureOrigin = OriginOfVariants(x.variant, y.variant);
            layout.texture = MappingOf(x.side, y.side, shape);
            // The axes' mappings were each fitted for the side alone; the whole picture's shape
            // must give them both.
            if (layout.texture.width != x.mapping.textureSide ||
                layout.texture.height != y.mapping.textureSide ||
                layout.texture.u != x.mapping.share || layout.texture.v != y.mapping.share) {
                continue;
            }
            const bool known =
                std::any_of(layouts->begin(), layouts->end(), [&](const PlaneLayout& l) {
                    return l.width == layout.width && l.height == layout.height &&
                           l.textureOrigin == layout.textureOrigin &&
                           l.texture.width == layout.texture.width &&
                           l.texture.height == layout.texture.height &&
                           l.texture.u == layout.texture.u && l.texture.v == layout.texture.v;
                });
            if (known) continue;
            bool quads = true;
            // The corners of a quad: top-left, top-right, bottom-right, bottom-left.
            for (size_t q = 0; q < count && quads; q += 4) {
                const PixelRect piece{x.edges[q], y.edges[q], x.edges[q + 1], y.edges[q + 2]};
                quads = piece.left < piece.right && piece.top < piece.bottom &&
                        x.edges[q + 2] == piece.right && x.edges[q + 3] == piece.left &&
                        y.edges[q + 1] == piece.top && y.edges[q + 3] == piece.bottom;
                layout.pieces.push_back(piece);
            }
            if (quads) layouts->push_back(std::move(layout));
        }
    }
}

// The texture shapes the options can ask for: as it is, padded or scaled to powers of two (a DDS
// copy pads unless it scales), each with no largest side or one of those offered.
std::vector<TextureShape> TextureShapes() {
    std::vector<TextureShape> shapes;
    for (const int largest : {0, 2048, 4096, 8192}) {
        for (const PowerOfTwoMode mode :
             {PowerOfTwoMode::kKeep, PowerOfTwoMode::kPad, PowerOfTwoMode::kScale}) {
            TextureShape shape;
            shape.largestSide = largest;
            shape.powerOfTwo = mode;
            shapes.push_back(shape);
        }
    }
    return shapes;
}

}  // namespace

PlaneMaterial PlaneMaterialOf(const ConversionOptions& options) {
    PlaneMaterial material{};
    const bool version5 = options.mmdVersion == 5;
    material.normalZ = version5 && options.lightingOff == 1 ? 0.0 : -1.0;
    material.diffuseAlpha = version5 ? 1.0 : static_cast<double>(options.castShadowAlpha);
    if (version5) {
        material.emissive = 1.0;
    } else if (options.selfShadowLevel == kShadowNormal) {
        material.emissive = 0.6;
    } else if (options.selfShadowLevel == kShadowSlight) {
        material.emissive = 0.75;
    } else {
        material.emissive = 0.3;
    }
    return material;
}

// Each quad's corners placed and textured by CornerAt; the whole picture as one piece gives the
// rectangle itself.
PlaneMesh BuildPlaneMesh(int width, int height, const ConversionOptions& options,
                         const std::vector<PixelRect>& pieces, const TextureMapping& texture) {
    PlaneMesh mesh{};
    const PlaneFrame frame = FrameOf(width, height, options, texture);
    auto corner = [&](int x, int y) {
        const PlaneCorner at = CornerAt(frame, x, y);
        mesh.position.push_back(at.position);
        mesh.texCoord.push_back(at.texCoord);
    };
    const std::vector<PixelRect> whole = {PixelRect{0, 0, width, height}};
    const size_t count = pieces.empty() ? 1 : pieces.size();
    mesh.position.reserve(count * 4);
    mesh.texCoord.reserve(count * 4);
    for (const PixelRect& piece : pieces.empty() ? whole : pieces) {
        corner(piece.left, piece.top);
        corner(piece.right, piece.top);
        corner(piece.right, piece.bottom);
        corner(piece.left, piece.bottom);
    }

    const PlaneMaterial material = PlaneMaterialOf(options);
    mesh.normalZ = material.normalZ;
    mesh.diffuseAlpha = material.diffuseAlpha;
    mesh.emissive = material.emissive;
    return mesh;
}

std::vector<PlaneLayout> PlaneLayoutsOf(const StoredCorners& corners) {
    std::vector<PlaneLayout> layouts;
    const size_t count = corners.position.size();
    if (count == 0 || count % 4 != 0 || corners.texCoord.size() != count) return layouts;
    for (const TextureShape& shape : TextureShapes()) {
        if (shape.largestSide == 0) {
            const AxisPlan plan{shape, AxisRole::kAlone, 0};
            const std::vector<AxisFit> across = FitAxis(corners, 0, plan);
            if (across.empty()) continue;
            AddLayouts(corners, across, FitAxis(corners, 1, plan), shape, &layouts);
            continue;
        }
        // A largest side changes the texture only of a picture whose longer side is above it.
        for (const int longer : {0, 1}) {
            for (const AxisFit& fit :
                 FitAxis(corners, longer, AxisPlan{shape, AxisRole::kLonger, 0})) {
                const std::vector<AxisFit> shorter =
                    FitAxis(corners, 1 - longer, AxisPlan{shape, AxisRole::kShorter, fit.side});
                const std::vector<AxisFit> one = {fit};
                if (longer == 0) {
                    AddLayouts(corners, one, shorter, shape, &layouts);
                } else {
                    AddLayouts(corners, shorter, one, shape, &layouts);
                }
            }
        }
    }
    return layouts;
}

std::vector<ConversionOptions> MaterialOptionChoices() {
    std::vector<ConversionOptions> choices;
    for (const int version : {7, 5}) {
        for (const int lightingOff : {0, 1}) {
            for (const int level : {kShadowStrong, kShadowNormal, kShadowSlight}) {
                for (const float castShadowAlpha : {1.0f, kCastShadowOffAlpha}) {
                    ConversionOptions options;
                    options.mmdVersion = version;
                    options.lightingOff = lightingOff;
                    options.selfShadowLevel = level;
                    options.castShadowAlpha = castShadowAlpha;
                    choices.push_back(options);
                }
            }
        }
    }
    return choices;
}
