// The one in-memory picture layout shared by every reader, writer and the conversion engine:
// width x height pixels of four bytes (red, green, blue, alpha), rows top to bottom, no gap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "base/diagnostics.h"

// Result codes shared by every reader and writer.
enum ImageResult : int {
    kImageOk = 0,
    kImageCannotOpen = -1,    // cannot open (read) or create (write); reader without block output
    kImageBadData = -2,       // wrong format, short or broken data, failed write, library error
    kImageNoMemory = -3,      // a block could not be obtained
    kImageNotSupported = -4,  // TGA and BMP readers: a variant of the format not supported
    kImageTooLarge = -5,      // the picture is larger than the reader's limit
};

// The most pixels any reader decodes: 2^28 (268,435,456), a block of 1 GiB, as for the largest
// GIF or WebP picture (16383 a side). A header alone can declare far more (a PNG of a million
// pixels a side, a TGA of 65535); such a picture is refused from its header, before any block is
// obtained.
constexpr uint64_t kPictureMaxPixels = uint64_t{1} << 28;

// True, having reported it (ReportOversizedPicture), when a canvas of width x height pixels is
// beyond kPictureMaxPixels; the reader then returns kImageTooLarge.
bool ExceedsPixelBudget(const char* path, uint64_t width, uint64_t height);

// An owned block of bytes. Allocation goes through AllocateBlock, which reports failure
// instead of throwing, so readers can turn it into kImageNoMemory.
using PixelBlock = std::unique_ptr<uint8_t[]>;

// Obtains `bytes` bytes, or an empty block when the memory cannot be had.
PixelBlock AllocateBlock(size_t bytes);

// width * height * bytesPerPixel, or false when a side is negative or the product does not fit
// in size_t.
bool CheckedImageBytes(int64_t width, int64_t height, int64_t bytesPerPixel, size_t* bytes);

// Fills the three-byte corner colour (blue, green, red of the top-left pixel, in that order)
// from the first pixel of an RGBA block; does nothing when `corner` is null.
void StoreCornerColor(const uint8_t* rgbaBlock, uint8_t* corner);

// Reverses the order of the rows of a block of four-byte pixels.
void FlipRows(uint8_t* block, int width, int height);

// Exchanges byte 0 and byte 2 of every four-byte pixel.
void SwapRedBlue(uint8_t* block, int width, int height);

// Copies `count` four-byte pixels from `from` to `to` with byte 0 and byte 2 exchanged; `to` may
// be `from` (then it is SwapRedBlue on one run of pixels), but no other overlap.
void CopySwappingRedBlue(const uint8_t* from, uint8_t* to, size_t count);

// Writes the rows of an RGBA block to `file` bottom row first, each pixel as blue, green, red,
// alpha: the pixel data of TGA and BMP files. The rows pass through one buffer of a chunk's
// size (file_handle.h), so the block is left as it is and no copy of the picture is made.
// False when the buffer cannot be had or a write fails.
bool WriteBottomUpBgra(FILE* file, const uint8_t* block, int width, int height);

// Widens width * height packed three-byte pixels (blue, green, red) at the start of the block,
// which has room for four bytes a pixel, into red, green, blue, 255, in place.
void ExpandBgrToRgba(uint8_t* block, int width, int height);

// What a reader gives back: its code and, on success, the picture. A reader prints nothing: its
// lines (its own English messages and its library's) travel in `detail`, for the front end that
// shows them, with the size and the limit of a picture refused as too large.
struct PictureResult {
    int code = kImageOk;  // an ImageResult
    PixelBlock pixels;    // on success: width x height RGBA pixels
    int width = 0;
    int height = 0;
    OversizedPicture oversized;  // code kImageTooLarge: the size the file declares and the limit
    CapturedOutput detail;       // the lines the reader would print, in order
};

// A picture module's decoder: fills the picture of `read` and returns its code; whatever it
// prints goes to `read->detail` (see ReadPicture).
using PictureDecoder = int (*)(const char* path, PictureResult* read);

// Runs `decode` on the file at `path` with its lines and its "too large" size kept in the
// result instead of printed; the pixels are dropped unless the code is kImageOk.
PictureResult ReadPicture(const char* path, PictureDecoder decode);

// Reader and writer signatures every picture module follows. A writer borrows the block and may
// rearrange it in place.
using PictureReader = PictureResult (*)(const char* path);
using PictureWriter = int (*)(int width, int height, uint8_t* pixels, const char* path);
// A writer into a stream its caller opened (and closes): the same bytes as the writer into a
// path, flushed from the stream's buffer before it returns (errno tells why a write failed).
using PictureStreamWriter = int (*)(int width, int height, uint8_t* pixels, FILE* stream);
