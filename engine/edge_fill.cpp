#include "engine/edge_fill.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "image/rgba_image.h"

namespace {

// Steps from the nearest visible pixel in rings of eight neighbours (0: visible). A side is at
// most 65535 pixels, so every distance fits; kUnreached is above them all.
using Distance = uint16_t;
constexpr Distance kFirstRing = 1;
constexpr Distance kUnreached = 0xFFFF;

// The pixels of a row that the passes may change: from first to last, both included, every
// pixel neither visible nor in the first ring. Empty when first > last.
struct Span {
    int first;
    int last;
};

// Everything the fill works in, taken before a pixel changes. Rows of flags and distances have
// one cell of padding at each end (the cell at -1 is data()[0]), so that a pixel's neighbours
// need no bounds test: flags there are 0 (nothing visible), distances kUnreached (never nearer).
struct Workspace {
    PixelBlock forwardDistances;      // width x height Distances: each pixel after the forward pass
    std::vector<Span> spans;          // a row each
    std::vector<uint8_t> visible[3];  // alpha above 0, for the rows above, at and below a row
    std::vector<uint8_t> nearColumn;  // the three above in the same column hold a visible pixel
    std::vector<uint8_t> firstRing;   // unpadded; rounded up to whole 8-byte words of zeros
    std::vector<Distance> before;     // the row the pass finished last
    std::vector<Distance> current;
    std::vector<Distance> fromBefore;  // the nearest of the three neighbours in `before`, plus one
};

bool TakeWorkspace(int width, int height, Workspace* space) {
    size_t bytes = 0;
    if (!CheckedImageBytes(width, height, sizeof(Distance), &bytes)) return false;
    space->forwardDistances = AllocateBlock(bytes);
    if (!space->forwardDistances) return false;
    const size_t padded = static_cast<size_t>(width) + 2;
    try {
        space->spans.resize(static_cast<size_t>(height));
        for (std::vector<uint8_t>& row : space->visible) row.assign(padded, 0);
        space->nearColumn.assign(padded, 0);
        space->firstRing.assign((static_cast<size_t>(width) + 7) / 8 * 8, 0);
        space->before.assign(padded, kUnreached);
        space->current.assign(padded, kUnreached);
        space->fromBefore.assign(padded, kUnreached);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void MarkVisible(const uint8_t* row, int width, uint8_t* visible) {
    for (int x = 0; x < width; ++x) visible[x] = row[static_cast<size_t>(x) * 4 + 3] != 0 ? 1 : 0;
}

// Each transparent pixel beside visible ones takes their colour averaged by alpha, so that the
// faint pixels of an anti-aliased edge count little.
void ColourFirstRingPixel(uint8_t* pixels, int width, int height, int x, int y) {
    const size_t w = static_cast<size_t>(width);
    const int top = y > 0 ? y - 1 : 0;
    const int bottom = y + 1 < height ? y + 1 : y;
    const int left = x > 0 ? x - 1 : 0;
    const int right = x + 1 < width ? x + 1 : x;
    uint32_t weight = 0;
    uint32_t sum[3] = {0, 0, 0};
    for (int ny = top; ny <= bottom; ++ny) {
        const uint8_t* row = pixels + static_cast<size_t>(ny) * w * 4;
        for (int nx = left; nx <= right; ++nx) {
            const uint8_t* n = row + static_cast<size_t>(nx) * 4;
            for (int c = 0; c < 3; ++c) sum[c] += n[3] * n[c];
            weight += n[3];
        }
    }
    uint8_t* p = pixels + (static_cast<size_t>(y) * w + static_cast<size_t>(x)) * 4;
    for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>((sum[c] + weight / 2) / weight);
}

// The row's starting distances (0 visible, 1 first ring, kUnreached further) from the visible
// flags of it and of the rows beside it, its first ring coloured, and the span of its further
// pixels.
Span StartRow(uint8_t* pixels, int width, int height, int y, Workspace* space) {
    const uint8_t* above = space->visible[0].data() + 1;
    const uint8_t* here = space->visible[1].data() + 1;
    const uint8_t* below = space->visible[2].data() + 1;
    uint8_t* nearColumn = space->nearColumn.data() + 1;
    for (int x = -1; x <= width; ++x) nearColumn[x] = above[x] | here[x] | below[x];
    Distance* start = space->current.data() + 1;
    uint8_t* firstRing = space->firstRing.data();
    for (int x = 0; x < width; ++x) {
        const bool nearVisible = (nearColumn[x - 1] | nearColumn[x] | nearColumn[x + 1]) != 0;
        const bool ring = here[x] == 0 && nearVisible;
        firstRing[x] = ring ? 1 : 0;
        start[x] = here[x] != 0 ? 0 : ring ? kFirstRing : kUnreached;
    }
    // Most words hold no first-ring pixel: eight flags are tested at once.
    for (int x = 0; x < width; x += 8) {
        uint64_t word = 0;
        std::memcpy(&word, firstRing + x, sizeof(word));
        if (word == 0) continue;
        for (int i = x; i < x + 8 && i < width; ++i) {
            if (firstRing[i] != 0) ColourFirstRingPixel(pixels, width, height, i, y);
        }
    }
    Span span{0, width - 1};
    while (span.first < width && start[span.first] != kUnreached) ++span.first;
    while (span.last > span.first && start[span.last] != kUnreached) --span.last;
    return span;
}

// One row of a raster pass of the two-pass distance transform: each pixel of the span looks at
// the four neighbours the pass has already visited (the one before it in the row and three in
// the row before) and, where one is nearer to the first ring than itself by more than a step,
// takes its distance plus one and its colour, the first such neighbour in the order before,
// before-diagonal, straight, after-diagonal winning a tie. Step is +1 for the forward pass (left
// to right, rows downward), -1 for the backward one. The two passes give every pixel its exact
// ring, and the colour of a first-ring pixel that many steps away. Visible pixels (0) never win:
// a pixel that could take them is in the first ring, which is fixed.
template <int kStep>
void SpreadAlongRow(const Distance* before, Distance* row, Distance* fromBefore, uint8_t* colours,
                    const uint8_t* beforeColours, Span span) {
    for (int x = span.first; x <= span.last; ++x) {
        const Distance nearest = std::min(std::min(before[x - 1], before[x]), before[x + 1]);
        fromBefore[x] = static_cast<Distance>(nearest + (nearest != kUnreached ? 1 : 0));
    }
    const int begin = kStep > 0 ? span.first : span.last;
    const int end = kStep > 0 ? span.last + 1 : span.first - 1;
    int previous = row[begin - kStep];
    for (int x = begin; x != end; x += kStep) {
        const int start = row[x];
        if (start <= kFirstRing) {
            // Visible and first-ring pixels keep their distance: the inside of a shape is passed
            // over four pixels at a time.
            while (kStep > 0 ? x + 4 < end : x - 4 > end) {
                uint64_t next = 0;
                std::memcpy(&next, row + (kStep > 0 ? x + 1 : x - 4), sizeof(next));
                if ((next & 0xFFFEFFFEFFFEFFFEu) != 0) break;
                x += 4 * kStep;
            }
            previous = row[x];
            continue;
        }
        const int alongRow = previous + 1;
        const int best = std::min<int>(fromBefore[x], alongRow);
        if (best >= start) {
            previous = start;
            continue;
        }
        row[x] = static_cast<Distance>(best);
        previous = best;
        const int offset = before[x - kStep] + 1 == best ? -kStep
                           : before[x] + 1 == best       ? 0
                                                         : kStep;
        const uint8_t* source =
            alongRow == best ? colours + (x - kStep) * 4 : beforeColours + (x + offset) * 4;
        // Pixels are moved whole: a source and its target are both transparent, so alpha stays 0.
        std::memcpy(colours + x * 4, source, 4);
    }
}

}  // namespace

bool FillEdgeColours(uint8_t* pixels, int width, int height) {
    size_t count = 0;
    if (!CheckedImageBytes(width, height, 1, &count) || count == 0) return true;
    Workspace space;
    if (!TakeWorkspace(width, height, &space)) return false;
    const size_t w = static_cast<size_t>(width);
    auto* forward = reinterpret_cast<Distance*>(space.forwardDistances.get());
    const size_t rowBytes = w * 4;

    // The forward pass starts each row, so the first ring is coloured and measured as the pass
    // reaches it; the first ring reads only visible neighbours, which the pass leaves alone.
    MarkVisible(pixels, width, space.visible[2].data() + 1);
    for (int y = 0; y < height; ++y) {
        std::rotate(space.visible, space.visible + 1, space.visible + 3);
        if (y + 1 < height) {
            MarkVisible(pixels + (y + 1) * rowBytes, width, space.visible[2].data() + 1);
        } else {
            std::fill(space.visible[2].begin(), space.visible[2].end(), uint8_t{0});
        }
        const Span span = StartRow(pixels, width, height, y, &space);
        space.spans[static_cast<size_t>(y)] = span;
        if (span.first <= span.last) {
            SpreadAlongRow<1>(space.before.data() + 1, space.current.data() + 1,
                              space.fromBefore.data() + 1, pixels + y * rowBytes,
                              y > 0 ? pixels + (y - 1) * rowBytes : nullptr, span);
        }
        std::memcpy(forward + y * w, space.current.data() + 1, w * sizeof(Distance));
        std::swap(space.before, space.current);
    }

    std::fill(space.before.begin(), space.before.end(), kUnreached);
    for (int y = height - 1; y >= 0; --y) {
        std::memcpy(space.current.data() + 1, forward + y * w, w * sizeof(Distance));
        const Span span = space.spans[static_cast<size_t>(y)];
        if (span.first <= span.last) {
            SpreadAlongRow<-1>(space.before.data() + 1, space.current.data() + 1,
                               space.fromBefore.data() + 1, pixels + y * rowBytes,
                               y + 1 < height ? pixels + (y + 1) * rowBytes : nullptr, span);
        }
        std::swap(space.before, space.current);
    }
    return true;
}
