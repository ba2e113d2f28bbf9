#include "engine/edge_fill.h"

#include <cstddef>
#include <new>
#include <vector>

#include "image/rgba_image.h"

namespace {

// What the spreading knows of each pixel.
enum PixelState : uint8_t {
    kUnfilled = 0,  // transparent, not reached yet
    kVisible = 1,   // alpha above 0: a source, never changed
    kFilled = 2,    // transparent, coloured in an earlier ring
    kInRing = 3,    // transparent, in the ring being coloured now
};

struct Grid {
    int width;
    int height;
};

// Calls `visit` with the index of every pixel of the eight around (x, y) that lies inside.
template <typename Visit>
void ForEachNeighbour(const Grid& grid, int x, int y, Visit visit) {
    for (int dy = -1; dy <= 1; ++dy) {
        const int ny = y + dy;
        if (ny < 0 || ny >= grid.height) continue;
        for (int dx = -1; dx <= 1; ++dx) {
            const int nx = x + dx;
            if ((dx == 0 && dy == 0) || nx < 0 || nx >= grid.width) continue;
            visit(static_cast<size_t>(ny) * static_cast<size_t>(grid.width) +
                  static_cast<size_t>(nx));
        }
    }
}

// The colour of one pixel of the ring: its neighbours' that are visible (weighted by alpha, so
// the faint pixels of an anti-aliased edge count little) or filled before (all alike; a pixel of
// a later ring has no visible neighbour). Neighbours of the same ring are not read, so the ring
// is coloured the same in any order.
void ColourFromNeighbours(uint8_t* pixels, const std::vector<uint8_t>& state, const Grid& grid,
                          size_t index) {
    const int x = static_cast<int>(index % static_cast<size_t>(grid.width));
    const int y = static_cast<int>(index / static_cast<size_t>(grid.width));
    uint32_t sum[3] = {0, 0, 0};
    uint32_t weight = 0;
    ForEachNeighbour(grid, x, y, [&](size_t n) {
        if (state[n] != kVisible && state[n] != kFilled) return;
        const uint32_t w = state[n] == kVisible ? pixels[n * 4 + 3] : 1u;
        for (int c = 0; c < 3; ++c) sum[c] += w * pixels[n * 4 + c];
        weight += w;
    });
    // Every pixel of a ring touches the ring before, so the weight is never 0; rounded to
    // nearest.
    for (int c = 0; c < 3; ++c) {
        pixels[index * 4 + c] = static_cast<uint8_t>((sum[c] + weight / 2) / weight);
    }
}

}  // namespace

bool FillEdgeColours(uint8_t* pixels, int width, int height) {
    size_t count = 0;
    if (!CheckedImageBytes(width, height, 1, &count) || count == 0) return true;
    const Grid grid{width, height};
    std::vector<uint8_t> state;
    std::vector<size_t> ring;
    std::vector<size_t> next;
    try {
        state.assign(count, kUnfilled);
        for (size_t i = 0; i < count; ++i) {
            if (pixels[i * 4 + 3] != 0) state[i] = kVisible;
        }
        // The first ring: transparent pixels with a visible neighbour.
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const size_t i =
                    static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
                if (state[i] != kUnfilled) continue;
                bool touches = false;
                ForEachNeighbour(grid, x, y,
                                 [&](size_t n) { touches = touches || state[n] == kVisible; });
                if (touches) ring.push_back(i);
            }
        }
        for (size_t i : ring) state[i] = kInRing;
        while (!ring.empty()) {
            for (size_t i : ring) ColourFromNeighbours(pixels, state, grid, i);
            for (size_t i : ring) state[i] = kFilled;
            next.clear();
            for (size_t i : ring) {
                ForEachNeighbour(grid, static_cast<int>(i % static_cast<size_t>(width)),
                                 static_cast<int>(i / static_cast<size_t>(width)), [&](size_t n) {
                                     if (state[n] != kUnfilled) return;
                                     state[n] = kInRing;
                                     next.push_back(n);
                                 });
            }
            ring.swap(next);
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}
