#include "engine/edge_fill.h"

#include <algorithm>
#include <cstddef>
#include <new>
#include <vector>

#include "image/rgba_image.h"

namespace {

// Steps from the nearest visible pixel in rings of eight neighbours (0: visible). A side is at
// most 65535 pixels, so every distance fits; kUnreached is above them all.
using Distance = uint16_t;
constexpr Distance kUnreached = 0xFFFF;

// The first ring: each transparent pixel beside visible ones takes their colour averaged by
// alpha, so the faint pixels of an anti-aliased edge count little.
void ColourFirstRing(uint8_t* pixels, int width, int height, std::vector<Distance>* distance) {
    const size_t w = static_cast<size_t>(width);
    // Whether the column of three pixels around each pixel of the row holds a visible one: a
    // quick test that passes over the many transparent pixels far from any edge.
    std::vector<uint8_t> columnVisible(w);
    for (int y = 0; y < height; ++y) {
        const int top = y > 0 ? y - 1 : 0;
        const int bottom = y + 1 < height ? y + 1 : y;
        std::fill(columnVisible.begin(), columnVisible.end(), uint8_t{0});
        for (int ny = top; ny <= bottom; ++ny) {
            const uint8_t* row = pixels + static_cast<size_t>(ny) * w * 4;
            for (size_t x = 0; x < w; ++x) columnVisible[x] |= row[x * 4 + 3];
        }
        for (int x = 0; x < width; ++x) {
            const size_t i = static_cast<size_t>(y) * w + static_cast<size_t>(x);
            if ((*distance)[i] == 0) continue;
            const int left = x > 0 ? x - 1 : 0;
            const int right = x + 1 < width ? x + 1 : x;
            if ((columnVisible[left] | columnVisible[x] | columnVisible[right]) == 0) continue;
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
            (*distance)[i] = 1;
            for (int c = 0; c < 3; ++c) {
                pixels[i * 4 + c] = static_cast<uint8_t>((sum[c] + weight / 2) / weight);
            }
        }
    }
}

// One raster pass of the two-pass distance transform: each pixel looks at the four neighbours
// the pass has already visited (left and the row above forward; right and the row below
// backward) and, where one is nearer to the first ring than itself by more than a step, takes
// its distance plus one and its colour. The two passes give every pixel its exact ring, and the
// colour of a first-ring pixel that many steps away. Visible pixels (0) never win: a pixel that
// could take them is in the first ring, which is fixed.
void Propagate(uint8_t* pixels, int width, int height, Distance* distance, bool forward) {
    const ptrdiff_t w = width;
    const ptrdiff_t dir = forward ? 1 : -1;
    for (int step = 0; step < height; ++step) {
        const int y = forward ? step : height - 1 - step;
        const bool hasRowBefore = forward ? y > 0 : y + 1 < height;
        for (int pass = 0; pass < width; ++pass) {
            const int x = forward ? pass : width - 1 - pass;
            const ptrdiff_t i = static_cast<ptrdiff_t>(y) * w + x;
            Distance best = distance[i];
            if (best <= 1) continue;
            const bool hasBefore = forward ? x > 0 : x + 1 < width;
            const bool hasAfter = forward ? x + 1 < width : x > 0;
            ptrdiff_t from = i;
            auto consider = [&](ptrdiff_t n) {
                if (distance[n] + 1 < best) {
                    best = static_cast<Distance>(distance[n] + 1);
                    from = n;
                }
            };
            if (hasBefore) consider(i - dir);
            if (hasRowBefore) {
                const ptrdiff_t above = i - dir * w;
                if (hasBefore) consider(above - dir);
                consider(above);
                if (hasAfter) consider(above + dir);
            }
            if (from == i) continue;
            distance[i] = best;
            for (int c = 0; c < 3; ++c) pixels[i * 4 + c] = pixels[from * 4 + c];
        }
    }
}

}  // namespace

bool FillEdgeColours(uint8_t* pixels, int width, int height) {
    size_t count = 0;
    if (!CheckedImageBytes(width, height, 1, &count) || count == 0) return true;
    std::vector<Distance> distance;
    try {
        distance.resize(count);
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (size_t i = 0; i < count; ++i) distance[i] = pixels[i * 4 + 3] != 0 ? 0 : kUnreached;
    ColourFirstRing(pixels, width, height, &distance);
    Propagate(pixels, width, height, distance.data(), true);
    Propagate(pixels, width, height, distance.data(), false);
    return true;
}
