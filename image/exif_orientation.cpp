#include "image/exif_orientation.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "image/file_handle.h"

namespace {

constexpr uint16_t kOrientationTag = 0x0112;
// The integer types a writer may give the tag; cameras and editors use all three.
constexpr uint16_t kTypeShort = 3;
constexpr uint16_t kTypeLong = 4;
constexpr uint16_t kTypeSignedLong = 9;
constexpr size_t kHeadBytes = 1 << 20;

// Reads the TIFF structure's 16 and 32-bit fields in the byte order it names.
struct TiffReader {
    const uint8_t* data;
    size_t size;
    bool bigEndian;

    bool Get16(size_t at, uint16_t* value) const {
        if (at > size || size - at < 2) return false;
        *value = bigEndian ? static_cast<uint16_t>(data[at] << 8 | data[at + 1])
                           : static_cast<uint16_t>(data[at + 1] << 8 | data[at]);
        return true;
    }
    bool Get32(size_t at, uint32_t* value) const {
        uint16_t first = 0;
        uint16_t second = 0;
        if (!Get16(at, &first) || !Get16(at + 2, &second)) return false;
        *value = bigEndian ? (uint32_t{first} << 16 | second) : (uint32_t{second} << 16 | first);
        return true;
    }
};

// The orientation in the first directory of the TIFF structure inside an EXIF segment.
int OrientationOfTiff(const uint8_t* data, size_t size) {
    if (size < 8) return kOrientationUpright;
    TiffReader tiff{data, size, false};
    if (std::memcmp(data, "MM", 2) == 0) {
        tiff.bigEndian = true;
    } else if (std::memcmp(data, "II", 2) != 0) {
        return kOrientationUpright;
    }
    uint16_t magic = 0;
    uint32_t directory = 0;
    uint16_t entries = 0;
    if (!tiff.Get16(2, &magic) || magic != 42 || !tiff.Get32(4, &directory) ||
        !tiff.Get16(directory, &entries)) {
        return kOrientationUpright;
    }
    for (size_t i = 0; i < entries; ++i) {
        const size_t entry = size_t{directory} + 2 + i * 12;
        uint16_t tag = 0;
        uint16_t type = 0;
        uint32_t count = 0;
        if (!tiff.Get16(entry, &tag) || !tiff.Get16(entry + 2, &type) ||
            !tiff.Get32(entry + 4, &count)) {
            return kOrientationUpright;
        }
        if (tag != kOrientationTag) continue;
        if (count != 1) return kOrientationUpright;
        // One value fits in the entry itself, at its start: two bytes for a SHORT, four for a
        // LONG or SLONG. A negative SLONG is read as a large LONG, out of range all the same.
        uint32_t value = 0;
        if (type == kTypeShort) {
            uint16_t shortValue = 0;
            if (!tiff.Get16(entry + 8, &shortValue)) return kOrientationUpright;
            value = shortValue;
        } else if (type == kTypeLong || type == kTypeSignedLong) {
            if (!tiff.Get32(entry + 8, &value)) return kOrientationUpright;
        } else {
            return kOrientationUpright;
        }
        if (value < 1 || value > 8) return kOrientationUpright;
        return static_cast<int>(value);
    }
    return kOrientationUpright;
}

}  // namespace

int ExifOrientationOfJpeg(const uint8_t* data, size_t size) {
    if (size < 2 || data[0] != 0xFF || data[1] != 0xD8) return kOrientationUpright;
    size_t at = 2;
    while (at < size) {
        if (data[at] != 0xFF) return kOrientationUpright;
        // Fill bytes may precede a marker.
        while (at < size && data[at] == 0xFF) ++at;
        if (at >= size) break;
        const uint8_t marker = data[at++];
        if (marker == 0xD9 || marker == 0xDA) break;  // end of picture, start of scan
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length
        if (size - at < 2) break;
        const size_t length = size_t{data[at]} << 8 | data[at + 1];
        if (length < 2 || size - at < length) break;
        const uint8_t* segment = data + at + 2;
        const size_t segmentBytes = length - 2;
        if (marker == 0xE1 && segmentBytes >= 6 && std::memcmp(segment, "Exif\0\0", 6) == 0) {
            return OrientationOfTiff(segment + 6, segmentBytes - 6);
        }
        at += length;
    }
    return kOrientationUpright;
}

int ReadExifOrientation(const char* path) {
    StdioFile file = OpenFile(path, "rb");
    if (!file) return kOrientationUpright;
    PixelBlock head = AllocateBlock(kHeadBytes);
    if (!head) return kOrientationUpright;
    const size_t size = std::fread(head.get(), 1, kHeadBytes, file.get());
    return ExifOrientationOfJpeg(head.get(), size);
}

int TurnUpright(int orientation, PixelBlock* pixels, int* width, int* height) {
    if (orientation < 2 || orientation > 8) return kImageOk;
    const int w = *width;
    const int h = *height;
    const bool quarterTurn = orientation >= 5;
    const int outWidth = quarterTurn ? h : w;
    const int outHeight = quarterTurn ? w : h;
    size_t bytes = 0;
    PixelBlock upright;
    if (CheckedImageBytes(w, h, 4, &bytes)) upright = AllocateBlock(bytes);
    if (!upright) return kImageNoMemory;
    const uint32_t* source = reinterpret_cast<const uint32_t*>(pixels->get());
    uint32_t* target = reinterpret_cast<uint32_t*>(upright.get());
    // For every pixel (x, y) of the upright picture, the stored pixel (sx, sy) shown there.
    for (int y = 0; y < outHeight; ++y) {
        for (int x = 0; x < outWidth; ++x) {
            int sx = x;
            int sy = y;
            switch (orientation) {
                case 2:  // mirrored left to right
                    sx = w - 1 - x;
                    break;
                case 3:  // half a turn
                    sx = w - 1 - x;
                    sy = h - 1 - y;
                    break;
                case 4:  // mirrored top to bottom
                    sy = h - 1 - y;
                    break;
                case 5:  // mirrored along the diagonal
                    sx = y;
                    sy = x;
                    break;
                case 6:  // a quarter turn clockwise
                    sx = y;
                    sy = h - 1 - x;
                    break;
                case 7:  // along the other diagonal
                    sx = w - 1 - y;
                    sy = h - 1 - x;
                    break;
                case 8:  // a quarter turn anticlockwise
                    sx = w - 1 - y;
                    sy = x;
                    break;
                default:
                    break;
            }
            target[static_cast<size_t>(y) * static_cast<size_t>(outWidth) +
                   static_cast<size_t>(x)] =
                source[static_cast<size_t>(sy) * static_cast<size_t>(w) + static_cast<size_t>(sx)];
        }
    }
    *pixels = std::move(upright);
    *width = outWidth;
    *height = outHeight;
    return kImageOk;
}
