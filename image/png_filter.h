// The row filters of PNG's filter method 0 for 8-bit pictures of three or four bytes a pixel
// (RGB and RGBA): the writer's choice of filter for each row and the reader's reconstruction,
// both with SSE2, which every x86-64 processor has.
#pragma once

#include <cstddef>
#include <cstdint>

// Filter types of filter method 0, numbered as in the file.
enum PngFilterType : uint8_t {
    kPngFilterNone = 0,
    kPngFilterSub = 1,
    kPngFilterUp = 2,
    kPngFilterAverage = 3,
    kPngFilterPaeth = 4,
    kPngFilterTypeCount = 5,
};

// Filters one row of `rowBytes` bytes of `pixelBytes`-byte pixels (3 or 4) as libpng does by
// default: each of the five filters is tried and the one whose filtered bytes, read as signed
// values, have the least sum of magnitudes is kept, the first on a tie. `above` is the row
// above, all zero for the first row. `out` receives the filter's number followed by the
// filtered row (rowBytes + 1 bytes).
void FilterPngRow(const uint8_t* row, const uint8_t* above, size_t rowBytes, size_t pixelBytes,
                  uint8_t* out);

// Reconstructs one filtered row of `rowBytes` bytes of `pixelBytes`-byte pixels (3 or 4) from
// `filtered` into `out`, given the reconstructed row above (all zero for the first row). `out`
// may start before `filtered` in the same buffer, never after it (every byte is read before the
// bytes stored over it); `above` overlaps neither. False for a filter type beyond Paeth, which
// leaves `out` undefined.
bool UnfilterPngRow(uint8_t filter, const uint8_t* filtered, const uint8_t* above, size_t rowBytes,
                    size_t pixelBytes, uint8_t* out);

// Whether every one of `count` four-byte pixels has alpha (byte 3) 255.
bool AllPixelsOpaque(const uint8_t* rgba, size_t count);
