#include "engine/outline_mesh.h"

#include <algorithm>
#include <cstddef>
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

CellGrid MarkCells(const uint8_t* pixels, int width, int height, int cellSize) {
    CellGrid grid;
    grid.cellSize = cellSize;
    grid.columns = CeilDiv(width, cellSize);
    grid.rows = CeilDiv(height, cellSize);
    grid.marked.assign(static_cast<size_t>(grid.columns) * static_cast<size_t>(grid.rows), 0);
    std::vector<uint8_t> rowCells(static_cast<size_t>(grid.columns));
    for (int y = 0; y < height; ++y) {
        std::fill(rowCells.begin(), rowCells.end(), uint8_t{0});
        bool any = false;
        const uint8_t* row = pixels + static_cast<size_t>(y) * static_cast<size_t>(width) * 4;
        for (int x = 0; x < width; ++x) {
            if (row[static_cast<size_t>(x) * 4 + 3] == 0) continue;
            any = true;
            const int first = std::max(0, x - 1) / cellSize;
            const int last = std::min(width - 1, x + 1) / cellSize;
            for (int c = first; c <= last; ++c) rowCells[static_cast<size_t>(c)] = 1;
        }
        if (!any) continue;
        // The pixel's row and the rows above and below it.
        const int firstRow = std::max(0, y - 1) / cellSize;
        const int lastRow = std::min(height - 1, y + 1) / cellSize;
        for (int r = firstRow; r <= lastRow; ++r) {
            uint8_t* cells = grid.marked.data() + static_cast<size_t>(r) * grid.columns;
            for (int c = 0; c < grid.columns; ++c) cells[c] |= rowCells[static_cast<size_t>(c)];
        }
    }
    return grid;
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
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    bool anyVisible = false;
    bool anyTransparent = false;
    for (size_t i = 0; i < count && !(anyVisible && anyTransparent); ++i) {
        (pixels[i * 4 + 3] != 0 ? anyVisible : anyTransparent) = true;
    }
    if (!anyVisible || !anyTransparent) return mesh;

    const int longer = std::max(width, height);
    CellGrid grid = MarkCells(pixels, width, height,
                              std::max(1, CeilDiv(longer, kOutlineCellsAlongLongerSide)));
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
