#include "image/png_filter.h"

#include <emmintrin.h>

#include <cstdlib>
#include <cstring>

#if !defined(__SSE2__) && !defined(_M_X64)
#error "The PNG filters are written for SSE2, which every x86-64 processor has"
#endif

namespace {

// ---- One byte at a time: the first pixel of a row and the bytes after the last whole vector.

uint8_t PaethPredictor(int left, int above, int upperLeft) {
    const int toLeft = std::abs(above - upperLeft);  // |estimate - left|
    const int toAbove = std::abs(left - upperLeft);
    const int toUpperLeft = std::abs(left + above - 2 * upperLeft);
    if (toLeft <= toAbove && toLeft <= toUpperLeft) return static_cast<uint8_t>(left);
    return static_cast<uint8_t>(toAbove <= toUpperLeft ? above : upperLeft);
}

// The byte `at` of the row filtered by `filter`; left and upper left are 0 before the row.
uint8_t FilteredByte(int filter, const uint8_t* row, const uint8_t* above, size_t at,
                     size_t pixelBytes) {
    const int left = at >= pixelBytes ? row[at - pixelBytes] : 0;
    const int upperLeft = at >= pixelBytes ? above[at - pixelBytes] : 0;
    int predicted = 0;
    switch (filter) {
        case kPngFilterSub:
            predicted = left;
            break;
        case kPngFilterUp:
            predicted = above[at];
            break;
        case kPngFilterAverage:
            predicted = (left + above[at]) >> 1;
            break;
        case kPngFilterPaeth:
            predicted = PaethPredictor(left, above[at], upperLeft);
            break;
        default:
            break;
    }
    return static_cast<uint8_t>(row[at] - predicted);
}

// What a filtered byte costs in libpng's measure: its magnitude as a signed value.
unsigned ByteCost(uint8_t filtered) {
    return filtered < 128 ? filtered : 256u - filtered;
}

// ---- Sixteen bytes at a time.

__m128i Load(const uint8_t* at) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

void Store(uint8_t* at, __m128i value) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at), value);
}

// Of each lane, `whenSet` where `mask` is all ones, `whenClear` where it is zero.
__m128i Select(__m128i mask, __m128i whenSet, __m128i whenClear) {
    return _mm_or_si128(_mm_and_si128(mask, whenSet), _mm_andnot_si128(mask, whenClear));
}

__m128i Abs16(__m128i value) {
    return _mm_max_epi16(value, _mm_sub_epi16(_mm_setzero_si128(), value));
}

// The Paeth predictor of eight 16-bit lanes holding bytes.
__m128i Paeth16(__m128i left, __m128i above, __m128i upperLeft) {
    const __m128i aboveStep = _mm_sub_epi16(above, upperLeft);
    const __m128i leftStep = _mm_sub_epi16(left, upperLeft);
    const __m128i toLeft = Abs16(aboveStep);
    const __m128i toAbove = Abs16(leftStep);
    const __m128i toUpperLeft = Abs16(_mm_add_epi16(aboveStep, leftStep));
    const __m128i notLeft =
        _mm_or_si128(_mm_cmpgt_epi16(toLeft, toAbove), _mm_cmpgt_epi16(toLeft, toUpperLeft));
    const __m128i notAbove = _mm_cmpgt_epi16(toAbove, toUpperLeft);
    return Select(notLeft, Select(notAbove, upperLeft, above), left);
}

// The Paeth predictor of sixteen bytes.
__m128i PaethBytes(__m128i left, __m128i above, __m128i upperLeft) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i low = Paeth16(_mm_unpacklo_epi8(left, zero), _mm_unpacklo_epi8(above, zero),
                                _mm_unpacklo_epi8(upperLeft, zero));
    const __m128i high = Paeth16(_mm_unpackhi_epi8(left, zero), _mm_unpackhi_epi8(above, zero),
                                 _mm_unpackhi_epi8(upperLeft, zero));
    return _mm_packus_epi16(low, high);
}

// (a + b) >> 1 of each byte: the rounded-up average less the bit it rounded.
__m128i FloorAverage(__m128i a, __m128i b) {
    return _mm_sub_epi8(_mm_avg_epu8(a, b), _mm_and_si128(_mm_xor_si128(a, b), _mm_set1_epi8(1)));
}

// The sum of ByteCost over sixteen bytes, in the two 64-bit halves.
__m128i VectorCost(__m128i filtered) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i magnitude = _mm_min_epu8(filtered, _mm_sub_epi8(zero, filtered));
    return _mm_sad_epu8(magnitude, zero);
}

uint64_t SumOfHalves(__m128i sums) {
    return static_cast<uint64_t>(_mm_cvtsi128_si64(sums)) +
           static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
}

// The row's sixteen bytes from `at` (which is at least a pixel in) filtered four ways.
struct FilteredVectors {
    __m128i sub, up, average, paeth;
};

FilteredVectors FilterVectors(const uint8_t* row, const uint8_t* above, size_t at,
                              size_t pixelBytes) {
    const __m128i current = Load(row + at);
    const __m128i left = Load(row + at - pixelBytes);
    const __m128i up = Load(above + at);
    const __m128i upperLeft = Load(above + at - pixelBytes);
    return {_mm_sub_epi8(current, left), _mm_sub_epi8(current, up),
            _mm_sub_epi8(current, FloorAverage(left, up)),
            _mm_sub_epi8(current, PaethBytes(left, up, upperLeft))};
}

__m128i FilterVector(int filter, const uint8_t* row, const uint8_t* above, size_t at,
                     size_t pixelBytes) {
    const FilteredVectors vectors = FilterVectors(row, above, at, pixelBytes);
    switch (filter) {
        case kPngFilterSub:
            return vectors.sub;
        case kPngFilterUp:
            return vectors.up;
        case kPngFilterAverage:
            return vectors.average;
        default:
            return vectors.paeth;
    }
}

// The bytes handled sixteen at a time: from the second pixel to the last whole vector.
size_t VectorEnd(size_t rowBytes, size_t pixelBytes) {
    if (rowBytes < pixelBytes + 16) return pixelBytes;
    return pixelBytes + (rowBytes - pixelBytes) / 16 * 16;
}

// ---- Reconstruction, a pixel at a time: each depends on the one before it.

// Pixels of a size known when compiled, so that their loads and stores are single moves.
template <size_t kPixelBytes>
__m128i LoadPixel(const uint8_t* at) {
    uint32_t value = 0;
    std::memcpy(&value, at, kPixelBytes);
    return _mm_cvtsi32_si128(static_cast<int>(value));
}

template <size_t kPixelBytes>
void StorePixel(uint8_t* at, __m128i pixel) {
    const uint32_t value = static_cast<uint32_t>(_mm_cvtsi128_si32(pixel));
    std::memcpy(at, &value, kPixelBytes);
}

// Sub, Average and Paeth, whose every pixel depends on the one reconstructed before it. Each
// pixel is read before its reconstruction is stored.
template <size_t kPixelBytes>
void UnfilterFromLeft(uint8_t filter, const uint8_t* filtered, const uint8_t* above,
                      size_t rowBytes, uint8_t* out) {
    const __m128i zero = _mm_setzero_si128();
    __m128i left = zero;
    if (filter == kPngFilterSub) {
        for (size_t at = 0; at < rowBytes; at += kPixelBytes) {
            left = _mm_add_epi8(LoadPixel<kPixelBytes>(filtered + at), left);
            StorePixel<kPixelBytes>(out + at, left);
        }
    } else if (filter == kPngFilterAverage) {
        for (size_t at = 0; at < rowBytes; at += kPixelBytes) {
            const __m128i up = LoadPixel<kPixelBytes>(above + at);
            left = _mm_add_epi8(LoadPixel<kPixelBytes>(filtered + at), FloorAverage(left, up));
            StorePixel<kPixelBytes>(out + at, left);
        }
    } else {
        // Paeth, in 16-bit lanes, where the pixel stays for the next one (the byte's wrap is a
        // mask), so that only the store packs it.
        const __m128i lowBytes = _mm_set1_epi16(0xFF);
        __m128i upperLeft = zero;
        for (size_t at = 0; at < rowBytes; at += kPixelBytes) {
            const __m128i up = _mm_unpacklo_epi8(LoadPixel<kPixelBytes>(above + at), zero);
            const __m128i stored = _mm_unpacklo_epi8(LoadPixel<kPixelBytes>(filtered + at), zero);
            left = _mm_and_si128(_mm_add_epi16(stored, Paeth16(left, up, upperLeft)), lowBytes);
            StorePixel<kPixelBytes>(out + at, _mm_packus_epi16(left, zero));
            upperLeft = up;
        }
    }
}

}  // namespace

void FilterPngRow(const uint8_t* row, const uint8_t* above, size_t rowBytes, size_t pixelBytes,
                  uint8_t* out) {
    const size_t vectorEnd = VectorEnd(rowBytes, pixelBytes);
    uint64_t costs[kPngFilterTypeCount] = {};
    for (size_t at = 0; at < rowBytes; at = at + 1 == pixelBytes ? vectorEnd : at + 1) {
        for (int filter = 0; filter < kPngFilterTypeCount; ++filter)
            costs[filter] += ByteCost(FilteredByte(filter, row, above, at, pixelBytes));
    }
    __m128i none = _mm_setzero_si128();
    __m128i sub = none, up = none, average = none, paeth = none;
    for (size_t at = pixelBytes; at < vectorEnd; at += 16) {
        const FilteredVectors vectors = FilterVectors(row, above, at, pixelBytes);
        none = _mm_add_epi64(none, VectorCost(Load(row + at)));
        sub = _mm_add_epi64(sub, VectorCost(vectors.sub));
        up = _mm_add_epi64(up, VectorCost(vectors.up));
        average = _mm_add_epi64(average, VectorCost(vectors.average));
        paeth = _mm_add_epi64(paeth, VectorCost(vectors.paeth));
    }
    costs[kPngFilterNone] += SumOfHalves(none);
    costs[kPngFilterSub] += SumOfHalves(sub);
    costs[kPngFilterUp] += SumOfHalves(up);
    costs[kPngFilterAverage] += SumOfHalves(average);
    costs[kPngFilterPaeth] += SumOfHalves(paeth);

    int best = kPngFilterNone;
    for (int filter = 1; filter < kPngFilterTypeCount; ++filter)
        if (costs[filter] < costs[best]) best = filter;
    out[0] = static_cast<uint8_t>(best);
    uint8_t* filtered = out + 1;
    if (best == kPngFilterNone) {
        std::memcpy(filtered, row, rowBytes);
        return;
    }
    for (size_t at = 0; at < rowBytes; at = at + 1 == pixelBytes ? vectorEnd : at + 1)
        filtered[at] = FilteredByte(best, row, above, at, pixelBytes);
    for (size_t at = pixelBytes; at < vectorEnd; at += 16)
        Store(filtered + at, FilterVector(best, row, above, at, pixelBytes));
}

bool UnfilterPngRow(uint8_t filter, const uint8_t* filtered, const uint8_t* above, size_t rowBytes,
                    size_t pixelBytes, uint8_t* out) {
    switch (filter) {
        case kPngFilterNone:
            std::memmove(out, filtered, rowBytes);
            return true;
        case kPngFilterUp: {
            // Sixteen bytes read, then stored.
            size_t at = 0;
            for (; at + 16 <= rowBytes; at += 16)
                Store(out + at, _mm_add_epi8(Load(filtered + at), Load(above + at)));
            for (; at < rowBytes; ++at) out[at] = static_cast<uint8_t>(filtered[at] + above[at]);
            return true;
        }
        case kPngFilterSub:
        case kPngFilterAverage:
        case kPngFilterPaeth:
            if (pixelBytes == 3) {
                UnfilterFromLeft<3>(filter, filtered, above, rowBytes, out);
            } else {
                UnfilterFromLeft<4>(filter, filtered, above, rowBytes, out);
            }
            return true;
        default:
            return false;
    }
}

bool AllPixelsOpaque(const uint8_t* rgba, size_t count) {
    const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    __m128i all = alphaMask;
    size_t pixel = 0;
    for (; pixel + 4 <= count; pixel += 4) all = _mm_and_si128(all, Load(rgba + 4 * pixel));
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(all, alphaMask), alphaMask)) != 0xFFFF)
        return false;
    for (; pixel < count; ++pixel)
        if (rgba[4 * pixel + 3] != 255) return false;
    return true;
}
