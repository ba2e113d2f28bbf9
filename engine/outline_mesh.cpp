#include "engine/outline_mesh.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <utility>

namespace {

// Which cells of a grid hold a visible pixel or one of its neighbours, a row of cells after
// another.
struct CellGrid {
    int columns = 0;
    int rows = 0;
    int cellSize = 1;
    std::vector<uint8_t> marked;

    bool At(int column, int row) const {
        return marked[static_cast<size_t>(row) * static_cast<size_t>(columns) +
                      static_cast<size_t>(column)] != 0;
    }
};

int CeilDiv(int value, int divisor) {
    return value / divisor + (value % divisor != 0 ? 1 : 0);
}

uint32_t Pixel(const uint8_t* row, int x) {
    uint32_t pixel = 0;
    std::memcpy(&pixel, row + static_cast<size_t>(x) * 4, sizeof(pixel));
    return pixel;
}

// The widening of the visible pixels by one, taken per cell: a cell column of a pixel row is
// marked when the row holds a visible pixel in the cell or in the column on either side of it,
// and that row marks its own row of cells and those the pixel rows above and below it are in.
// One pass over the rows, testing whole pixels; it also tells whether the picture has a visible
// and a transparent pixel at all.
struct CellMarks {
    CellGrid grid;
    bool anyVisible = false;
    bool anyTransparent = false;
};

CellMarks MarkCells(const uint8_t* pixels, int width, int height, int cellSize) {
    CellMarks marks;
    CellGrid& grid = marks.grid;
    grid.cellSize = cellSize;
    grid.columns = CeilDiv(width, cellSize);
    grid.rows = CeilDiv(height, cellSize);
    grid.marked.assign(static_cast<size_t>(grid.columns) * static_cast<size_t>(grid.rows), 0);
    // The alpha byte of a pixel read as one 32-bit word, whatever the byte order.
    const uint8_t alphaBytes[4] = {0, 0, 0, 0xFF};
    uint32_t alphaMask = 0;
    std::memcpy(&alphaMask, alphaBytes, sizeof(alphaMask));
    std::vector<uint32_t> cellAlpha(static_cast<size_t>(grid.columns));
    std::vector<uint8_t> rowCells(static_cast<size_t>(grid.columns));
    uint32_t anyAlpha = 0;
    bool anyTransparent = false;
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = pixels + static_cast<size_t>(y) * static_cast<size_t>(width) * 4;
        uint32_t rowAlpha = 0;
        for (int c = 0; c < grid.columns; ++c) {
            const int first = c * cellSize;
            const int end = std::min(width, first + cellSize);
            uint32_t alpha = 0;
            uint32_t transparent = 0;
            for (int x = first; x < end; ++x) {
                const uint32_t pixel = Pixel(row, x);
                alpha |= pixel;
                transparent |= (pixel & alphaMask) == 0 ? 1u : 0u;
            }
            cellAlpha[static_cast<size_t>(c)] = alpha & alphaMask;
            anyTransparent |= transparent != 0;
            rowAlpha |= alpha;
        }
        anyAlpha |= rowAlpha;
        if ((rowAlpha & alphaMask) == 0) continue;
        for (int c = 0; c < grid.columns; ++c) {
            const int first = c * cellSize;
            const int end = std::min(width, first + cellSize);
            uint32_t alpha = cellAlpha[static_cast<size_t>(c)];
            if (first > 0) alpha |= Pixel(row, first - 1) & alphaMask;
            if (end < width) alpha |= Pixel(row, end) & alphaMask;
            rowCells[static_cast<size_t>(c)] = alpha != 0 ? 1 : 0;
        }
        // The pixel's row and the rows above and below it.
        const int firstRow = std::max(0, y - 1) / cellSize;
        const int lastRow = std::min(height - 1, y + 1) / cellSize;
        for (int r = firstRow; r <= lastRow; ++r) {
            uint8_t* cells = grid.marked.data() + static_cast<size_t>(r) * grid.columns;
            for (int c = 0; c < grid.columns; ++c) cells[c] |= rowCells[static_cast<size_t>(c)];
        }
    }
    marks.anyVisible = (anyAlpha & alphaMask) != 0;
    marks.anyTransparent = anyTransparent;
    return marks;
}

// The grid with cells twice as large: a cell is marked when any of its four was.
CellGrid Coarser(const CellGrid& fine) {
    CellGrid grid;
    grid.cellSize = fine.cellSize * 2;
    grid.columns = CeilDiv(fine.columns, 2);
    grid.rows = CeilDiv(fine.rows, 2);
    grid.marked.assign(static_cast<size_t>(grid.columns) * static_cast<size_t>(grid.rows), 0);
    for (int r = 0; r < fine.rows; ++r) {
        for (int c = 0; c < fine.columns; ++c) {
            if (fine.At(c, r)) {
                grid.marked[static_cast<size_t>(r / 2) * grid.columns +
                            static_cast<size_t>(c / 2)] = 1;
            }
        }
    }
    return grid;
}

struct Run {
    int first;  // cells first to end - 1
    int end;
    int topRow;  // the row of cells where the piece of this run starts
};

// The runs of marked cells, pieces made of runs repeated row after row, in cell units.
std::vector<PixelRect> MergeRuns(const CellGrid& grid, size_t limit) {
    std::vector<PixelRect> pieces;
    std::vector<Run> open;
    std::vector<Run> current;
    for (int r = 0; r <= grid.rows; ++r) {
        current.clear();
        for (int c = 0; r < grid.rows && c < grid.columns;) {
            if (!grid.At(c, r)) {
                ++c;
                continue;
            }
            const int first = c;
            while (c < grid.columns && grid.At(c, r)) ++c;
            current.push_back(Run{first, c, r});
        }
        // Both lists are in column order: a run continues an open piece of the same span.
        size_t k = 0;
        for (const Run& run : open) {
            while (k < current.size() && current[k].first < run.first) ++k;
            if (k < current.size() && current[k].first == run.first && current[k].end == run.end) {
                current[k].topRow = run.topRow;
                continue;
            }
            pieces.push_back(PixelRect{run.first, run.topRow, run.end, r});
            if (pieces.size() > limit) return pieces;
        }
        open.swap(current);
    }
    return pieces;
}

}  // namespace

OutlineMesh TraceOutline(const uint8_t* pixels, int width, int height) {
    OutlineMesh mesh;
    mesh.pieces.push_back(PixelRect{0, 0, width, height});
    if (width <= 0 || height <= 0) return mesh;
    const int longer = std::max(width, height);
    CellMarks marks = MarkCells(pixels, width, height,
                                std::max(1, CeilDiv(longer, kOutlineCellsAlongLongerSide)));
    if (!marks.anyVisible || !marks.anyTransparent) return mesh;
    CellGrid grid = std::move(marks.grid);
    for (;;) {
        std::vector<PixelRect> pieces = MergeRuns(grid, kMaxOutlinePieces);
        if (pieces.size() <= kMaxOutlinePieces) {
            for (PixelRect& piece : pieces) {
                piece.left *= grid.cellSize;
                piece.top *= grid.cellSize;
                piece.right = std::min(width, piece.right * grid.cellSize);
                piece.bottom = std::min(height, piece.bottom * grid.cellSize);
            }
            mesh.pieces = std::move(pieces);
            mesh.cellSize = grid.cellSize;
            return mesh;
        }
        // One cell is one piece at most, so this ends.
        grid = Coarser(grid);
    }
}

bool IsOutlineOfGrid(const std::vector<PixelRect>& pieces, int width, int height) {
    if (width <= 0 || height <= 0 || pieces.empty() || pieces.size() > kMaxOutlinePieces) {
        return false;
    }
    const PixelRect& only = pieces.front();
    if (pieces.size() == 1 && only.left == 0 && only.top == 0 && only.right == width &&
        only.bottom == height) {
        return true;
    }
    const int longer = std::max(width, height);
    auto onGrid = [](int edge, int end, int cellSize) {
        return edge == end || edge % cellSize == 0;
    };
    // The cells double until one covers the picture.
    for (int cellSize = std::max(1, CeilDiv(longer, kOutlineCellsAlongLongerSide));;
         cellSize *= 2) {
        const bool whole = std::all_of(pieces.begin(), pieces.end(), [&](const PixelRect& piece) {
            return piece.left >= 0 && piece.top >= 0 && piece.left < piece.right &&
                   piece.top < piece.bottom && piece.right <= width && piece.bottom <= height &&
                   piece.left % cellSize == 0 && piece.top % cellSize == 0 &&
                   onGrid(piece.right, width, cellSize) && onGrid(piece.bottom, height, cellSize);
        });
        if (whole) return true;
        if (cellSize >= longer) return false;
    }
}
