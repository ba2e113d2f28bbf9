// The outline mesh: pieces of the picture's rectangle that together cover its visible pixels
// (alpha above 0) with a margin for filtering, so the host draws, and writes depth for, little
// more than what shows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A piece in pixel edges: columns left to right - 1, rows top to bottom - 1.
struct PixelRect {
    int left;
    int top;
    int right;
    int bottom;
};

struct OutlineMesh {
    std::vector<PixelRect> pieces;  // never overlapping; one whole-picture piece at the least
    int cellSize = 1;  // side of the grid the pieces follow, in pixels: every covered pixel is
                       // within this many pixels (in x and in y) of a visible one
};

// The most pieces an outline has; each is drawn as two triangles, so 512 triangles at most.
constexpr size_t kMaxOutlinePieces = 256;
// The finest grid has at most this many cells along the longer side.
constexpr int kOutlineCellsAlongLongerSide = 128;

// The pieces that cover every visible pixel of a width x height RGBA block and its eight
// neighbours. The visible pixels, widened by one pixel, mark the cells of a grid; each row of
// cells is cut into runs, and runs that repeat from one row to the next become one piece. Where
// that gives more than kMaxOutlinePieces, the grid's cells are doubled until it does not. A
// picture without a transparent pixel, or without a visible one, is one whole piece.
OutlineMesh TraceOutline(const uint8_t* pixels, int width, int height);

// True when `pieces` could be TraceOutline's for a width x height picture: the whole picture as
// one piece, or at most kMaxOutlinePieces pieces inside it that are whole cells of one of the
// grids the tracing uses (its first cell size, doubled any number of times), cut at the
// picture's right and bottom edges. A mesh read back from a file is this program's only then.
bool IsOutlineOfGrid(const std::vector<PixelRect>& pieces, int width, int height);
