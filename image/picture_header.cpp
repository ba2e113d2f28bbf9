#include "image/picture_header.h"

#include <cstddef>
#include <cstring>

#include "image/file_handle.h"

namespace {

// Reads `count` bytes at `offset`; false when the file has fewer.
bool ReadAt(FILE* file, long offset, uint8_t* bytes, size_t count) {
    return std::fseek(file, offset, SEEK_SET) == 0 && std::fread(bytes, 1, count, file) == count;
}

uint32_t Le16(const uint8_t* b) {
    return static_cast<uint32_t>(b[0] | (b[1] << 8));
}
uint32_t Le24(const uint8_t* b) {
    return Le16(b) | (static_cast<uint32_t>(b[2]) << 16);
}
uint32_t Le32(const uint8_t* b) {
    return Le24(b) | (static_cast<uint32_t>(b[3]) << 24);
}
uint32_t Be16(const uint8_t* b) {
    return static_cast<uint32_t>((b[0] << 8) | b[1]);
}
uint32_t Be32(const uint8_t* b) {
    return (Be16(b) << 16) | Be16(b + 2);
}

bool Sides(uint64_t w, uint64_t h, uint64_t* width, uint64_t* height) {
    *width = w;
    *height = h;
    return true;
}

}  // namespace

bool ProbeTgaCanvas(FILE* file, uint64_t* width, uint64_t* height) {
    uint8_t b[18];
    if (!ReadAt(file, 0, b, sizeof b)) return false;
    return Sides(Le16(b + 12), Le16(b + 14), width, height);
}

bool ProbeBmpCanvas(FILE* file, uint64_t* width, uint64_t* height) {
    uint8_t b[26];
    if (!ReadAt(file, 0, b, sizeof b) || b[0] != 'B' || b[1] != 'M') return false;
    if (Le32(b + 14) == 12) return Sides(Le16(b + 18), Le16(b + 20), width, height);
    // A top-down picture has a negative height.
    const int64_t w = static_cast<int32_t>(Le32(b + 18));
    const int64_t h = static_cast<int32_t>(Le32(b + 22));
    return Sides(w < 0 ? -w : w, h < 0 ? -h : h, width, height);
}

bool ProbePngCanvas(FILE* file, uint64_t* width, uint64_t* height) {
    uint8_t b[24];
    if (!ReadAt(file, 0, b, sizeof b) || std::memcmp(b + 12, "IHDR", 4) != 0) return false;
    return Sides(Be32(b + 16), Be32(b + 20), width, height);
}

bool ProbeJpegCanvas(FILE* file, uint64_t* width, uint64_t* height) {
    uint8_t b[9];
    long at = 2;
    // Markers up to the frame header: each segment's length says where the next one begins.
    for (int segment = 0; segment < 1000; ++segment) {
        if (!ReadAt(file, at, b, 4) || b[0] != 0xFF) return false;
        const uint8_t marker = b[1];
        if (marker == 0xFF) {  // a fill byte
            ++at;
            continue;
        }
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (!ReadAt(file, at, b, sizeof b)) return false;
            return Sides(Be16(b + 7), Be16(b + 5), width, height);
        }
        if (marker == 0xD9 || marker == 0xDA) return false;  // no frame before the data
        at += 2 + static_cast<long>(Be16(b + 2));
    }
    return false;
}

bool ProbeWebpCanvas(FILE* file, uint64_t* width, uint64_t* height) {
    uint8_t b[30];
    if (!ReadAt(file, 0, b, sizeof b) || std::memcmp(b, "RIFF", 4) != 0 ||
        std::memcmp(b + 8, "WEBP", 4) != 0) {
        return false;
    }
    if (std::memcmp(b + 12, "VP8X", 4) == 0) {
        return Sides(Le24(b + 24) + 1, Le24(b + 27) + 1, width, height);
    }
    if (std::memcmp(b + 12, "VP8L", 4) == 0) {
        const uint32_t bits = Le32(b + 21);
        return Sides((bits & 0x3FFF) + 1, ((bits >> 14) & 0x3FFF) + 1, width, height);
    }
    if (std::memcmp(b + 12, "VP8 ", 4) == 0) {
        return Sides(Le16(b + 26) & 0x3FFF, Le16(b + 28) & 0x3FFF, width, height);
    }
    return false;
}

bool ProbeGifCanvas(FILE* file, uint64_t* width, uint64_t* height) {
    uint8_t b[10];
    if (!ReadAt(file, 0, b, sizeof b) || std::memcmp(b, "GIF", 3) != 0) return false;
    return Sides(Le16(b + 6), Le16(b + 8), width, height);
}

bool ProbeCanvasOfFile(const char* path, CanvasProbe probe, uint64_t* width, uint64_t* height) {
    const StdioFile file = OpenFile(path, "rb");
    return file && probe(file.get(), width, height);
}
