#include "image/bmp_file.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <new>

#include "image/diagnostics.h"
#include "image/file_handle.h"
#include "image/little_endian.h"

namespace {

// The reader's messages; "%s" is the file's path. The header checks leave their line open.
enum Message { kNotBmp, kNotSupported, kNotEnough, kNoMemory, kMessageCount };
constexpr const char* kMessages[] = {
    "File [%s] is not BMP.",
    "File [%s] is not supported. Please use 24bit or 32bit BMP or small size.",
    "File [%s] data is not enough.\n",
    "BMPFile memory allocate error.\n",
};
static_assert(std::size(kMessages) == kMessageCount);

// Prints `message` about the file at `path` and gives back `result`, the code to return.
int Fail(Message message, const char* path, int result) {
    PrintMessage(kMessages[message], path);
    return result;
}

// Red, green and blue masks of standard 32-bit bit fields, as they follow the 40-byte info
// header; larger info headers hold them at the same place.
constexpr uint32_t kStandardMasks[3] = {0x00FF0000, 0x0000FF00, 0x000000FF};
constexpr size_t kMaskBytes = 12;

void ParseHeader(const uint8_t* bytes, BmpHeader* header) {
    header->signature[0] = bytes[0];
    header->signature[1] = bytes[1];
    header->fileSize = Le32(bytes + 2);
    header->reserved1 = Le16(bytes + 6);
    header->reserved2 = Le16(bytes + 8);
    header->pixelOffset = Le32(bytes + 10);
    header->infoSize = Le32(bytes + 14);
    header->width = static_cast<int32_t>(Le32(bytes + 18));
    header->height = static_cast<int32_t>(Le32(bytes + 22));
    header->planes = Le16(bytes + 26);
    header->bitsPerPixel = Le16(bytes + 28);
    header->compression = Le32(bytes + 30);
    header->imageSize = Le32(bytes + 34);
    header->xResolution = static_cast<int32_t>(Le32(bytes + 38));
    header->yResolution = static_cast<int32_t>(Le32(bytes + 42));
    header->colorsUsed = Le32(bytes + 46);
    header->colorsImportant = Le32(bytes + 50);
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

// Bit fields are accepted only with the standard masks, which make the pixels plain B,G,R,A.
bool HasStandardMasks(FILE* file) {
    uint8_t bytes[kMaskBytes];
    if (std::fseek(file, static_cast<long>(kBmpHeaderBytes), SEEK_SET) != 0 ||
        std::fread(bytes, 1, kMaskBytes, file) != kMaskBytes) {
        return false;
    }
    for (size_t i = 0; i < 3; ++i) {
        if (Le32(bytes + i * 4) != kStandardMasks[i]) return false;
    }
    return true;
}

// Whether the pixels are stored in a way this reader decodes: 24 or 32 bits, a size within the
// limits and above 0, uncompressed or standard bit fields.
bool IsSupported(const BmpHeader& header, FILE* file) {
    if (header.width > kBmpMaxSide || header.height > kBmpMaxSide) return false;
    if (header.bitsPerPixel != 24 && header.bitsPerPixel != 32) return false;
    if (header.width <= 0 || header.height <= 0) return false;
    if (header.compression == kBmpBitFields) return HasStandardMasks(file);
    return header.compression == kBmpUncompressed;
}

// Bytes of a row in the file: from the image-size field, or from the file size when that is 0.
uint32_t RowLengthOf(const BmpHeader& header) {
    const uint32_t height = static_cast<uint32_t>(header.height);
    if (header.imageSize != 0) return header.imageSize / height;
    return (header.fileSize - header.pixelOffset) / height;
}

}  // namespace

int ReadBmpFile(const char* path, BmpHeader* header) {
    header->rows.reset();
    FileHandle file = OpenFile(path, "rb");
    if (!file) return kImageCannotOpen;

    uint8_t bytes[kBmpHeaderBytes];
    if (std::fread(bytes, 1, kBmpHeaderBytes, file.get()) != kBmpHeaderBytes) return kImageBadData;
    ParseHeader(bytes, header);
    if (header->signature[0] != 'B' || header->signature[1] != 'M') {
        return Fail(kNotBmp, path, kImageBadData);
    }
    const bool supported = IsSupported(*header, file.get());
    if (supported) {
        header->rowStride = header->bitsPerPixel == 32 ? header->width * 4 : header->width * 3;
        header->rowLength = RowLengthOf(*header);
    }
    // Rows shorter than their pixels cannot be decoded either.
    if (!supported || header->rowLength < static_cast<uint32_t>(header->rowStride)) {
        return Fail(kNotSupported, path, kImageNotSupported);
    }

    // The rows start at the pixel data offset, or straight after the header.
    const uint32_t start =
        header->pixelOffset > kBmpHeaderBytes ? header->pixelOffset : kBmpHeaderBytes;
    const uint64_t rowsBytes =
        static_cast<uint64_t>(header->rowLength) * static_cast<uint64_t>(header->height);
    // A file too short for its rows, or one whose length cannot be told, is refused before its
    // rows are obtained.
    uint64_t remaining = 0;
    if (std::fseek(file.get(), static_cast<long>(start), SEEK_SET) != 0 ||
        !RemainingBytes(file.get(), &remaining) || remaining < rowsBytes) {
        return Fail(kNotEnough, path, kImageBadData);
    }

    std::unique_ptr<PixelBlock[]> rows(new (std::nothrow)
                                           PixelBlock[static_cast<size_t>(header->height)]);
    if (!rows) return Fail(kNoMemory, path, kImageNoMemory);
    for (int32_t i = 0; i < header->height; ++i) {
        rows[static_cast<size_t>(i)] = AllocateBlock(header->rowLength);
        if (!rows[static_cast<size_t>(i)]) return Fail(kNoMemory, path, kImageNoMemory);
    }
    for (int32_t i = 0; i < header->height; ++i) {
        if (std::fread(rows[static_cast<size_t>(i)].get(), 1, header->rowLength, file.get()) !=
            header->rowLength) {
            return Fail(kNotEnough, path, kImageBadData);
        }
    }
    header->rows = std::move(rows);
    return kImageOk;
}

int WriteBmpFile(const BmpHeader& header, const char* path) {
    FileHandle file = OpenFile(path, "wb");
    if (!file) return kImageCannotOpen;
    uint8_t bytes[kBmpHeaderBytes];
    FormatHeader(header, bytes);
    if (std::fwrite(bytes, 1, kBmpHeaderBytes, file.get()) != kBmpHeaderBytes) return kImageBadData;
    size_t pixelBytes = 0;
    if (!CheckedImageBytes(header.rowStride, header.height, 1, &pixelBytes)) return kImageBadData;
    if (pixelBytes > 0 && std::fwrite(header.pixels, 1, pixelBytes, file.get()) != pixelBytes) {
        return kImageBadData;
    }
    // Buffered bytes that cannot be written out make the file short as well.
    if (std::fclose(file.release()) != 0) return kImageBadData;
    return kImageOk;
}

int LoadBmp(const char* path, PixelBlock* pixels, int* width, int* height, uint8_t* corner) {
    if (pixels == nullptr) return kImageCannotOpen;
    pixels->reset();
    BmpHeader header;
    const int result = ReadBmpFile(path, &header);
    if (result != kImageOk) return result;

    size_t bytes = 0;
    PixelBlock block;
    if (CheckedImageBytes(header.width, header.height, 4, &bytes)) block = AllocateBlock(bytes);
    if (!block) return Fail(kNoMemory, path, kImageNoMemory);
    const size_t imageRow = static_cast<size_t>(header.width) * 4;
    const bool hasAlpha = header.bitsPerPixel == 32;
    for (int32_t i = 0; i < header.height; ++i) {
        const uint8_t* source = header.rows[static_cast<size_t>(i)].get();
        uint8_t* target = block.get() + static_cast<size_t>(header.height - 1 - i) * imageRow;
        for (int32_t x = 0; x < header.width; ++x) {
            target[0] = source[2];
            target[1] = source[1];
            target[2] = source[0];
            target[3] = hasAlpha ? source[3] : 255;
            source += hasAlpha ? 4 : 3;
            target += 4;
        }
    }
    StoreCornerColor(block.get(), corner);
    if (width != nullptr) *width = header.width;
    if (height != nullptr) *height = header.height;
    *pixels = std::move(block);
    return kImageOk;
}

int SaveBmp(int width, int height, uint8_t* pixels, const char* path) {
    // The file-size and image-size fields hold 32 bits; a picture whose file would not fit is
    // refused before the file is created, with the caller's block untouched.
    size_t pixelBytes = 0;
    if (!CheckedImageBytes(width, height, 4, &pixelBytes) ||
        pixelBytes > UINT32_MAX - kBmpHeaderBytes || width > INT32_MAX / 4) {
        return kImageBadData;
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
    header.rowStride = width * 4;

    FlipRows(pixels, width, height);
    SwapRedBlue(pixels, width, height);
    header.pixels = pixels;
    return WriteBmpFile(header, path);
}
