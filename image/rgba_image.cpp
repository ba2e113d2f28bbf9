#include "image/rgba_image.h"

#include <bit>
#include <cstring>
#include <new>
#include <utility>

#include "base/diagnostics.h"
#include "image/file_handle.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace {

// A picture's block is written once from end to end by its reader. Backed by 4 KiB pages, a
// 4096 x 4096 block takes 16384 page faults on that first pass; where the kernel keeps huge
// pages for regions that ask for them, the aligned inside of a large block asks, and takes 32.
void PreferHugePages(uint8_t* block, size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr uintptr_t kHugePage = uintptr_t{2} << 20;
    if (block == nullptr || bytes < 4 * kHugePage) return;
    const uintptr_t start = (reinterpret_cast<uintptr_t>(block) + kHugePage - 1) & ~(kHugePage - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(block) + bytes) & ~(kHugePage - 1);
    if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
#else
    (void)block;
    (void)bytes;
#endif
}

}  // namespace

bool ExceedsPixelBudget(const char* path, uint64_t width, uint64_t height) {
    // Each side fits in 32 bits, so the product does not overflow.
    if (width * height <= kPictureMaxPixels) return false;
    ReportOversizedPicture(path, {width, height, kPictureMaxPixels, true});
    return true;
}

PixelBlock AllocateBlock(size_t bytes) {
    PixelBlock block(new (std::nothrow) uint8_t[bytes == 0 ? 1 : bytes]);
    PreferHugePages(block.get(), bytes);
    return block;
}

bool CheckedImageBytes(int64_t width, int64_t height, int64_t bytesPerPixel, size_t* bytes) {
    if (width < 0 || height < 0 || bytesPerPixel < 0) return false;
    size_t product = 0;
    if (__builtin_mul_overflow(static_cast<uint64_t>(width), static_cast<uint64_t>(height),
                               &product) ||
        __builtin_mul_overflow(product, static_cast<uint64_t>(bytesPerPixel), &product)) {
        return false;
    }
    *bytes = product;
    return true;
}

void StoreCornerColor(const uint8_t* rgbaBlock, uint8_t* corner) {
    if (corner == nullptr) return;
    corner[0] = rgbaBlock[2];
    corner[1] = rgbaBlock[1];
    corner[2] = rgbaBlock[0];
}

void FlipRows(uint8_t* block, int width, int height) {
    if (width <= 0 || height <= 1) return;
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    // Exchanging byte by byte needs no scratch row, so the flip cannot fail.
    for (int i = 0; i < height / 2; ++i) {
        uint8_t* top = block + static_cast<size_t>(i) * rowBytes;
        uint8_t* bottom = block + static_cast<size_t>(height - 1 - i) * rowBytes;
        for (size_t b = 0; b < rowBytes; ++b) std::swap(top[b], bottom[b]);
    }
}

void SwapRedBlue(uint8_t* block, int width, int height) {
    if (width <= 0 || height <= 0) return;
    CopySwappingRedBlue(block, block, static_cast<size_t>(width) * static_cast<size_t>(height));
}

void CopySwappingRedBlue(const uint8_t* from, uint8_t* to, size_t count) {
    if constexpr (std::endian::native == std::endian::little) {
        // Whole pixels as words, so the loop vectorizes: bytes 0 and 2 are the word's lowest
        // and third byte.
        for (size_t i = 0; i < count; ++i) {
            uint32_t pixel;
            std::memcpy(&pixel, from + i * 4, 4);
            pixel = (pixel & 0xFF00FF00u) | ((pixel >> 16) & 0xFFu) | ((pixel & 0xFFu) << 16);
            std::memcpy(to + i * 4, &pixel, 4);
        }
    } else {
        for (size_t i = 0; i < count; ++i) {
            const uint8_t red = from[i * 4];
            to[i * 4] = from[i * 4 + 2];
            to[i * 4 + 1] = from[i * 4 + 1];
            to[i * 4 + 2] = red;
            to[i * 4 + 3] = from[i * 4 + 3];
        }
    }
}

bool WriteBottomUpBgra(FILE* file, const uint8_t* block, int width, int height) {
    if (width <= 0 || height <= 0) return true;
    const size_t rowPixels = static_cast<size_t>(width);
    const size_t rowBytes = rowPixels * 4;
    const size_t chunkRows = RowsPerChunk(rowBytes);
    PixelBlock chunk = AllocateBlock(chunkRows * rowBytes);
    if (!chunk) return false;
    size_t rows = 0;
    for (int y = height; y-- > 0;) {
        CopySwappingRedBlue(block + static_cast<size_t>(y) * rowBytes,
                            chunk.get() + rows * rowBytes, rowPixels);
        if (++rows == chunkRows || y == 0) {
            if (std::fwrite(chunk.get(), 1, rows * rowBytes, file) != rows * rowBytes) return false;
            rows = 0;
        }
    }
    return true;
}

void ExpandBgrToRgba(uint8_t* block, int width, int height) {
    if (width <= 0 || height <= 0) return;
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    // From the last pixel down: pixel i's destination (4i..4i+3) only overlaps source bytes of
    // pixels at or above i, which have been read already.
    for (size_t i = pixels; i-- > 0;) {
        const uint8_t blue = block[i * 3];
        const uint8_t green = block[i * 3 + 1];
        const uint8_t red = block[i * 3 + 2];
        block[i * 4] = red;
        block[i * 4 + 1] = green;
        block[i * 4 + 2] = blue;
        block[i * 4 + 3] = 255;
    }
}

PictureResult ReadPicture(const char* path, PictureDecoder decode) {
    PictureResult read;
    {
        const ScopedReaderCapture capture(&read.detail, &read.oversized);
        read.code = decode(path, &read);
    }
    if (read.code != kImageOk) {
        read.pixels.reset();
        read.width = 0;
        read.height = 0;
    }
    return read;
}
