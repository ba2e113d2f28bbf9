#include "image/tga_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <utility>

#include "base/diagnostics.h"
#include "image/file_handle.h"
#include "image/little_endian.h"

namespace {

// The reader's messages; "%s" is the file's path. The header checks leave their line open.
enum Message { kNotTga, kNotSupported, kNotEnough, kBroken, kNoMemory, kMessageCount };
constexpr const char* kMessages[] = {
    "File [%s] is not TGA.",
    "File [%s] is not supported.",
    "File [%s] data is not enough.\n",
    "File [%s] data is broken.\n",
    "TGAFile memory allocate error.\n",
};
static_assert(std::size(kMessages) == kMessageCount);

// Prints `message` about the file at `path` and gives back `result`, the code to return.
int Fail(Message message, const char* path, int result) {
    PrintMessage(kMessages[message], path);
    return result;
}

constexpr size_t kHeaderBytes = 18;
constexpr uint8_t kTypeTrueColor = 2;
constexpr uint8_t kTypeRunLengthTrueColor = 10;
constexpr uint8_t kDescriptorTopOrigin = 0x20;
constexpr uint8_t kDescriptorRightToLeft = 0x10;
constexpr uint8_t kDescriptorReservedBits = 0xC0;
constexpr uint8_t kRunPacketBit = 0x80;

// No extension area, no developer directory, then the signature and two zero bytes.
constexpr uint8_t kTrailer[26] = {0,   0,   0,   0,   0,   0,   0,   0,   'T', 'R', 'U', 'E', 'V',
                                  'I', 'S', 'I', 'O', 'N', '-', 'T', 'A', 'R', 'G', 'A', 0,   0};

void ParseHeader(const uint8_t* bytes, TgaHeader* header) {
    header->idLength = bytes[0];
    header->colorMapType = bytes[1];
    header->imageType = bytes[2];
    header->colorMapFirstEntry = Le16(bytes + 3);
    header->colorMapLength = Le16(bytes + 5);
    header->colorMapEntrySize = bytes[7];
    header->xOrigin = Le16(bytes + 8);
    header->yOrigin = Le16(bytes + 10);
    header->width = Le16(bytes + 12);
    header->height = Le16(bytes + 14);
    header->pixelDepth = bytes[16];
    header->descriptor = bytes[17];
}

void FormatHeader(const TgaHeader& header, uint8_t* bytes) {
    bytes[0] = header.idLength;
    bytes[1] = header.colorMapType;
    bytes[2] = header.imageType;
    PutLe16(bytes + 3, header.colorMapFirstEntry);
    PutLe16(bytes + 5, header.colorMapLength);
    bytes[7] = header.colorMapEntrySize;
    PutLe16(bytes + 8, header.xOrigin);
    PutLe16(bytes + 10, header.yOrigin);
    PutLe16(bytes + 12, header.width);
    PutLe16(bytes + 14, header.height);
    bytes[16] = header.pixelDepth;
    bytes[17] = header.descriptor;
}

constexpr uint8_t kTypeColorMapped = 1;
constexpr uint8_t kTypeGrey = 3;
constexpr uint8_t kTypeRunLengthColorMapped = 9;
constexpr uint8_t kTypeRunLengthGrey = 11;
constexpr uint8_t kDescriptorAlphaBits = 0x0F;

// The kind of pixels, whatever their compression.
enum class PixelKind { kColorMapped, kTrueColor, kGrey };

bool IsRunLength(uint8_t imageType) {
    return imageType >= kTypeRunLengthColorMapped;
}

// Widens a field of five bits to eight, rounded down, as ImageMagick and Pillow do.
inline uint8_t Widen5(uint32_t value) {
    return static_cast<uint8_t>(value * 255 / 31);
}

// One stored colour (a pixel or a colour map entry) of `bytes` bytes as red, green, blue, alpha.
// A 16-bit colour keeps its top bit as alpha only when the descriptor declares alpha bits.
inline void ColorToRgba(const uint8_t* stored, size_t bytes, bool sixteenBitAlpha, uint8_t* out) {
    switch (bytes) {
        case 2: {
            const uint32_t value = Le16(stored);
            out[0] = Widen5((value >> 10) & 0x1F);
            out[1] = Widen5((value >> 5) & 0x1F);
            out[2] = Widen5(value & 0x1F);
            out[3] = sixteenBitAlpha ? ((value & 0x8000) != 0 ? 255 : 0) : 255;
            break;
        }
        case 3:
            out[0] = stored[2];
            out[1] = stored[1];
            out[2] = stored[0];
            out[3] = 255;
            break;
        default:
            out[0] = stored[2];
            out[1] = stored[1];
            out[2] = stored[0];
            out[3] = stored[3];
            break;
    }
}

// What the header says about the pixels, as the decoding steps need it.
struct TgaLayout {
    PixelKind kind = PixelKind::kTrueColor;
    size_t bytesPerPixel = 0;
    bool sixteenBitAlpha = false;
    size_t mapFirst = 0;  // colour-mapped: the index of the first entry
    size_t mapEntries = 0;
    PixelBlock map;  // colour-mapped: mapEntries RGBA entries
};

// Decodes run-length packets into [block, block + size). Packets form one stream over the whole
// picture, so a packet may run on from one row into the next.
int ReadRunLengthPixels(FILE* file, const char* path, uint8_t* block, size_t size,
                        size_t bytesPerPixel) {
    size_t position = 0;
    while (position < size) {
        const int packetHeader = std::fgetc(file);
        if (packetHeader == EOF) return Fail(kNotEnough, path, kImageBadData);
        const size_t count = static_cast<size_t>(packetHeader & ~kRunPacketBit) + 1;
        const size_t packetBytes = count * bytesPerPixel;
        if (packetBytes > size - position) return Fail(kBroken, path, kImageBadData);
        if ((packetHeader & kRunPacketBit) == 0) {
            if (std::fread(block + position, 1, packetBytes, file) != packetBytes) {
                return Fail(kNotEnough, path, kImageBadData);
            }
        } else {
            uint8_t value[4];
            if (std::fread(value, 1, bytesPerPixel, file) != bytesPerPixel) {
                return Fail(kNotEnough, path, kImageBadData);
            }
            for (size_t i = 0; i < count; ++i) {
                std::memcpy(block + position + i * bytesPerPixel, value, bytesPerPixel);
            }
        }
        position += packetBytes;
    }
    return kImageOk;
}

// The fewest bytes of pixel data that can describe `blockBytes` bytes of pixels: all of them
// uncompressed, or one full run packet (header byte and one pixel) per 128 pixels.
uint64_t MinimumPixelDataBytes(uint8_t imageType, size_t blockBytes, size_t bytesPerPixel) {
    if (!IsRunLength(imageType)) return blockBytes;
    const uint64_t pixels = blockBytes / bytesPerPixel;
    return (pixels + 127) / 128 * (1 + bytesPerPixel);
}

// Works out the kind and size of the pixels from the header; false when the reader does not
// decode this combination.
bool SetUpLayout(const TgaHeader& header, TgaLayout* layout) {
    const uint8_t alphaBits = header.descriptor & kDescriptorAlphaBits;
    switch (header.imageType) {
        case kTypeColorMapped:
        case kTypeRunLengthColorMapped:
            layout->kind = PixelKind::kColorMapped;
            if (header.pixelDepth != 8) return false;
            layout->bytesPerPixel = 1;
            return header.colorMapEntrySize == 15 || header.colorMapEntrySize == 16 ||
                   header.colorMapEntrySize == 24 || header.colorMapEntrySize == 32;
        case kTypeTrueColor:
        case kTypeRunLengthTrueColor:
            layout->kind = PixelKind::kTrueColor;
            if (header.pixelDepth == 15 || header.pixelDepth == 16) {
                layout->bytesPerPixel = 2;
                layout->sixteenBitAlpha = alphaBits != 0;
                return true;
            }
            if (header.pixelDepth != 24 && header.pixelDepth != 32) return false;
            layout->bytesPerPixel = header.pixelDepth / 8;
            return true;
        case kTypeGrey:
        case kTypeRunLengthGrey:
            layout->kind = PixelKind::kGrey;
            if (header.pixelDepth != 8 && header.pixelDepth != 16) return false;
            layout->bytesPerPixel = header.pixelDepth / 8;
            return true;
        default:
            return false;
    }
}

// Reads the colour map, which follows the ID field; a map of a picture that is not colour-mapped
// is skipped.
int ReadColorMap(FILE* file, const char* path, const TgaHeader& header, TgaLayout* layout) {
    if (header.colorMapType == 0) return kImageOk;
    const size_t entryBytes = (static_cast<size_t>(header.colorMapEntrySize) + 7) / 8;
    const size_t mapBytes = entryBytes * header.colorMapLength;
    if (layout->kind != PixelKind::kColorMapped) {
        // Seeking past the end would succeed and leave the length check of the pixels blind.
        uint64_t remaining = 0;
        if ((RemainingBytes(file, &remaining) && remaining < mapBytes) ||
            std::fseek(file, static_cast<long>(mapBytes), SEEK_CUR) != 0) {
            return Fail(kNotEnough, path, kImageBadData);
        }
        return kImageOk;
    }
    PixelBlock stored = AllocateBlock(mapBytes);
    layout->map = AllocateBlock(static_cast<size_t>(header.colorMapLength) * 4);
    if (!stored || !layout->map) return Fail(kNoMemory, path, kImageNoMemory);
    if (std::fread(stored.get(), 1, mapBytes, file) != mapBytes) {
        return Fail(kNotEnough, path, kImageBadData);
    }
    // Map entries of 15 or 16 bits are opaque colours; 32-bit entries carry their alpha.
    for (size_t i = 0; i < header.colorMapLength; ++i) {
        ColorToRgba(stored.get() + i * entryBytes, entryBytes, false, layout->map.get() + i * 4);
    }
    layout->mapFirst = header.colorMapFirstEntry;
    layout->mapEntries = header.colorMapLength;
    return kImageOk;
}

// Widens `count` stored pixels (bytesPerPixel each, file order) into RGBA at `target`, which is
// either their own place (widened in place) or a separate row. From the last pixel down: pixel
// i's destination only overlaps stored bytes of pixels at or above i, which have been read
// already. False when an index lies outside the colour map.
bool ExpandPixels(const TgaLayout& layout, const uint8_t* stored, uint8_t* target, size_t count) {
    const size_t size = layout.bytesPerPixel;
    if (layout.kind == PixelKind::kTrueColor && size == 4) {
        CopySwappingRedBlue(stored, target, count);
        return true;
    }
    for (size_t i = count; i-- > 0;) {
        const uint8_t* pixel = stored + i * size;
        uint8_t rgba[4];
        switch (layout.kind) {
            case PixelKind::kColorMapped: {
                const size_t index = pixel[0];
                if (index < layout.mapFirst || index - layout.mapFirst >= layout.mapEntries) {
                    return false;
                }
                std::memcpy(rgba, layout.map.get() + (index - layout.mapFirst) * 4, 4);
                break;
            }
            case PixelKind::kGrey:
                rgba[0] = rgba[1] = rgba[2] = pixel[0];
                rgba[3] = size == 2 ? pixel[1] : 255;
                break;
            case PixelKind::kTrueColor:
            default:
                ColorToRgba(pixel, size, layout.sixteenBitAlpha, rgba);
                break;
        }
        std::memcpy(target + i * 4, rgba, 4);
    }
    return true;
}

// Reverses the order of the pixels of a row.
void MirrorRow(uint8_t* row, int width) {
    uint32_t* pixels = reinterpret_cast<uint32_t*>(row);
    for (int x = 0; x < width / 2; ++x) std::swap(pixels[x], pixels[width - 1 - x]);
}

// Reads uncompressed rows a chunk at a time and widens each straight into its place in the
// block. Read whole into the block instead, the picture's fresh pages would be filled by the
// system's read; Wine probes every page of a read's buffer before it reads, so a fresh page
// took two faults, and turning the rows round and widening them took two more passes.
int ReadUncompressedRows(FILE* file, const char* path, const TgaHeader& header,
                         const TgaLayout& layout, uint8_t* block) {
    const int width = header.width;
    const int height = header.height;
    const size_t storedRowBytes = static_cast<size_t>(width) * layout.bytesPerPixel;
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    const size_t chunkRows = RowsPerChunk(storedRowBytes);
    PixelBlock chunk = AllocateBlock(chunkRows * storedRowBytes);
    if (!chunk) return Fail(kNoMemory, path, kImageNoMemory);
    const bool topOrigin = (header.descriptor & kDescriptorTopOrigin) != 0;
    const bool rightToLeft = (header.descriptor & kDescriptorRightToLeft) != 0;
    for (int fileRow = 0; fileRow < height;) {
        const size_t rows = std::min<size_t>(chunkRows, static_cast<size_t>(height - fileRow));
        if (std::fread(chunk.get(), 1, rows * storedRowBytes, file) != rows * storedRowBytes) {
            return Fail(kNotEnough, path, kImageBadData);
        }
        for (size_t i = 0; i < rows; ++i, ++fileRow) {
            const int y = topOrigin ? fileRow : height - 1 - fileRow;
            uint8_t* row = block + static_cast<size_t>(y) * rowBytes;
            if (!ExpandPixels(layout, chunk.get() + i * storedRowBytes, row,
                              static_cast<size_t>(width))) {
                return Fail(kBroken, path, kImageBadData);
            }
            if (rightToLeft) MirrorRow(row, width);
        }
    }
    return kImageOk;
}

// Decodes the run-length stream into the start of the block, then widens it in place and turns
// it to top-down, left-to-right order.
int ReadRunLengthRows(FILE* file, const char* path, const TgaHeader& header,
                      const TgaLayout& layout, uint8_t* block) {
    const int width = header.width;
    const int height = header.height;
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    const int result =
        ReadRunLengthPixels(file, path, block, count * layout.bytesPerPixel, layout.bytesPerPixel);
    if (result != kImageOk) return result;
    if (!ExpandPixels(layout, block, block, count)) return Fail(kBroken, path, kImageBadData);
    if ((header.descriptor & kDescriptorTopOrigin) == 0) FlipRows(block, width, height);
    if ((header.descriptor & kDescriptorRightToLeft) != 0) {
        for (int y = 0; y < height; ++y) {
            MirrorRow(block + static_cast<size_t>(y) * static_cast<size_t>(width) * 4, width);
        }
    }
    return kImageOk;
}

}  // namespace

int WriteTgaStream(const TgaHeader& header, FILE* file) {
    uint8_t headerBytes[kHeaderBytes];
    FormatHeader(header, headerBytes);
    if (std::fwrite(headerBytes, 1, kHeaderBytes, file) != kHeaderBytes ||
        !WriteBottomUpBgra(file, header.pixels, header.width, header.height)) {
        return kImageBadData;
    }
    // As designed, a trailer that cannot be written does not fail the picture.
    std::fwrite(kTrailer, 1, sizeof kTrailer, file);
    return kImageOk;
}

int WriteTgaFile(const TgaHeader& header, const char* path) {
    StdioFile file = OpenPictureFile(path, "wb");
    if (!file) return kImageCannotOpen;
    const int result = WriteTgaStream(header, file.get());
    if (result != kImageOk) return result;
    // A close that fails lost buffered pixels on the way to the disk, and the file is short.
    if (std::fclose(file.release()) != 0) return kImageBadData;
    return kImageOk;
}

namespace {

int DecodeTga(const char* path, PictureResult* read) {
    StdioFile file = OpenPictureFile(path, "rb");
    if (!file) return kImageCannotOpen;

    uint8_t headerBytes[kHeaderBytes];
    if (std::fread(headerBytes, 1, kHeaderBytes, file.get()) != kHeaderBytes) return kImageBadData;
    TgaHeader header;
    ParseHeader(headerBytes, &header);

    // A colour-mapped picture needs its map; the interleaving bits are not TGA 2.0.
    const bool mapped =
        header.imageType == kTypeColorMapped || header.imageType == kTypeRunLengthColorMapped;
    if (header.colorMapType > 1 || (mapped && header.colorMapType != 1) ||
        (header.descriptor & kDescriptorReservedBits) != 0) {
        return Fail(kNotTga, path, kImageBadData);
    }
    TgaLayout layout;
    if (!SetUpLayout(header, &layout)) {
        // Depths of a known type are refused without a message, as they always were.
        if (header.imageType == kTypeTrueColor || header.imageType == kTypeRunLengthTrueColor) {
            return kImageNotSupported;
        }
        return Fail(kNotSupported, path, kImageNotSupported);
    }
    // A picture without pixels has no top-left pixel to report and nothing to convert.
    if (header.width == 0 || header.height == 0) return kImageBadData;

    // The ID field is skipped, read rather than sought past (a seek beyond the end would leave
    // the length check of the pixels blind); the colour map follows it.
    uint8_t idField[255];
    if (std::fread(idField, 1, header.idLength, file.get()) != header.idLength) {
        return Fail(kNotEnough, path, kImageBadData);
    }
    int result = ReadColorMap(file.get(), path, header, &layout);
    if (result != kImageOk) return result;

    const int imageWidth = header.width;
    const int imageHeight = header.height;
    if (ExceedsPixelBudget(path, header.width, header.height)) return kImageTooLarge;
    size_t imageBytes = 0;
    CheckedImageBytes(imageWidth, imageHeight, 4, &imageBytes);
    const size_t count = imageBytes / 4;
    const size_t storedBytes = count * layout.bytesPerPixel;
    // A file too short to hold the pixels its header promises is refused before the block is
    // obtained, so a few bytes cannot ask for gigabytes.
    uint64_t remaining = 0;
    if (RemainingBytes(file.get(), &remaining) &&
        remaining < MinimumPixelDataBytes(header.imageType, storedBytes, layout.bytesPerPixel)) {
        return Fail(kNotEnough, path, kImageBadData);
    }
    PixelBlock image = AllocateBlock(imageBytes);
    if (!image) return Fail(kNoMemory, path, kImageNoMemory);
    result = IsRunLength(header.imageType)
                 ? ReadRunLengthRows(file.get(), path, header, layout, image.get())
                 : ReadUncompressedRows(file.get(), path, header, layout, image.get());
    if (result != kImageOk) return result;

    read->width = imageWidth;
    read->height = imageHeight;
    read->pixels = std::move(image);
    return kImageOk;
}

}  // namespace

PictureResult LoadTga(const char* path) {
    return ReadPicture(path, DecodeTga);
}

namespace {

// The header of a picture's file; false for a size the format cannot hold.
bool HeaderOfPicture(int width, int height, uint8_t* pixels, TgaHeader* out) {
    // The format's 16-bit fields cannot hold a larger side, and a picture without pixels would
    // be refused when read back.
    if (width < 1 || height < 1 || width > kTgaMaxSide || height > kTgaMaxSide) return false;
    TgaHeader header;
    header.imageType = kTypeTrueColor;
    header.width = static_cast<uint16_t>(width);
    header.height = static_cast<uint16_t>(height);
    header.pixelDepth = 32;
    header.descriptor = 0;
    header.pixels = pixels;  // borrowed: the caller keeps the block
    *out = header;
    return true;
}

}  // namespace

int SaveTga(int width, int height, uint8_t* pixels, const char* path) {
    TgaHeader header;
    if (!HeaderOfPicture(width, height, pixels, &header)) return kImageBadData;
    return WriteTgaFile(header, path);
}

int SaveTgaStream(int width, int height, uint8_t* pixels, FILE* stream) {
    TgaHeader header;
    if (!HeaderOfPicture(width, height, pixels, &header)) return kImageBadData;
    const int result = WriteTgaStream(header, stream);
    if (result != kImageOk) return result;
    return std::fflush(stream) == 0 ? kImageOk : kImageBadData;
}
