#include "image/tga_file.h"

#include <cstdio>
#include <cstring>
#include <iterator>

#include "image/diagnostics.h"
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
    if (imageType == kTypeTrueColor) return blockBytes;
    const uint64_t pixels = blockBytes / bytesPerPixel;
    return (pixels + 127) / 128 * (1 + bytesPerPixel);
}

}  // namespace

int ReadTgaFile(const char* path, TgaHeader* header) {
    FreeTgaHeader(header);
    FileHandle file = OpenFile(path, "rb");
    if (!file) return kImageCannotOpen;

    uint8_t headerBytes[kHeaderBytes];
    if (std::fread(headerBytes, 1, kHeaderBytes, file.get()) != kHeaderBytes) return kImageBadData;
    TgaHeader read;
    ParseHeader(headerBytes, &read);

    if (read.idLength != 0 || read.colorMapType != 0 || read.colorMapFirstEntry != 0 ||
        (read.descriptor & kDescriptorReservedBits) != 0) {
        return Fail(kNotTga, path, kImageBadData);
    }
    if ((read.descriptor & kDescriptorRightToLeft) != 0 ||
        (read.imageType != kTypeTrueColor && read.imageType != kTypeRunLengthTrueColor)) {
        return Fail(kNotSupported, path, kImageNotSupported);
    }
    size_t bytesPerPixel;
    if (read.pixelDepth == 32) {
        bytesPerPixel = 4;
    } else if (read.pixelDepth == 24) {
        bytesPerPixel = 3;
    } else {
        return kImageNotSupported;
    }
    // A picture without pixels has no top-left pixel to report and nothing to convert.
    if (read.width == 0 || read.height == 0) return kImageBadData;

    size_t blockBytes = 0;
    if (!CheckedImageBytes(read.width, read.height, static_cast<int64_t>(bytesPerPixel),
                           &blockBytes)) {
        return Fail(kNoMemory, path, kImageNoMemory);
    }
    // A file too short to hold the pixels its header promises is refused before the block is
    // obtained, so a few bytes cannot ask for gigabytes.
    uint64_t remaining = 0;
    if (RemainingBytes(file.get(), &remaining) &&
        remaining < MinimumPixelDataBytes(read.imageType, blockBytes, bytesPerPixel)) {
        return Fail(kNotEnough, path, kImageBadData);
    }
    PixelBlock block = AllocateBlock(blockBytes);
    if (!block) return Fail(kNoMemory, path, kImageNoMemory);

    if (read.imageType == kTypeTrueColor) {
        // The rows lie back to back, so the whole block is one read.
        if (std::fread(block.get(), 1, blockBytes, file.get()) != blockBytes) {
            return Fail(kNotEnough, path, kImageBadData);
        }
    } else {
        const int result =
            ReadRunLengthPixels(file.get(), path, block.get(), blockBytes, bytesPerPixel);
        if (result != kImageOk) return result;
    }

    read.rowBytes = static_cast<int32_t>(read.width * bytesPerPixel);
    read.topOrigin = (read.descriptor & kDescriptorTopOrigin) != 0 ? 1 : 0;
    read.ownedPixels = std::move(block);
    read.pixels = read.ownedPixels.get();
    *header = std::move(read);
    return kImageOk;
}

int WriteTgaFile(const TgaHeader& header, const char* path) {
    FileHandle file = OpenFile(path, "wb");
    if (!file) return kImageCannotOpen;

    uint8_t headerBytes[kHeaderBytes];
    FormatHeader(header, headerBytes);
    const size_t pixelBytes = static_cast<size_t>(header.width) * header.height * 4;
    if (std::fwrite(headerBytes, 1, kHeaderBytes, file.get()) != kHeaderBytes ||
        std::fwrite(header.pixels, 1, pixelBytes, file.get()) != pixelBytes) {
        return kImageBadData;
    }
    // As designed, a trailer that cannot be written does not fail the picture.
    std::fwrite(kTrailer, 1, sizeof kTrailer, file.get());
    return kImageOk;
}

void FreeTgaHeader(TgaHeader* header) {
    header->ownedPixels.reset();
    header->pixels = nullptr;
}

int LoadTga(const char* path, PixelBlock* pixels, int* width, int* height, uint8_t* corner) {
    if (pixels == nullptr) return kImageCannotOpen;
    pixels->reset();

    TgaHeader header;
    const int result = ReadTgaFile(path, &header);
    if (result != kImageOk) return result;
    const int imageWidth = header.width;
    const int imageHeight = header.height;

    PixelBlock image;
    if (header.pixelDepth == 32) {
        image = std::move(header.ownedPixels);
        SwapRedBlue(image.get(), imageWidth, imageHeight);
    } else {
        size_t imageBytes = 0;
        CheckedImageBytes(imageWidth, imageHeight, 4, &imageBytes);
        image = AllocateBlock(imageBytes);
        if (!image) return Fail(kNoMemory, path, kImageNoMemory);
        std::memcpy(image.get(), header.pixels, imageBytes / 4 * 3);
        FreeTgaHeader(&header);
        ExpandBgrToRgba(image.get(), imageWidth, imageHeight);
    }
    if (header.topOrigin == 0) FlipRows(image.get(), imageWidth, imageHeight);

    StoreCornerColor(image.get(), corner);
    if (width != nullptr) *width = imageWidth;
    if (height != nullptr) *height = imageHeight;
    *pixels = std::move(image);
    return kImageOk;
}

int SaveTga(int width, int height, uint8_t* pixels, const char* path) {
    // The format's 16-bit fields cannot hold a larger side, and a picture without pixels would
    // be refused when read back.
    if (width < 1 || height < 1 || width > kTgaMaxSide || height > kTgaMaxSide) {
        return kImageBadData;
    }
    TgaHeader header;
    header.imageType = kTypeTrueColor;
    header.width = static_cast<uint16_t>(width);
    header.height = static_cast<uint16_t>(height);
    header.pixelDepth = 32;
    header.descriptor = 0;
    header.rowBytes = width * 4;

    FlipRows(pixels, width, height);
    SwapRedBlue(pixels, width, height);
    header.pixels = pixels;  // borrowed: the caller keeps the block
    return WriteTgaFile(header, path);
}
