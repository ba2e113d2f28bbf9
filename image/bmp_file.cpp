#include "image/bmp_file.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <new>

#include "base/diagnostics.h"
#include "image/file_handle.h"
#include "image/little_endian.h"

namespace {

// The reader's messages; "%s" is the file's path. The header checks leave their line open.
enum Message { kNotBmp, kNotSupported, kNotEnough, kNoMemory, kBroken, kMessageCount };
constexpr const char* kMessages[] = {
    "File [%s] is not BMP.",
    "File [%s] is not supported. Please use 24bit or 32bit BMP or small size.",
    "File [%s] data is not enough.\n",
    "BMPFile memory allocate error.\n",
    "File [%s] data is broken.\n",
};
static_assert(std::size(kMessages) == kMessageCount);

// Prints `message` about the file at `path` and gives back `result`, the code to return.
int Fail(Message message, const char* path, int result) {
    PrintMessage(kMessages[message], path);
    return result;
}

constexpr uint32_t kFileHeaderBytes = 14;
constexpr uint32_t kCoreInfoBytes = 12;     // OS/2 1.x: 16-bit sides, 3-byte palette entries
constexpr uint32_t kWindowsInfoBytes = 40;  // BITMAPINFOHEADER; OS/2 2.x shares its first fields
constexpr uint32_t kMasksInInfoBytes = 52;  // V2 and later hold the red, green and blue masks
constexpr uint32_t kAlphaInInfoBytes = 56;  // V3 and later hold the alpha mask too
constexpr uint32_t kReadInfoBytes = 56;     // the fields the reader takes from any larger header
constexpr size_t kMaxPaletteEntries = 256;

// One channel of a bit-field pixel: where its bits are and the largest value they hold.
struct Channel {
    uint32_t mask = 0;
    uint32_t shift = 0;
    uint32_t maximum = 0;  // 0: the channel is absent
};

// What the headers say about the pixels, as the decoding steps need it.
struct BmpLayout {
    uint32_t pixelOffset = 0;
    uint32_t infoSize = 0;
    uint32_t fileSize = 0;
    uint32_t imageSize = 0;
    int32_t width = 0;
    int32_t height = 0;  // rows, always above 0
    bool topDown = false;
    uint32_t bits = 0;
    uint32_t compression = 0;
    uint32_t colorsUsed = 0;
    uint32_t masks[4] = {0, 0, 0, 0};  // red, green, blue, alpha as the file states them
    Channel channels[4];
    bool alphaFromMask = false;
    bool fourthByteAlpha = false;  // plain 32-bit pixels: the fourth byte is alpha unless all 0
    uint8_t palette[kMaxPaletteEntries][4] = {};  // red, green, blue, 255
    size_t paletteEntries = 0;
    uint64_t rowsStart = 0;
    uint32_t rowLength = 0;  // uncompressed: bytes of a row in the file, fill included
};

// Red, green and blue masks of plain 16-bit (5-5-5) and 32-bit pixels.
constexpr uint32_t kMasks555[3] = {0x7C00, 0x03E0, 0x001F};
constexpr uint32_t kMasks888[3] = {0x00FF0000, 0x0000FF00, 0x000000FF};

bool MakeChannel(uint32_t mask, Channel* channel) {
    *channel = Channel();
    if (mask == 0) return true;
    channel->mask = mask;
    channel->shift = static_cast<uint32_t>(__builtin_ctz(mask));
    const uint32_t value = mask >> channel->shift;
    // Only an unbroken run of bits is a channel value.
    if ((value & (value + 1)) != 0) return false;
    channel->maximum = value;
    return true;
}

// A channel's 8-bit value: the field scaled from its range to 0-255, rounded down, as Pillow
// widens 5 and 6-bit fields.
inline uint8_t ChannelValue(const Channel& channel, uint32_t pixel) {
    const uint32_t value = (pixel & channel.mask) >> channel.shift;
    if (channel.maximum == 255) return static_cast<uint8_t>(value);
    return static_cast<uint8_t>(static_cast<uint64_t>(value) * 255 / channel.maximum);
}

bool IsOs2CoreHeader(uint32_t infoSize) {
    return infoSize == kCoreInfoBytes;
}

// The bytes of the start of the file the header checks need: both headers, so a file shorter
// than the header it names is refused before anything else.
uint32_t RequiredHeaderBytes(uint32_t infoSize) {
    if (IsOs2CoreHeader(infoSize)) return kFileHeaderBytes + kCoreInfoBytes;
    if (infoSize >= 16 && infoSize < kWindowsInfoBytes) return kFileHeaderBytes + infoSize;
    return kBmpHeaderBytes;
}

// Reads the info header's fields; those beyond a short OS/2 2.x header count as 0.
void ParseInfo(const uint8_t* info, BmpLayout* layout) {
    if (IsOs2CoreHeader(layout->infoSize)) {
        layout->width = Le16(info + 4);
        layout->height = Le16(info + 6);
        layout->bits = Le16(info + 10);
        return;
    }
    layout->width = static_cast<int32_t>(Le32(info + 4));
    const int32_t height = static_cast<int32_t>(Le32(info + 8));
    layout->topDown = height < 0;
    // INT32_MIN has no positive counterpart; it is far beyond the limit either way.
    layout->height = height == INT32_MIN ? INT32_MAX : (height < 0 ? -height : height);
    layout->bits = Le16(info + 14);
    layout->compression = Le32(info + 16);
    layout->imageSize = Le32(info + 20);
    layout->colorsUsed = Le32(info + 32);
    for (size_t i = 0; i < 4; ++i) layout->masks[i] = Le32(info + 40 + i * 4);
}

// Whether this is a combination of depth and compression the reader decodes.
bool IsDecodable(const BmpLayout& layout) {
    if (layout.infoSize < kCoreInfoBytes ||
        (layout.infoSize > kCoreInfoBytes && layout.infoSize < 16)) {
        return false;
    }
    if (layout.width <= 0 || layout.height <= 0) return false;
    switch (layout.compression) {
        case kBmpUncompressed:
            return layout.bits == 1 || layout.bits == 2 || layout.bits == 4 || layout.bits == 8 ||
                   layout.bits == 16 || layout.bits == 24 || layout.bits == 32;
        case kBmpRle8:
            return layout.bits == 8 && !layout.topDown;
        case kBmpRle4:
            return layout.bits == 4 && !layout.topDown;
        case kBmpBitFields:
        case kBmpAlphaBitFields:
            return layout.bits == 16 || layout.bits == 32;
        default:
            return false;  // embedded JPEG or PNG, Huffman, RLE24, unknown codes
    }
}

bool UsesMasks(const BmpLayout& layout) {
    return layout.compression == kBmpBitFields || layout.compression == kBmpAlphaBitFields;
}

// Bytes of masks that follow an info header too short to hold them.
uint32_t TrailingMaskBytes(const BmpLayout& layout) {
    if (!UsesMasks(layout) || layout.infoSize >= kMasksInInfoBytes) return 0;
    return layout.compression == kBmpAlphaBitFields ? 16 : 12;
}

// Works out the channels of 16 and 32-bit pixels. False when a mask is not one run of bits.
bool SetUpChannels(BmpLayout* layout) {
    uint32_t masks[4] = {0, 0, 0, 0};
    if (UsesMasks(*layout)) {
        for (size_t i = 0; i < 3; ++i) masks[i] = layout->masks[i];
        // The alpha mask counts where the header holds one or the compression names it.
        if (layout->infoSize >= kAlphaInInfoBytes || layout->compression == kBmpAlphaBitFields) {
            masks[3] = layout->masks[3];
        }
    } else {
        const uint32_t* plain = layout->bits == 16 ? kMasks555 : kMasks888;
        for (size_t i = 0; i < 3; ++i) masks[i] = plain[i];
    }
    for (size_t i = 0; i < 4; ++i) {
        if (!MakeChannel(masks[i], &layout->channels[i])) return false;
    }
    layout->alphaFromMask = masks[3] != 0;
    // Without an alpha mask, the fourth byte of pixels with the plain colour masks is alpha, as
    // it always was here, unless it is 0 throughout (then the file is opaque, as viewers show it).
    layout->fourthByteAlpha = layout->bits == 32 && !layout->alphaFromMask &&
                              masks[0] == kMasks888[0] && masks[1] == kMasks888[1] &&
                              masks[2] == kMasks888[2];
    return true;
}

// Reads the palette of a picture of 8 bits or fewer, which starts at `start`. A pixel offset
// that leaves room for fewer entries than the header declares shortens the palette.
int ReadPalette(FILE* file, const char* path, uint64_t start, BmpLayout* layout) {
    const size_t entryBytes = IsOs2CoreHeader(layout->infoSize) ? 3 : 4;
    uint64_t entries = layout->colorsUsed;
    if (entries == 0 || entries > (uint64_t{1} << layout->bits)) {
        entries = uint64_t{1} << layout->bits;
    }
    if (layout->pixelOffset >= start + entryBytes) {
        entries = std::min<uint64_t>(entries, (layout->pixelOffset - start) / entryBytes);
    }
    layout->paletteEntries = static_cast<size_t>(entries);
    uint8_t bytes[kMaxPaletteEntries * 4];
    const size_t paletteBytes = layout->paletteEntries * entryBytes;
    if (std::fseek(file, static_cast<long>(start), SEEK_SET) != 0 ||
        std::fread(bytes, 1, paletteBytes, file) != paletteBytes) {
        return Fail(kNotEnough, path, kImageBadData);
    }
    for (size_t i = 0; i < layout->paletteEntries; ++i) {
        const uint8_t* entry = bytes + i * entryBytes;
        layout->palette[i][0] = entry[2];
        layout->palette[i][1] = entry[1];
        layout->palette[i][2] = entry[0];
        layout->palette[i][3] = 255;
    }
    // Indices beyond the palette show opaque black.
    for (size_t i = layout->paletteEntries; i < kMaxPaletteEntries; ++i) {
        layout->palette[i][3] = 255;
    }
    return kImageOk;
}

// Bytes of a row in the file. 24 and 32-bit rows keep the rule they always had: from the
// image-size field, or from the file size when that is 0. Other depths fill their rows to a
// multiple of four bytes.
uint32_t RowLengthOf(const BmpLayout& layout) {
    const uint32_t height = static_cast<uint32_t>(layout.height);
    if (layout.bits == 24 || layout.bits == 32) {
        if (layout.imageSize != 0) return layout.imageSize / height;
        return (layout.fileSize - layout.pixelOffset) / height;
    }
    return static_cast<uint32_t>((static_cast<uint64_t>(layout.width) * layout.bits + 31) / 32 * 4);
}

// Reads both headers, the masks and the palette, and checks that the pixels can be decoded.
int ReadLayout(FILE* file, const char* path, BmpLayout* layout) {
    uint8_t bytes[kFileHeaderBytes + kReadInfoBytes] = {};
    if (std::fread(bytes, 1, kFileHeaderBytes + 4, file) != kFileHeaderBytes + 4) {
        return kImageBadData;
    }
    layout->infoSize = Le32(bytes + kFileHeaderBytes);
    const uint32_t required = RequiredHeaderBytes(layout->infoSize);
    if (std::fread(bytes + kFileHeaderBytes + 4, 1, required - kFileHeaderBytes - 4, file) !=
        required - kFileHeaderBytes - 4) {
        return kImageBadData;
    }
    if (bytes[0] != 'B' || bytes[1] != 'M') return Fail(kNotBmp, path, kImageBadData);
    layout->fileSize = Le32(bytes + 2);
    layout->pixelOffset = Le32(bytes + 10);
    // The fields after the first 40 bytes (the masks of V2 and later) only where the header
    // holds them.
    if (layout->infoSize >= kMasksInInfoBytes) {
        const size_t more = std::min(layout->infoSize, kReadInfoBytes) - kWindowsInfoBytes;
        if (std::fread(bytes + kBmpHeaderBytes, 1, more, file) != more) {
            return Fail(kNotEnough, path, kImageBadData);
        }
    }
    ParseInfo(bytes + kFileHeaderBytes, layout);
    if (!IsDecodable(*layout)) return Fail(kNotSupported, path, kImageNotSupported);
    if (layout->width > kBmpMaxSide || layout->height > kBmpMaxSide) {
        ReportOversizedPicture(
            path, {static_cast<uint64_t>(layout->width), static_cast<uint64_t>(layout->height),
                   static_cast<uint64_t>(kBmpMaxSide), false});
        return kImageTooLarge;
    }

    const uint64_t infoEnd = uint64_t{kFileHeaderBytes} + layout->infoSize;
    const uint32_t maskBytes = TrailingMaskBytes(*layout);
    if (maskBytes != 0) {
        uint8_t masks[16];
        if (std::fseek(file, static_cast<long>(infoEnd), SEEK_SET) != 0 ||
            std::fread(masks, 1, maskBytes, file) != maskBytes) {
            return Fail(kNotSupported, path, kImageNotSupported);
        }
        for (size_t i = 0; i < maskBytes / 4; ++i) layout->masks[i] = Le32(masks + i * 4);
    }
    uint64_t headerEnd = infoEnd + maskBytes;
    if (layout->bits <= 8) {
        const int result = ReadPalette(file, path, headerEnd, layout);
        if (result != kImageOk) return result;
        headerEnd += layout->paletteEntries * (IsOs2CoreHeader(layout->infoSize) ? 3 : 4);
    } else if (!SetUpChannels(layout)) {
        return Fail(kNotSupported, path, kImageNotSupported);
    }
    // The pixels start at the pixel data offset, or straight after the headers and the palette
    // when the offset points into them.
    layout->rowsStart =
        layout->pixelOffset >= infoEnd + maskBytes ? layout->pixelOffset : headerEnd;
    if (layout->compression == kBmpRle8 || layout->compression == kBmpRle4) return kImageOk;

    layout->rowLength = RowLengthOf(*layout);
    const uint64_t pixelBytes = (static_cast<uint64_t>(layout->width) * layout->bits + 7) / 8;
    // Rows shorter than their pixels cannot be decoded.
    if (layout->rowLength < pixelBytes) return Fail(kNotSupported, path, kImageNotSupported);
    return kImageOk;
}

// Decodes one file row of an uncompressed picture into a row of RGBA pixels. Returns whether
// any fourth byte was non-zero, for pictures whose fourth byte may be alpha.
bool DecodeRow(const BmpLayout& layout, const uint8_t* source, uint8_t* target) {
    const int32_t width = layout.width;
    bool fourthByteSeen = false;
    switch (layout.bits) {
        case 1:
        case 2:
        case 4:
        case 8: {
            const uint32_t bits = layout.bits;
            const uint32_t perByte = 8 / bits;
            const uint32_t indexMask = (1u << bits) - 1;
            for (int32_t x = 0; x < width; ++x) {
                const uint32_t byte = source[static_cast<uint32_t>(x) / perByte];
                const uint32_t shift = 8 - bits * (static_cast<uint32_t>(x) % perByte + 1);
                std::memcpy(target, layout.palette[(byte >> shift) & indexMask], 4);
                target += 4;
            }
            break;
        }
        case 24: {
            int32_t x = 0;
            if constexpr (std::endian::native == std::endian::little) {
                // Four bytes at a time (blue, green, red and the next pixel's blue) turned
                // round into red, green, blue, 255; the last pixel of the row has no fourth
                // byte to borrow and takes the byte path.
                for (; x + 1 < width; ++x) {
                    uint32_t pixel;
                    std::memcpy(&pixel, source, 4);
                    pixel = (__builtin_bswap32(pixel) >> 8) | 0xFF000000u;
                    std::memcpy(target, &pixel, 4);
                    source += 3;
                    target += 4;
                }
            }
            for (; x < width; ++x) {
                target[0] = source[2];
                target[1] = source[1];
                target[2] = source[0];
                target[3] = 255;
                source += 3;
                target += 4;
            }
            break;
        }
        default: {
            if (layout.bits == 32 && !layout.alphaFromMask && layout.fourthByteAlpha) {
                for (int32_t x = 0; x < width; ++x) {
                    target[0] = source[2];
                    target[1] = source[1];
                    target[2] = source[0];
                    target[3] = source[3];
                    fourthByteSeen |= source[3] != 0;
                    source += 4;
                    target += 4;
                }
                break;
            }
            const size_t pixelBytes = layout.bits / 8;
            for (int32_t x = 0; x < width; ++x) {
                const uint32_t pixel = pixelBytes == 2 ? Le16(source) : Le32(source);
                for (size_t c = 0; c < 3; ++c) {
                    target[c] = layout.channels[c].maximum == 0
                                    ? 0
                                    : ChannelValue(layout.channels[c], pixel);
                }
                target[3] = layout.alphaFromMask ? ChannelValue(layout.channels[3], pixel) : 255;
                source += pixelBytes;
                target += 4;
            }
            break;
        }
    }
    return fourthByteSeen;
}

// Reads the rows a chunk at a time through one buffer and decodes each straight into its place
// in the picture: one system call per chunk rather than per row, and the picture's fresh pages
// are written once, by the decoding.
int ReadUncompressed(FILE* file, const char* path, const BmpLayout& layout, uint8_t* block) {
    const size_t rowLength = layout.rowLength;
    const size_t chunkRows = RowsPerChunk(rowLength);
    PixelBlock chunk = AllocateBlock(chunkRows * rowLength);
    if (!chunk) return Fail(kNoMemory, path, kImageNoMemory);
    const size_t imageRow = static_cast<size_t>(layout.width) * 4;
    bool fourthByteSeen = false;
    for (int32_t i = 0; i < layout.height;) {
        const size_t rows = std::min<size_t>(chunkRows, static_cast<size_t>(layout.height - i));
        if (std::fread(chunk.get(), 1, rows * rowLength, file) != rows * rowLength) {
            return Fail(kNotEnough, path, kImageBadData);
        }
        for (size_t r = 0; r < rows; ++r, ++i) {
            const int32_t y = layout.topDown ? i : layout.height - 1 - i;
            fourthByteSeen |= DecodeRow(layout, chunk.get() + r * rowLength,
                                        block + static_cast<size_t>(y) * imageRow);
        }
    }
    if (layout.fourthByteAlpha && !fourthByteSeen) {
        const size_t count = static_cast<size_t>(layout.width) * static_cast<size_t>(layout.height);
        for (size_t i = 0; i < count; ++i) block[i * 4 + 3] = 255;
    }
    return kImageOk;
}

// Decodes RLE8 or RLE4 data into a block of transparent black: pixels that a delta skips or
// that the data never reaches stay so. A run beyond its row or the picture is broken data.
int ReadRunLength(FILE* file, const char* path, const BmpLayout& layout, uint8_t* block) {
    const bool fourBits = layout.compression == kBmpRle4;
    const uint32_t width = static_cast<uint32_t>(layout.width);
    const uint32_t height = static_cast<uint32_t>(layout.height);
    const size_t imageRow = static_cast<size_t>(width) * 4;
    uint32_t x = 0;
    uint32_t y = 0;  // file row: 0 is the bottom row
    auto put = [&](uint32_t index) {
        std::memcpy(
            block + static_cast<size_t>(height - 1 - y) * imageRow + static_cast<size_t>(x) * 4,
            layout.palette[index], 4);
        ++x;
    };
    while (true) {
        const int count = std::fgetc(file);
        const int value = count == EOF ? EOF : std::fgetc(file);
        if (value == EOF) {
            // Some writers leave out the end-of-picture mark after the last row.
            if (y >= height) return kImageOk;
            return Fail(kNotEnough, path, kImageBadData);
        }
        if (count > 0) {
            if (y >= height || static_cast<uint32_t>(count) > width - x) {
                return Fail(kBroken, path, kImageBadData);
            }
            for (int i = 0; i < count; ++i) {
                put(fourBits ? ((i % 2 == 0) ? static_cast<uint32_t>(value) >> 4
                                             : static_cast<uint32_t>(value) & 0x0F)
                             : static_cast<uint32_t>(value));
            }
            continue;
        }
        switch (value) {
            case 0:  // end of line
                x = 0;
                ++y;
                break;
            case 1:  // end of picture
                return kImageOk;
            case 2: {  // delta: move right and up
                const int dx = std::fgetc(file);
                const int dy = dx == EOF ? EOF : std::fgetc(file);
                if (dy == EOF) return Fail(kNotEnough, path, kImageBadData);
                if (static_cast<uint32_t>(dx) > width - x ||
                    static_cast<uint32_t>(dy) > height - y) {
                    return Fail(kBroken, path, kImageBadData);
                }
                x += static_cast<uint32_t>(dx);
                y += static_cast<uint32_t>(dy);
                break;
            }
            default: {  // absolute: `value` pixels follow, padded to an even number of bytes
                const uint32_t pixels = static_cast<uint32_t>(value);
                if (y >= height || pixels > width - x) return Fail(kBroken, path, kImageBadData);
                const uint32_t bytes = fourBits ? (pixels + 1) / 2 : pixels;
                uint8_t data[256];
                const size_t padded = bytes + (bytes & 1);
                if (std::fread(data, 1, padded, file) != padded) {
                    return Fail(kNotEnough, path, kImageBadData);
                }
                for (uint32_t i = 0; i < pixels; ++i) {
                    put(fourBits ? ((i % 2 == 0) ? data[i / 2] >> 4 : data[i / 2] & 0x0F)
                                 : data[i]);
                }
                break;
            }
        }
    }
}

void FormatHeader(const BmpHeader& header, uint8_t* bytes) {
    bytes[0] = header.signature[0];
    bytes[1] = header.signature[1];
    PutLe32(bytes + 2, header.fileSize);
    PutLe16(bytes + 6, header.reserved1);
    PutLe16(bytes + 8, header.reserved2);
    PutLe32(bytes + 10, header.pixelOffset);
    PutLe32(bytes + 14, header.infoSize);
    PutLe32(bytes + 18, static_cast<uint32_t>(header.width));
    PutLe32(bytes + 22, static_cast<uint32_t>(header.height));
    PutLe16(bytes + 26, header.planes);
    PutLe16(bytes + 28, header.bitsPerPixel);
    PutLe32(bytes + 30, header.compression);
    PutLe32(bytes + 34, header.imageSize);
    PutLe32(bytes + 38, static_cast<uint32_t>(header.xResolution));
    PutLe32(bytes + 42, static_cast<uint32_t>(header.yResolution));
    PutLe32(bytes + 46, header.colorsUsed);
    PutLe32(bytes + 50, header.colorsImportant);
}

}  // namespace

int WriteBmpStream(const BmpHeader& header, FILE* file) {
    uint8_t bytes[kBmpHeaderBytes];
    FormatHeader(header, bytes);
    if (std::fwrite(bytes, 1, kBmpHeaderBytes, file) != kBmpHeaderBytes ||
        !WriteBottomUpBgra(file, header.pixels, header.width, header.height)) {
        return kImageBadData;
    }
    return kImageOk;
}

int WriteBmpFile(const BmpHeader& header, const char* path) {
    StdioFile file = OpenPictureFile(path, "wb");
    if (!file) return kImageCannotOpen;
    const int result = WriteBmpStream(header, file.get());
    if (result != kImageOk) return result;
    // Buffered bytes that cannot be written out make the file short as well.
    if (std::fclose(file.release()) != 0) return kImageBadData;
    return kImageOk;
}

namespace {

int DecodeBmp(const char* path, PictureResult* read) {
    StdioFile file = OpenPictureFile(path, "rb");
    if (!file) return kImageCannotOpen;
    BmpLayout layout;
    int result = ReadLayout(file.get(), path, &layout);
    if (result != kImageOk) return result;

    const bool runLength = layout.compression == kBmpRle8 || layout.compression == kBmpRle4;
    // A file too short for its rows, or one whose length cannot be told, is refused before the
    // picture's block is obtained. Run-length data needs at least its end mark.
    const uint64_t needed =
        runLength ? 2
                  : static_cast<uint64_t>(layout.rowLength) * static_cast<uint64_t>(layout.height);
    uint64_t remaining = 0;
    if (std::fseek(file.get(), static_cast<long>(layout.rowsStart), SEEK_SET) != 0 ||
        !RemainingBytes(file.get(), &remaining) || remaining < needed) {
        return Fail(kNotEnough, path, kImageBadData);
    }

    size_t bytes = 0;
    PixelBlock block;
    if (CheckedImageBytes(layout.width, layout.height, 4, &bytes)) block = AllocateBlock(bytes);
    if (!block) return Fail(kNoMemory, path, kImageNoMemory);
    if (runLength) {
        std::memset(block.get(), 0, bytes);
        result = ReadRunLength(file.get(), path, layout, block.get());
    } else {
        result = ReadUncompressed(file.get(), path, layout, block.get());
    }
    if (result != kImageOk) return result;

    read->width = layout.width;
    read->height = layout.height;
    read->pixels = std::move(block);
    return kImageOk;
}

}  // namespace

PictureResult LoadBmp(const char* path) {
    return ReadPicture(path, DecodeBmp);
}

namespace {

// The header of a picture's file; false for a size the format cannot hold.
bool HeaderOfPicture(int width, int height, uint8_t* pixels, BmpHeader* out) {
    // The file-size and image-size fields hold 32 bits; a picture whose file would not fit is
    // refused before the file is created, with the caller's block untouched.
    size_t pixelBytes = 0;
    if (!CheckedImageBytes(width, height, 4, &pixelBytes) ||
        pixelBytes > UINT32_MAX - kBmpHeaderBytes || width > INT32_MAX / 4) {
        return false;
    }
    BmpHeader header;
    header.signature[0] = 'B';
    header.signature[1] = 'M';
    header.fileSize = kBmpHeaderBytes + static_cast<uint32_t>(pixelBytes);
    header.pixelOffset = kBmpHeaderBytes;
    header.infoSize = 40;
    header.width = width;
    header.height = height;
    header.planes = 1;
    header.bitsPerPixel = 32;
    header.compression = kBmpUncompressed;
    header.imageSize = static_cast<uint32_t>(pixelBytes);
    header.pixels = pixels;
    *out = header;
    return true;
}

}  // namespace

int SaveBmp(int width, int height, uint8_t* pixels, const char* path) {
    BmpHeader header;
    if (!HeaderOfPicture(width, height, pixels, &header)) return kImageBadData;
    return WriteBmpFile(header, path);
}

int SaveBmpStream(int width, int height, uint8_t* pixels, FILE* stream) {
    BmpHeader header;
    if (!HeaderOfPicture(width, height, pixels, &header)) return kImageBadData;
    const int result = WriteBmpStream(header, stream);
    if (result != kImageOk) return result;
    return std::fflush(stream) == 0 ? kImageOk : kImageBadData;
}
