/*
 * Holds FilterPngRow and UnfilterPngRow to plain bytewise reference code over generated rows, and
 * AllPixelsOpaque to pixels altered one at a time. MakeRows supplies a row and the one above it;
 * FilteredBy applies one PNG filter, and ReferenceChoice tries all five and keeps the cheapest,
 * which FilterPngRow must reproduce byte for byte. UnfilterPngRow gets its input from FilteredBy,
 * not from FilterPngRow, so matching mistakes in the two cannot cancel out. Rows come from fixed
 * seeds, so a failure repeats.
 */
#include "image/png_filter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Row = std::vector<uint8_t>;

// The filters and libpng's default choice among them written out byte by byte, the way the
// writer chose before it worked sixteen bytes at a time.
uint8_t Paeth(int left, int above, int upperLeft) {
    // Computed in int, because the estimate ranges from -255 to 510. With left 10, above 20 and
    // upperLeft 12 it is 18, at distances 8, 2 and 6, so above is chosen. The format fixes the
    // order for ties: left, above, upperLeft.
    const int estimate = left + above - upperLeft;
    const int toLeft = std::abs(estimate - left);
    const int toAbove = std::abs(estimate - above);
    const int toUpperLeft = std::abs(estimate - upperLeft);
    if (toLeft <= toAbove && toLeft <= toUpperLeft) return static_cast<uint8_t>(left);
    return static_cast<uint8_t>(toAbove <= toUpperLeft ? above : upperLeft);
}

Row FilteredBy(int filter, const Row& row, const Row& above, size_t pixelBytes) {
    Row out(row.size());
    for (size_t i = 0; i < row.size(); ++i) {
        // This is the same channel one pixel back, not the previous byte. The first pixel has no
        // left neighbour and the format counts it as 0.
        const int left = i >= pixelBytes ? row[i - pixelBytes] : 0;
        const int upperLeft = i >= pixelBytes ? above[i - pixelBytes] : 0;
        // The average is taken in int, so 200 and 101 give 150 without losing the carry. Filter 0
        // predicts 0 and leaves the row as it is.
        const int predicted = filter == 1   ? left
                              : filter == 2 ? above[i]
                              : filter == 3 ? (left + above[i]) / 2
                              : filter == 4 ? Paeth(left, above[i], upperLeft)
                                            : 0;
        // Wraps modulo 256, which decoding undoes by adding: 5 - 10 is stored as 251.
        out[i] = static_cast<uint8_t>(row[i] - predicted);
    }
    return out;
}

Row ReferenceChoice(const Row& row, const Row& above, size_t pixelBytes) {
    Row best;
    uint64_t bestCost = UINT64_MAX;
    int bestFilter = 0;
    for (int filter = 0; filter < 5; ++filter) {
        const Row filtered = FilteredBy(filter, row, above, pixelBytes);
        uint64_t cost = 0;
        // Bytes count as signed distances from 0: 1 and 255 both cost 1, and 128 costs the most.
        for (const uint8_t byte : filtered) cost += byte < 128 ? byte : 256 - byte;
        // Strictly less, so a tie keeps the lower filter number: an all-zero row under an all-zero
        // row stays with filter 0.
        if (cost < bestCost) {
            best = filtered;
            bestCost = cost;
            bestFilter = filter;
        }
    }
    // The filter type goes in front of the row, as in a PNG file's data.
    best.insert(best.begin(), static_cast<uint8_t>(bestFilter));
    return best;
}

// Rows of several kinds, so that every filter wins somewhere: noise (None or Sub), a row like
// the one above (Up), smooth ramps across and down (Sub, Average, Paeth), runs of bytes near 0
// and near 255 (the signed cost's two ends) and bytes of 127, 128 and 129.
struct RowPair {
    Row above, row;
};

RowPair MakeRows(int kind, size_t bytes, uint32_t seed) {
    RowPair pair{Row(bytes), Row(bytes)};
    // The + 1 gives seed 0 a state other than 0, which xorshift could never leave.
    uint32_t state = seed * 2654435761u + 1;
    const auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    };
    for (size_t i = 0; i < bytes; ++i) {
        const uint8_t noise = static_cast<uint8_t>(next() & 7);
        switch (kind) {
            case 0:
                pair.above[i] = static_cast<uint8_t>(next());
                pair.row[i] = static_cast<uint8_t>(next());
                break;
            case 1:
                pair.above[i] = static_cast<uint8_t>(next());
                pair.row[i] = static_cast<uint8_t>(pair.above[i] + noise - 3);
                break;
            case 2:
                pair.above[i] = static_cast<uint8_t>(i * 3 + noise);
                // Uses the same noise as the byte above, so the two differ by exactly 5 and Up
                // turns the row into a constant.
                pair.row[i] = static_cast<uint8_t>(i * 3 + 5 + noise);
                break;
            case 3:
                pair.above[i] = static_cast<uint8_t>(i / 3 * 2);
                pair.row[i] = static_cast<uint8_t>(i / 3 * 2 + (i % 7 == 0 ? 200 : 1));
                break;
            case 4:
                pair.above[i] = static_cast<uint8_t>(127 + (next() % 3));
                pair.row[i] = static_cast<uint8_t>((next() & 1) != 0 ? 255 - noise : noise);
                break;
            default:
                pair.above[i] = static_cast<uint8_t>(next() % 2 == 0 ? 0 : 255);
                // Flipping the top bit turns 0 into 128 and 255 into 127. Both lie 128 from the
                // byte above modulo 256, the costliest difference for Up.
                pair.row[i] = static_cast<uint8_t>(pair.above[i] ^ (next() % 5 == 0 ? 128 : 0));
                break;
        }
    }
    return pair;
}

// Cases 0 to 4 and the default. A kind added to the switch is tested only once this number grows
// too.
constexpr int kRowKinds = 6;

// Every width from one pixel past several vectors, so that the first pixel, the whole vectors
// and the bytes after them meet at every offset, for both pixel sizes.
TEST(PngFilter, ChoosesAndFiltersAsTheBytewiseReference) {
    for (const size_t pixelBytes : {size_t{3}, size_t{4}}) {
        for (size_t width = 1; width <= 40; ++width) {
            for (int kind = 0; kind < kRowKinds; ++kind) {
                const size_t bytes = width * pixelBytes;
                const RowPair rows = MakeRows(kind, bytes, static_cast<uint32_t>(width + kind));
                for (const bool firstRow : {false, true}) {
                    // The format takes the row above a picture's first row as zeros.
                    const Row above = firstRow ? Row(bytes, 0) : rows.above;
                    SCOPED_TRACE(std::to_string(pixelBytes) + " bytes a pixel, width " +
                                 std::to_string(width) + ", kind " + std::to_string(kind) +
                                 (firstRow ? ", first row" : ""));
                    Row out(bytes + 1);
                    FilterPngRow(rows.row.data(), above.data(), bytes, pixelBytes, out.data());
                    ASSERT_EQ(out, ReferenceChoice(rows.row, above, pixelBytes));
                }
            }
        }
    }
}

TEST(PngFilter, ReconstructsEveryFilterType) {
    for (const size_t pixelBytes : {size_t{3}, size_t{4}}) {
        // In bytes these are 3, 6, 15, 18 and 99, or 4, 8, 20, 24 and 132, so lengths below, near
        // and well above sixteen are met.
        for (const size_t width : {size_t{1}, size_t{2}, size_t{5}, size_t{6}, size_t{33}}) {
            for (int kind = 0; kind < kRowKinds; ++kind) {
                const size_t bytes = width * pixelBytes;
                const RowPair rows = MakeRows(kind, bytes, static_cast<uint32_t>(width * 7 + kind));
                for (int filter = 0; filter < 5; ++filter) {
                    SCOPED_TRACE(std::to_string(pixelBytes) + " bytes a pixel, width " +
                                 std::to_string(width) + ", kind " + std::to_string(kind) +
                                 ", filter " + std::to_string(filter));
                    const Row filtered = FilteredBy(filter, rows.row, rows.above, pixelBytes);
                    // Filled with a marker so that a byte left unwritten shows, unless the row
                    // itself holds 0xEE there.
                    Row out(bytes, 0xEE);
                    ASSERT_TRUE(UnfilterPngRow(static_cast<uint8_t>(filter), filtered.data(),
                                               rows.above.data(), bytes, pixelBytes, out.data()));
                    EXPECT_EQ(out, rows.row);
                }
            }
        }
    }
    const Row row(8, 1);
    Row out(8);
    // PNG's filter types end at 4, so other values must be reported by the return value.
    for (const uint8_t filter : {uint8_t{5}, uint8_t{255}})
        EXPECT_FALSE(UnfilterPngRow(filter, row.data(), row.data(), 8, 4, out.data()));
}

TEST(PngFilter, OpaqueOnlyWhenEveryAlphaIsFull) {
    // Nine pixels are 36 bytes, two groups of sixteen and a remainder.
    for (size_t count = 1; count <= 9; ++count) {
        Row pixels(count * 4, 255);
        EXPECT_TRUE(AllPixelsOpaque(pixels.data(), count)) << count;
        for (size_t at = 0; at < count; ++at) {
            // 254 differs from 255 in the lowest bit alone and 127 in the highest, so a check of a
            // single bit would miss one of them.
            for (const uint8_t alpha : {uint8_t{0}, uint8_t{254}, uint8_t{127}}) {
                pixels[at * 4 + 3] = alpha;
                EXPECT_FALSE(AllPixelsOpaque(pixels.data(), count)) << count << " " << at;
            }
            // Restored so that the next position is again the lone pixel that is not opaque.
            pixels[at * 4 + 3] = 255;
            pixels[at * 4] = 0;  // colour bytes do not count
        }
        EXPECT_TRUE(AllPixelsOpaque(pixels.data(), count)) << count;
    }
}

}  // namespace
