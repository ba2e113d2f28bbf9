#include "image/png_image_data.h"

#include <libdeflate.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "image/file_handle.h"
#include "image/png_filter.h"
#include "image/rgba_image.h"

namespace {

constexpr size_t kRgbaBytes = 4;
constexpr size_t kChunkHeaderBytes = 8;  // length and type
constexpr size_t kChunkCrcBytes = 4;
constexpr uint32_t kMaxChunkLength = 0x7FFFFFFFu;  // PNG's limit on a chunk's length
constexpr char kImageDataType[4] = {'I', 'D', 'A', 'T'};

uint32_t Be32(const uint8_t* bytes) {
    return static_cast<uint32_t>(bytes[0]) << 24 | static_cast<uint32_t>(bytes[1]) << 16 |
           static_cast<uint32_t>(bytes[2]) << 8 | bytes[3];
}

int64_t Tell(FILE* file) {
#ifdef _WIN32
    return _ftelli64(file);
#else
    return ftello(file);
#endif
}

bool Seek(FILE* file, int64_t position) {
#ifdef _WIN32
    return _fseeki64(file, position, SEEK_SET) == 0;
#else
    return fseeko(file, static_cast<off_t>(position), SEEK_SET) == 0;
#endif
}

bool ReadExactly(FILE* file, void* to, size_t bytes) {
    return std::fread(to, 1, bytes, file) == bytes;
}

struct DecompressorFree {
    void operator()(libdeflate_decompressor* decompressor) const {
        libdeflate_free_decompressor(decompressor);
    }
};

// Reads `bytes` bytes into `to` through `bounce` (a chunk's size), updating `crc` on the way.
// Read straight into a fresh buffer, each page would be filled by the system's read, and under
// Wine, which probes every page of a read's buffer first, that costs each page two faults.
bool ReadThrough(FILE* file, uint8_t* to, size_t bytes, uint8_t* bounce, uint32_t* crc) {
    while (bytes > 0) {
        const size_t piece = std::min(bytes, kStreamChunkBytes);
        if (!ReadExactly(file, bounce, piece)) return false;
        *crc = libdeflate_crc32(*crc, bounce, piece);
        std::memcpy(to, bounce, piece);
        to += piece;
        bytes -= piece;
    }
    return true;
}

// The zlib stream the consecutive IDAT chunks from the file's position hold, joined, into
// `stream` (`capacity` bytes); false on a chunk cut short, a length beyond the format's limit
// or a CRC that does not hold. The first chunk is an IDAT (libpng has read its type).
bool GatherImageData(FILE* file, uint8_t* stream, size_t capacity, size_t* streamBytes) {
    PixelBlock bounce = AllocateBlock(kStreamChunkBytes);
    if (!bounce) return false;
    size_t gathered = 0;
    for (bool first = true;; first = false) {
        uint8_t header[kChunkHeaderBytes];
        const size_t headerBytes = std::fread(header, 1, sizeof header, file);
        if (headerBytes == 0 && !first) break;  // the file ends after an IDAT chunk
        if (headerBytes != sizeof header) return false;
        if (std::memcmp(header + 4, kImageDataType, 4) != 0) break;
        const uint32_t length = Be32(header);
        if (length > kMaxChunkLength || length > capacity - gathered) return false;
        uint32_t crc = libdeflate_crc32(0, header + 4, 4);
        uint8_t storedCrc[kChunkCrcBytes];
        if (!ReadThrough(file, stream + gathered, length, bounce.get(), &crc) ||
            !ReadExactly(file, storedCrc, sizeof storedCrc) || crc != Be32(storedCrc)) {
            return false;
        }
        gathered += length;
    }
    *streamBytes = gathered;
    return true;
}

// Unfilters the filtered rows, which end where the block ends, into four-byte pixels from the
// block's start. Four-byte rows are reconstructed straight into their place, which starts at or
// before their filtered bytes (UnfilterPngRow allows that), with the row above already in its
// place; three-byte rows pass through two small buffers on their way to being widened. The pixels
// of row y end at or before the start of the filtered row y + 1, so no row is overwritten before
// it is read.
bool UnfilterIntoBlock(const PngImageDataLayout& layout, const uint8_t* filtered, uint8_t* block) {
    const size_t width = layout.width;
    const size_t rowBytes = width * layout.pixelBytes;
    const size_t blockRowBytes = width * kRgbaBytes;
    PixelBlock rowBuffers = AllocateBlock(2 * rowBytes);
    if (!rowBuffers) return false;
    uint8_t* packedRows[2] = {rowBuffers.get(), rowBuffers.get() + rowBytes};
    std::memset(packedRows[1], 0, rowBytes);  // the row above the first
    const uint8_t* above = packedRows[1];
    for (size_t y = 0; y < layout.height; ++y) {
        const uint8_t* in = filtered + y * (rowBytes + 1);
        uint8_t* pixels = block + y * blockRowBytes;
        if (layout.pixelBytes == kRgbaBytes) {
            if (!UnfilterPngRow(in[0], in + 1, above, rowBytes, kRgbaBytes, pixels)) return false;
            above = pixels;
            continue;
        }
        uint8_t* current = packedRows[y % 2];
        if (!UnfilterPngRow(in[0], in + 1, above, rowBytes, layout.pixelBytes, current))
            return false;
        above = current;
        for (size_t x = 0; x < width; ++x) {
            pixels[4 * x] = current[3 * x];
            pixels[4 * x + 1] = current[3 * x + 1];
            pixels[4 * x + 2] = current[3 * x + 2];
            pixels[4 * x + 3] = 255;
        }
    }
    return true;
}

bool DecodeFromHere(FILE* file, int64_t chunkStart, const PngImageDataLayout& layout,
                    uint8_t* block) {
    uint64_t remaining = 0;
    if (!Seek(file, chunkStart) || !RemainingBytes(file, &remaining) || remaining > SIZE_MAX)
        return false;
    PixelBlock stream = AllocateBlock(static_cast<size_t>(remaining));
    size_t streamBytes = 0;
    if (!stream ||
        !GatherImageData(file, stream.get(), static_cast<size_t>(remaining), &streamBytes))
        return false;

    const size_t filteredBytes = layout.height * (layout.width * layout.pixelBytes + 1);
    uint8_t* filtered = block + (layout.blockBytes - filteredBytes);
    std::unique_ptr<libdeflate_decompressor, DecompressorFree> decompressor(
        libdeflate_alloc_decompressor());
    if (!decompressor) return false;
    size_t consumed = 0;
    if (libdeflate_zlib_decompress_ex(decompressor.get(), stream.get(), streamBytes, filtered,
                                      filteredBytes, &consumed, nullptr) != LIBDEFLATE_SUCCESS ||
        consumed != streamBytes) {
        return false;
    }
    stream.reset();
    return UnfilterIntoBlock(layout, filtered, block);
}

}  // namespace

bool PlanPngImageData(uint32_t width, uint32_t height, size_t pixelBytes,
                      PngImageDataLayout* layout) {
    size_t pixelsBytes = 0;
    size_t filteredBytes = 0;
    if (width == 0 || height == 0 || (pixelBytes != 3 && pixelBytes != kRgbaBytes) ||
        !CheckedImageBytes(width, height, kRgbaBytes, &pixelsBytes) ||
        !CheckedImageBytes(static_cast<int64_t>(width) * static_cast<int64_t>(pixelBytes) + 1,
                           height, 1, &filteredBytes)) {
        return false;
    }
    *layout = {width, height, pixelBytes, std::max(pixelsBytes, filteredBytes)};
    return true;
}

bool DecodePngImageData(FILE* file, const PngImageDataLayout& layout, uint8_t* block) {
    const int64_t dataStart = Tell(file);
    if (dataStart < static_cast<int64_t>(kChunkHeaderBytes)) return false;
    if (DecodeFromHere(file, dataStart - static_cast<int64_t>(kChunkHeaderBytes), layout, block))
        return true;
    std::clearerr(file);
    // A file that cannot even be put back is left to libpng to refuse.
    Seek(file, dataStart);
    return false;
}
