/*
 * Writes an RGBA picture as a DDS texture: a 128-byte header, then the levels from largest to
 * smallest with nothing between them. The public writers check the sides, and the stream writer
 * picks one storage from the picture's alpha, so the header and every level after it use the same
 * format. Each level goes out either as red-blue swapped rows or as 4 x 4 blocks from stb's
 * encoder, and the next smaller level is then made from its RGBA texels, not from the stored form.
 * Block sizes come from one function that serves the header, the buffer and the write, so the
 * three agree.
 */
#include "image/dds_file.h"

#include <stb/stb_dxt.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "image/file_handle.h"
#include "image/little_endian.h"
#include "image/mip_levels.h"

namespace {

// Header flags and capabilities (the fields the loader reads).
constexpr uint32_t kDdsMagic = 0x20534444;  // "DDS "
constexpr uint32_t kHeaderSize = 124;
constexpr uint32_t kPixelFormatSize = 32;
constexpr uint32_t kFlagCaps = 0x1;
constexpr uint32_t kFlagHeight = 0x2;
constexpr uint32_t kFlagWidth = 0x4;
constexpr uint32_t kFlagPitch = 0x8;
constexpr uint32_t kFlagPixelFormat = 0x1000;
constexpr uint32_t kFlagMipMapCount = 0x20000;
constexpr uint32_t kFlagLinearSize = 0x80000;
constexpr uint32_t kPixelAlpha = 0x1;
constexpr uint32_t kPixelFourCc = 0x4;
constexpr uint32_t kPixelRgb = 0x40;
constexpr uint32_t kCapsComplex = 0x8;
constexpr uint32_t kCapsTexture = 0x1000;
constexpr uint32_t kCapsMipMap = 0x400000;

// The first character lands in the lowest byte, so PutLe32 stores the text in reading order:
// "DXT1" becomes 0x31545844 and is written as the bytes 44 58 54 31.
constexpr uint32_t FourCc(const char (&code)[5]) {
    return static_cast<uint32_t>(code[0]) | (static_cast<uint32_t>(code[1]) << 8) |
           (static_cast<uint32_t>(code[2]) << 16) | (static_cast<uint32_t>(code[3]) << 24);
}

// Offsets count from the magic number, so a header field lies 4 bytes further on than in the
// header structure itself. Fields not set here stay zero from the memset.
void BuildHeader(int width, int height, int levels, TextureStorage storage,
                 uint8_t (&header)[kDdsHeaderBytes]) {
    std::memset(header, 0, sizeof header);
    const bool compressed = storage != TextureStorage::kBgra32;
    PutLe32(header + 0, kDdsMagic);
    PutLe32(header + 4, kHeaderSize);
    // The last flag says how the field at offset 20 is to be read: as the whole first level's
    // bytes or as one row's bytes. The two choices must change together; a 256 x 256 picture gives
    // 32768 for BC1 and 1024 uncompressed.
    PutLe32(header + 8, kFlagCaps | kFlagHeight | kFlagWidth | kFlagPixelFormat | kFlagMipMapCount |
                            (compressed ? kFlagLinearSize : kFlagPitch));
    PutLe32(header + 12, static_cast<uint32_t>(height));
    PutLe32(header + 16, static_cast<uint32_t>(width));
    PutLe32(header + 20, static_cast<uint32_t>(compressed ? BcLevelBytes(width, height, storage)
                                                          : static_cast<size_t>(width) * 4));
    PutLe32(header + 28, static_cast<uint32_t>(levels));
    uint8_t* format = header + 76;
    PutLe32(format + 0, kPixelFormatSize);
    if (compressed) {
        PutLe32(format + 4, kPixelFourCc);
        PutLe32(format + 8, storage == TextureStorage::kBc1 ? FourCc("DXT1") : FourCc("DXT5"));
    } else {
        PutLe32(format + 4, kPixelRgb | kPixelAlpha);
        PutLe32(format + 12, 32);
        // The masks apply to a little-endian 32-bit texel, so blue is the first byte in the file
        // and alpha the fourth. They must match the order WriteLevel gets from
        // CopySwappingRedBlue.
        PutLe32(format + 16, 0x00FF0000);  // red
        PutLe32(format + 20, 0x0000FF00);  // green
        PutLe32(format + 24, 0x000000FF);  // blue
        PutLe32(format + 28, 0xFF000000);  // alpha
    }
    PutLe32(header + 108, kCapsTexture | kCapsComplex | kCapsMipMap);
}

// Writes one level in the file's storage: BGRA rows top to bottom through one chunk-sized
// buffer, or the level's compressed blocks.
bool WriteLevel(FILE* file, const uint8_t* pixels, int width, int height, TextureStorage storage) {
    if (storage != TextureStorage::kBgra32) {
        // A compressed level is encoded whole before it is written, so its buffer is the size of
        // the level, not of a chunk.
        const size_t bytes = BcLevelBytes(width, height, storage);
        PixelBlock blocks = AllocateBlock(bytes);
        if (!blocks) return false;
        CompressBcLevel(pixels, width, height, storage, blocks.get());
        return std::fwrite(blocks.get(), 1, bytes, file) == bytes;
    }
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    const size_t rowsPerChunk = RowsPerChunk(rowBytes);
    PixelBlock buffer = AllocateBlock(rowBytes * rowsPerChunk);
    if (!buffer) return false;
    for (size_t row = 0; row < static_cast<size_t>(height); row += rowsPerChunk) {
        // The last chunk holds only the rows that are left, which keeps the copy from reading past
        // the level.
        const size_t rows = std::min(rowsPerChunk, static_cast<size_t>(height) - row);
        CopySwappingRedBlue(pixels + row * rowBytes, buffer.get(),
                            rows * static_cast<size_t>(width));
        if (std::fwrite(buffer.get(), 1, rows * rowBytes, file) != rows * rowBytes) return false;
    }
    return true;
}

}  // namespace

// Sides are rounded up to whole blocks, so even a 1 x 1 level takes a full block. An 8 x 2 level
// has 2 x 1 blocks: 16 bytes in BC1, 32 in BC3.
size_t BcLevelBytes(int width, int height, TextureStorage storage) {
    const size_t blocks =
        static_cast<size_t>((width + 3) / 4) * static_cast<size_t>((height + 3) / 4);
    return blocks * (storage == TextureStorage::kBc1 ? 8 : 16);
}

void CompressBcLevel(const uint8_t* pixels, int width, int height, TextureStorage storage,
                     uint8_t* blocks) {
    const bool withAlpha = storage == TextureStorage::kBc3;
    const size_t blockBytes = withAlpha ? 16 : 8;
    uint8_t block[4 * 4 * 4];
    for (int blockY = 0; blockY < height; blockY += kBcBlockSide) {
        for (int blockX = 0; blockX < width; blockX += kBcBlockSide) {
            // A block past a side of 1 or 2 (the last levels of a chain) repeats the side's
            // last texel; the host samples only the texels inside.
            for (int y = 0; y < kBcBlockSide; ++y) {
                // In a level 2 texels wide, columns 0, 1, 2, 3 read texels 0, 1, 1, 1; rows are
                // clamped the same way.
                const int sourceY = std::min(blockY + y, height - 1);
                for (int x = 0; x < kBcBlockSide; ++x) {
                    const int sourceX = std::min(blockX + x, width - 1);
                    std::memcpy(block + (y * kBcBlockSide + x) * 4,
                                pixels + (static_cast<size_t>(sourceY) * width + sourceX) * 4, 4);
                }
            }
            // The alpha argument decides whether stb writes 16 bytes or 8, so it has to follow the
            // same flag as blockBytes or the blocks would overlap or leave gaps.
            stb_compress_dxt_block(blocks, block, withAlpha ? 1 : 0, STB_DXT_HIGHQUAL);
            blocks += blockBytes;
        }
    }
}

TextureStorage DdsStorageFor(const uint8_t* pixels, int width, int height, DdsEncoding encoding) {
    if (encoding == DdsEncoding::kBgra32) return TextureStorage::kBgra32;
    // Direct3D 9 takes a compressed texture whose first level's sides are multiples of the
    // block's 4 only: Wine's loader makes a 2 x 4 file 4 x 4, stretching it. Such a small
    // picture costs a few bytes uncompressed.
    if (width < kBcBlockSide || height < kBcBlockSide) return TextureStorage::kBgra32;
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    // One texel that is not fully opaque settles it for BC3; BC1 is chosen only after the whole
    // picture has been scanned.
    for (size_t i = 0; i < count; ++i) {
        if (pixels[i * 4 + 3] != 255) return TextureStorage::kBc3;
    }
    return TextureStorage::kBc1;
}

int WriteDdsStream(const uint8_t* pixels, int width, int height, const DdsOptions& options,
                   FILE* stream, DdsWritten* written) {
    // The range is tested before the power of two, so a side of zero or less also returns
    // kImageTooLarge.
    if (width < 1 || height < 1 || width > kLargestPowerOfTwoSide ||
        height > kLargestPowerOfTwoSide) {
        return kImageTooLarge;
    }
    if (!IsPowerOfTwo(width) || !IsPowerOfTwo(height)) return kImageNotSupported;
    const TextureStorage storage = DdsStorageFor(pixels, width, height, options.encoding);
    const int levels = FullMipChainLevels(width, height);

    uint8_t header[kDdsHeaderBytes];
    BuildHeader(width, height, levels, storage, header);
    if (std::fwrite(header, 1, sizeof header, stream) != sizeof header) return kImageBadData;

    // Level by level: each is written, then the next is made from it, so no more than two
    // levels are held at once.
    MipLevel current;
    // Points at the caller's picture for level 0 and into `current` afterwards; the caller's block
    // is only read.
    const uint8_t* level = pixels;
    int levelWidth = width;
    int levelHeight = height;
    for (int index = 0; index < levels; ++index) {
        if (!WriteLevel(stream, level, levelWidth, levelHeight, storage)) return kImageBadData;
        // Leaves before a level below the last one is made, so MakeNextMipLevel and the fill run
        // levels - 1 times.
        if (index + 1 == levels) break;
        MipLevel next;
        const int made = MakeNextMipLevel(level, levelWidth, levelHeight, &next);
        if (made != kImageOk) return made;
        // The fill runs before the level is written and before the next is derived from it, so its
        // changes carry down the chain. A false return ends the write with the header and earlier
        // levels already in the stream.
        if (options.levelFill != nullptr &&
            !options.levelFill(next.pixels.get(), next.width, next.height)) {
            return kImageNoMemory;
        }
        // `level` still refers to the previous level's pixels until this move replaces them, so
        // the pointer and both sides are set again straight after it.
        current = std::move(next);
        level = current.pixels.get();
        levelWidth = current.width;
        levelHeight = current.height;
    }
    // Flushing brings out write errors that buffering had hidden from the fwrite calls. `written`
    // is filled only once this has passed.
    if (std::fflush(stream) != 0 || std::ferror(stream)) return kImageBadData;
    if (written != nullptr) *written = {storage, levels};
    return kImageOk;
}

int WriteDdsFile(const uint8_t* pixels, int width, int height, const DdsOptions& options,
                 const char* path, DdsWritten* written) {
    // The same checks as in WriteDdsStream, made here before the file is opened, because opening
    // with "wb" would empty an existing file for a picture that is then refused.
    if (width < 1 || height < 1 || width > kLargestPowerOfTwoSide ||
        height > kLargestPowerOfTwoSide) {
        return kImageTooLarge;
    }
    if (!IsPowerOfTwo(width) || !IsPowerOfTwo(height)) return kImageNotSupported;
    StdioFile file = OpenPictureFile(path, "wb");
    if (!file) return kImageCannotOpen;
    const int result = WriteDdsStream(pixels, width, height, options, file.get(), written);
    if (result != kImageOk) return result;
    // Closing can fail too, so the file is taken out of its handle and closed by hand to see the
    // result; after release() the handle no longer owns it and cannot close it twice.
    if (std::fclose(file.release()) != 0) return kImageBadData;
    return kImageOk;
}
