#include "engine/plane_mesh.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <utility>

#include "engine/animation_effect_piece.h"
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
    int cells = 0;  // an animation's sheet: its cells along the axis and their side
    int cellSide = 0;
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

// The stored corners at the lowest and the highest pixel edge along one axis, what is stored
// there, and how many pixel edges lie between them.
struct AxisSpan {
    size_t low = 0;
    size_t high = 0;
    double lowPosition = 0;
    double highPosition = 0;
    int edges = 0;
    double texSpan = 0;    // the texture coordinates' span from the lowest to the highest edge
    double tolerance = 0;  // how far two stored texture coordinates may be from their numbers
};

// The span of the corners along `axis`; false when it is not a whole number of pixels.
bool AxisSpanOf(const StoredCorners& corners, int axis, AxisSpan* span) {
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
    span->low = low;
    span->high = high;
    span->lowPosition = corners.position[low][axis];
    span->highPosition = corners.position[high][axis];
    const double edgeSpan =
        std::fabs(span->highPosition - span->lowPosition) / scale / kUnitsPerPixel;
    const double edges = std::round(edgeSpan);
    if (!(edges >= 1 && edges <= kLongestSide && std::fabs(edgeSpan - edges) <= kEdgeTolerance)) {
        return false;
    }
    span->edges = static_cast<int>(edges);
    span->texSpan = corners.texCoord[high][axis] - corners.texCoord[low][axis];
    span->tolerance = 2 * (corners.precision == StoredPrecision::kSingle ? 1.2e-7 : 6e-7);
    return true;
}

// Tries a picture `side` pixels long along `axis`, its texture lying as `mapping` says, with
// each of the three anchors: keeps those whose corners at the span's ends are built as stored
// and whose corners all lie on pixel edges. False once `fits` holds `most`.
bool TryAxisSide(const StoredCorners& corners, int axis, const AxisSpan& span, int side,
                 const AxisMapping& mapping, size_t most, std::vector<AxisFit>* fits) {
    const double scale = corners.positionScale;
    const double lowTex = corners.texCoord[span.low][axis];
    const double halfTexel = 0.5 / mapping.textureSide;
    for (int variant = 0; variant < 3; ++variant) {
        const AxisAnchor anchor = AxisAnchorOf(axis, variant);
        const double lowEdge = std::round((span.lowPosition / scale - anchor.start * side) /
                                          (anchor.end - anchor.start));
        if (!(lowEdge >= 0 && lowEdge + span.edges <= side)) continue;
        // A quick look at the texture coordinate before the mesh is built.
        if (std::fabs(halfTexel + (mapping.share - 2 * halfTexel) * lowEdge / side - lowTex) >
            1e-5) {
            continue;
        }
        const int lowAt = static_cast<int>(lowEdge);
        const auto built = EdgesAsBuilt(axis, variant, side, mapping, lowAt, lowAt + span.edges);
        const StoredPrecision precision = corners.precision;
        std::vector<int> edges;
        if (!SameStored(built[0][0] * scale, span.lowPosition, precision) ||
            !SameStored(built[0][1], lowTex, precision) ||
            !SameStored(built[1][0] * scale, span.highPosition, precision) ||
            !SameStored(built[1][1], corners.texCoord[span.high][axis], precision) ||
            !EdgesOf(corners, axis, side, anchor, &edges)) {
            continue;
        }
        fits->push_back(AxisFit{side, variant, mapping, std::move(edges)});
        if (fits->size() == most) return false;
    }
    return true;
}

// The sides, anchors and mappings along `axis` that give the stored numbers of the corners at
// the lowest and the highest pixel edge, and every corner on a pixel edge. The texture
// coordinates' span over the pixel edges' span tells the side to within the stored precision for
// each way the plan's texture follows the side; each side of those ranges is tried with the
// three anchors.
std::vector<AxisFit> FitAxis(const StoredCorners& corners, int axis, const AxisPlan& plan) {
    std::vector<AxisFit> fits;
    AxisSpan span;
    if (!AxisSpanOf(corners, axis, &span)) return fits;
    std::vector<SideRange> ranges = SideRangesOf(plan, span.edges, span.texSpan, span.tolerance);
    // Each side once, in rising order, the ranges merged.
    for (SideRange& range : ranges) {
        range.first = std::max(range.first, static_cast<double>(span.edges));
        range.last = std::min(
            {range.last, static_cast<double>(kLongestSide), range.first + double{kMostSidesTried}});
    }
    std::sort(ranges.begin(), ranges.end(),
              [](const SideRange& a, const SideRange& b) { return a.first < b.first; });
    int tried = 0;  // every side up to this one has been tried
    for (const SideRange& range : ranges) {
        if (!(range.first <= range.last)) continue;
        const int first = std::max(tried + 1, static_cast<int>(std::ceil(range.first)));
        const int last = static_cast<int>(std::floor(range.last));
        for (int side = first; side <= last; ++side) {
            tried = side;
            const AxisMapping mapping = AxisMappingOf(plan, axis, side);
            if (mapping.textureSide < 1) continue;
            if (!TryAxisSide(corners, axis, span, side, mapping, kMostAxisFits, &fits)) {
                return fits;
            }
        }
    }
    return fits;
}

// An animation's sheet: its largest side is one the options offer, the largest when none is
// asked for.
constexpr int kSheetLargestSides[] = {2048, 4096, 8192};
constexpr int kLongestSheetSide = 8192;
// The most fits of one axis of an animation's plane kept. One frame's side with its anchor is
// usually one or two, but on a large sheet six decimals leave many cell sides and sheets alike.
constexpr size_t kMostAnimationAxisFits = 4096;
// The most sides with their anchors of one axis whose sheets are tried. A cell of one column or
// row of a scaled sheet gives a frame of many sides the same two stored edges, though few of
// those frames have a sheet whose first cell it is.
constexpr size_t kMostAnimationSides = 256;

// The share of a sheet's texture one cell covers along an axis, as FrameCellMapping computes it:
// the cell's share of the sheet times the sheet's share of the texture (1 unpadded).
double CellShare(int cellSide, int sheetSide, int textureSide) {
    const double sheetShare =
        textureSide == sheetSide ? 1.0 : static_cast<double>(sheetSide) / textureSide;
    return sheetShare * (cellSide / static_cast<double>(sheetSide));
}

// Where the lowest pixel edge of a span lies for a side along an axis with one anchor: at
// `at + by * side`, rounded.
struct LowEdgeOfSide {
    double at;
    double by;
};

// Whether a side from `first` to `last`, with one of the anchors, can give the texture coordinate
// stored at the span's lowest edge, the texture coordinates starting half a texel in and spanning
// `texelSpan` over the side: TryAxisSide's quick look, for a range of sides at once.
bool MayStartAsStored(const LowEdgeOfSide (&anchors)[3], double lowTex, int first, int last,
                      double halfTexel, double texelSpan) {
    for (const LowEdgeOfSide& edge : anchors) {
        const double lowest = std::max(0.0, edge.at + edge.by * first - 0.5);
        const double highest = edge.at + edge.by * last + 0.5;
        if (!(highest >= 0)) continue;
        const double least = halfTexel + texelSpan * lowest / last;
        const double most = halfTexel + texelSpan * highest / first;
        if (lowTex >= least - 1e-5 && lowTex <= most + 1e-5) return true;
    }
    return false;
}

// The fits along `axis` of an animation's first cell: the texture is the sheet, as it is or
// padded to a power of two, of `cells` cells along the axis each `cellSide` texels long; the
// frame's side is the cell's, or larger when the frames were scaled down into the sheet, as the
// texture coordinates' span over the pixel edges' span tells.
std::vector<AxisFit> FitAnimationAxis(const StoredCorners& corners, int axis) {
    std::vector<AxisFit> fits;
    AxisSpan span;
    if (!AxisSpanOf(corners, axis, &span)) return fits;
    LowEdgeOfSide anchors[3];
    for (int variant = 0; variant < 3; ++variant) {
        const AxisAnchor anchor = AxisAnchorOf(axis, variant);
        const double step = anchor.end - anchor.start;
        anchors[variant] = {span.lowPosition / corners.positionScale / step, -anchor.start / step};
    }
    const double lowTex = corners.texCoord[span.low][axis];
    // The sides per unit of texture coordinates the span allows, at least and at most.
    const double leastSides = span.edges / (span.texSpan + span.tolerance);
    // (Coordinates that span nothing are a cell one texel across, or a frame too large for its
    // cell to be told.)
    const double mostSides =
        span.texSpan > span.tolerance ? span.edges / (span.texSpan - span.tolerance) : 0.0;
    for (int cells = 1; cells <= kMaxEffectFrames; ++cells) {
        // A cell spans less than 1 / cells of the texture, and its frame, at least as long as the
        // cell and the span, at most mostSides / cells.
        const double longestFrame = mostSides / cells + 2;
        if (longestFrame < span.edges && cells > 1) break;
        const int longestCell = static_cast<int>(
            std::min(static_cast<double>(kLongestSheetSide / cells), longestFrame));
        for (int cellSide = 1; cellSide <= longestCell; ++cellSide) {
            const int sheetSide = cells * cellSide;
            // The sheet as it is and padded to a power of two, once when its side is one.
            const int padded = static_cast<int>(std::bit_ceil(static_cast<unsigned>(sheetSide)));
            const int textureSides[] = {sheetSide, padded};
            for (size_t t = 0; t < (padded == sheetSide ? 1u : 2u); ++t) {
                const int textureSide = textureSides[t];
                // The texture coordinates span the cell less a texel over the frame's side.
                const double halfTexel = 0.5 / textureSide;
                const double texelSpan = (cellSide - 1) * (2 * halfTexel);
                int first = std::max(cellSide, span.edges);
                int last = first;
                if (texelSpan > 0) {
                    // (Coordinates that span almost nothing ask for sides beyond any picture.)
                    const double least = std::ceil(texelSpan * leastSides) - 1;
                    if (!(least <= kLongestSide)) continue;
                    first = std::max(first, static_cast<int>(std::max(least, 0.0)));
                    last = static_cast<int>(
                        std::min({std::floor(texelSpan * mostSides) + 1, double{kLongestSide},
                                  static_cast<double>(first) + kMostSidesTried}));
                } else if (cellSide != span.edges) {
                    // A cell one texel across gives every edge the same coordinate: only a frame
                    // of that one pixel, unscaled, is read back.
                    continue;
                }
                if (first <= last &&
                    MayStartAsStored(anchors, lowTex, first, last, halfTexel, texelSpan)) {
                    const AxisMapping mapping{
                        textureSide, CellShare(cellSide, sheetSide, textureSide), cells, cellSide};
                    for (int side = first; side <= last; ++side) {
                        if (!TryAxisSide(corners, axis, span, side, mapping, kMostAnimationAxisFits,
                                         &fits)) {
                            return fits;
                        }
                    }
                }
            }
        }
    }
    return fits;
}

bool SameMapping(const TextureMapping& a, const TextureMapping& b) {
    return a.u == b.u && a.v == b.v && a.width == b.width && a.height == b.height && a.u0 == b.u0 &&
           a.v0 == b.v0;
}

// The pieces whose corners the two axes' pixel edges give; false when the corners of some quad
// (top-left, top-right, bottom-right, bottom-left) do not make a rectangle.
bool PiecesOf(const AxisFit& x, const AxisFit& y, std::vector<PixelRect>* pieces) {
    pieces->clear();
    for (size_t q = 0; q + 3 < x.edges.size(); q += 4) {
        const PixelRect piece{x.edges[q], y.edges[q], x.edges[q + 1], y.edges[q + 2]};
        if (!(piece.left < piece.right && piece.top < piece.bottom &&
              x.edges[q + 2] == piece.right && x.edges[q + 3] == piece.left &&
              y.edges[q + 1] == piece.top && y.edges[q + 3] == piece.bottom)) {
            return false;
        }
        pieces->push_back(piece);
    }
    return true;
}

// The layouts of the fits of both axes whose corners make quads, with the shape's mapping for
// their sides.
void AddLayouts(const std::vector<AxisFit>& across, const std::vector<AxisFit>& down,
                const TextureShape& shape, std::vector<PlaneLayout>* layouts) {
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
                           SameMapping(l.texture, layout.texture);
                });
            if (!known && PiecesOf(x, y, &layout.pieces)) layouts->push_back(std::move(layout));
        }
    }
}

bool SameSheet(const SpriteSheetLayout& a, const SpriteSheetLayout& b) {
    return a.frameCount == b.frameCount && a.columns == b.columns && a.rows == b.rows &&
           a.cellWidth == b.cellWidth && a.cellHeight == b.cellHeight;
}

// The first fit of each side and anchor, at most kMostAnimationSides of them.
std::vector<const AxisFit*> DistinctSides(const std::vector<AxisFit>& fits) {
    std::vector<const AxisFit*> distinct;
    for (const AxisFit& fit : fits) {
        const bool known = std::any_of(distinct.begin(), distinct.end(), [&](const AxisFit* d) {
            return d->side == fit.side && d->variant == fit.variant;
        });
        if (known) continue;
        distinct.push_back(&fit);
        if (distinct.size() == kMostAnimationSides) break;
    }
    return distinct;
}

// The sheet's grid counts and textures that `fits` of one side and anchor allow along their axis.
struct AxisSheets {
    std::vector<bool> cells = std::vector<bool>(kMaxEffectFrames + 1, false);
    std::vector<AxisMapping> mappings;
};

AxisSheets SheetsOfSide(const std::vector<AxisFit>& fits, const AxisFit& of) {
    AxisSheets sheets;
    for (const AxisFit& fit : fits) {
        if (fit.side != of.side || fit.variant != of.variant) continue;
        sheets.cells[static_cast<size_t>(fit.mapping.cells)] = true;
        sheets.mappings.push_back(fit.mapping);
    }
    return sheets;
}

bool AllowsCell(const AxisSheets& sheets, int cells, int textureSide, double share) {
    return sheets.cells[static_cast<size_t>(cells)] &&
           std::any_of(sheets.mappings.begin(), sheets.mappings.end(), [&](const AxisMapping& m) {
               return m.cells == cells && m.textureSide == textureSide && m.share == share;
           });
}

// The frame counts whose sheets can have the columns and rows the two axes allow: rows of
// `columns` cells, the last one at least partly filled.
std::vector<int> FrameCountsOf(const AxisSheets& across, const AxisSheets& down, int frameCount) {
    std::vector<bool> possible(kMaxEffectFrames + 1, false);
    for (int columns = 1; columns <= kMaxEffectFrames; ++columns) {
        if (!across.cells[static_cast<size_t>(columns)]) continue;
        for (int rows = 1; (rows - 1) * columns < kMaxEffectFrames; ++rows) {
            if (!down.cells[static_cast<size_t>(rows)]) continue;
            for (int n = (rows - 1) * columns + 1; n <= std::min(rows * columns, kMaxEffectFrames);
                 ++n) {
                possible[static_cast<size_t>(n)] = true;
            }
        }
    }
    std::vector<int> counts;
    for (int n = 2; n <= kMaxEffectFrames; ++n) {
        if (possible[static_cast<size_t>(n)] && (frameCount == 0 || n == frameCount)) {
            counts.push_back(n);
        }
    }
    return counts;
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

TextureMapping FrameCellMapping(const SpriteSheetLayout& layout, int index,
                                const TextureMapping& sheet) {
    const double sheetWidth = layout.sheetWidth;
    const double sheetHeight = layout.sheetHeight;
    const int column = index % layout.columns;
    const int row = index / layout.columns;
    // The cell's share of the sheet, times the sheet's share of the texture.
    return TextureMapping{sheet.u * (layout.cellWidth / sheetWidth),
                          sheet.v * (layout.cellHeight / sheetHeight),
                          sheet.width > 0 ? sheet.width : layout.sheetWidth,
                          sheet.height > 0 ? sheet.height : layout.sheetHeight,
                          sheet.u * (column * layout.cellWidth / sheetWidth),
                          sheet.v * (row * layout.cellHeight / sheetHeight)};
}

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
            AddLayouts(across, FitAxis(corners, 1, plan), shape, &layouts);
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
                    AddLayouts(one, shorter, shape, &layouts);
                } else {
                    AddLayouts(shorter, one, shape, &layouts);
                }
            }
        }
    }
    return layouts;
}

std::vector<PlaneLayout> AnimationPlaneLayoutsOf(const StoredCorners& corners, int frameCount) {
    std::vector<PlaneLayout> layouts;
    const size_t count = corners.position.size();
    if (count == 0 || count % 4 != 0 || corners.texCoord.size() != count) return layouts;
    if (frameCount != 0 && (frameCount < 2 || frameCount > kMaxEffectFrames)) return layouts;
    const std::vector<AxisFit> across = FitAnimationAxis(corners, 0);
    if (across.empty()) return layouts;
    const std::vector<AxisFit> down = FitAnimationAxis(corners, 1);
    TextureShape padShape;
    padShape.powerOfTwo = PowerOfTwoMode::kPad;
    std::vector<PixelRect> pieces;
    for (const AxisFit* x : DistinctSides(across)) {
        const AxisSheets acrossSheets = SheetsOfSide(across, *x);
        for (const AxisFit* y : DistinctSides(down)) {
            if (!PiecesOf(*x, *y, &pieces)) continue;
            const AxisSheets downSheets = SheetsOfSide(down, *y);
            // Every sheet the conversion lays out for the frame's size and a frame count the
            // axes allow, as it is and padded; kept when its first cell is what both axes hold.
            for (const int frames : FrameCountsOf(acrossSheets, downSheets, frameCount)) {
                for (const int largestSide : kSheetLargestSides) {
                    SpriteSheetLayout sheet;
                    if (!ChooseSpriteSheetLayout(x->side, y->side, frames, largestSide, &sheet) ||
                        !acrossSheets.cells[static_cast<size_t>(sheet.columns)] ||
                        !downSheets.cells[static_cast<size_t>(sheet.rows)]) {
                        continue;
                    }
                    // The sheet as it is, and padded to power-of-two sides as the conversion
                    // shapes it (never scaled); a sheet of such sides already once.
                    for (const bool padded : {false, true}) {
                        const TextureMapping sheetTexture =
                            padded ? MappingOf(sheet.sheetWidth, sheet.sheetHeight, padShape)
                                   : TextureMapping{};
                        if (padded && sheetTexture.width == sheet.sheetWidth &&
                            sheetTexture.height == sheet.sheetHeight) {
                            continue;
                        }
                        const TextureMapping cell = FrameCellMapping(sheet, 0, sheetTexture);
                        if (!AllowsCell(acrossSheets, sheet.columns, cell.width, cell.u) ||
                            !AllowsCell(downSheets, sheet.rows, cell.height, cell.v)) {
                            continue;
                        }
                        const int origin = OriginOfVariants(x->variant, y->variant);
                        // One layout for each first cell, or with a frame count for each sheet.
                        const bool known =
                            std::any_of(layouts.begin(), layouts.end(), [&](const PlaneLayout& l) {
                                return l.width == x->side && l.height == y->side &&
                                       l.textureOrigin == origin && SameMapping(l.texture, cell) &&
                                       (frameCount == 0 ||
                                        (SameSheet(l.sheet, sheet) &&
                                         SameMapping(l.sheetTexture, sheetTexture)));
                            });
                        if (known) continue;
                        layouts.push_back(PlaneLayout{x->side, y->side, origin, pieces, cell, sheet,
                                                      sheetTexture});
                    }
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
