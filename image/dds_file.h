// DDS textures with a full chain of mip levels made by the program (image/mip_levels.h), so the
// host draws the levels made from premultiplied colour instead of making its own: uncompressed
// 32-bit BGRA, or BC1 (DXT1) for a picture without transparency and BC3 (DXT5) for one with it,
// through stb's encoder in its high-quality mode (bench/textures.cpp compares it with libsquish:
// about 0.6 dB below libsquish's cluster fit at a ninetieth of its time, and above its range
// fit). The host loads a DDS file's levels as they are stored.
#pragma once

#include <cstdint>
#include <cstdio>

#include "image/pow2.h"
#include "image/rgba_image.h"
#include "image/texture_cost.h"

// Bytes of the magic number and the header before the first level.
constexpr size_t kDdsHeaderBytes = 128;

// The side of a compressed block; a compressed file's sides are at least this.
constexpr int kBcBlockSide = 4;

enum class DdsEncoding {
    kBgra32,  // four bytes a texel, exact
    // BC1 when every alpha of the picture is 255, BC3 otherwise; a picture with a side below
    // kBcBlockSide stays uncompressed (the host takes no smaller compressed texture).
    kCompressed,
};

struct DdsOptions {
    DdsEncoding encoding = DdsEncoding::kBgra32;
    // Run on every level the writer makes (not on the picture, level 0, which the caller gives
    // as it should be stored), after it is made and before the level below is made from it:
    // the edge fill, so that no level shows a pale rim. None when null.
    PixelFill levelFill = nullptr;
};

// What was written.
struct DdsWritten {
    TextureStorage storage = TextureStorage::kBgra32;
    int levels = 0;
};

// Writes a width x height RGBA picture, both sides powers of two, as a DDS file with its full
// chain of levels. The picture is left as it is. Returns kImageOk, kImageNotSupported (a side
// that is not a power of two), kImageTooLarge (a side beyond kLargestPowerOfTwoSide),
// kImageNoMemory (a level, a buffer or the fill), kImageCannotOpen or kImageBadData (a failed
// write; the file is then incomplete and the caller removes it).
int WriteDdsFile(const uint8_t* pixels, int width, int height, const DdsOptions& options,
                 const char* path, DdsWritten* written = nullptr);

// The same file written to the open `stream` (flushed, left open); a failed write leaves the
// stream's error set (errno tells why).
int WriteDdsStream(const uint8_t* pixels, int width, int height, const DdsOptions& options,
                   FILE* stream, DdsWritten* written = nullptr);

// The DDS writer's own choice of storage for a picture and encoding.
TextureStorage DdsStorageFor(const uint8_t* pixels, int width, int height, DdsEncoding encoding);

// Compresses one width x height RGBA level into BC1 or BC3 blocks (rows of 4 x 4 texel blocks,
// partial blocks at a side below 4), the blocks the writer stores; `blocks` must hold
// BcLevelBytes(width, height, storage) bytes. For the benchmarks and the tests.
size_t BcLevelBytes(int width, int height, TextureStorage storage);
void CompressBcLevel(const uint8_t* pixels, int width, int height, TextureStorage storage,
                     uint8_t* blocks);
