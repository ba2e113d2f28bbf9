/*
 * Reads canvas sizes and frame counts out of picture files by fixed header offsets or by stepping
 * from one block to the next. The two functions that take a path open the file and hand its stream
 * to the probe they are given. Each probe begins with an absolute read, so it doesn't matter where
 * the stream stood. A size probe writes its results only on success, whereas a frame probe may
 * store 0 and then return false.
 */
#include "image/picture_header.h"

#include <climits>
#include <cstddef>
#include <cstring>

#include "image/file_handle.h"

namespace {

// Reads `count` bytes at `offset`; false when the file has fewer.
bool ReadAt(FILE* file, long offset, uint8_t* bytes, size_t count) {
    // Leaves the stream just past the bytes read, which the GIF frame count relies on for its
    // relative seeks.
    return std::fseek(file, offset, SEEK_SET) == 0 && std::fread(bytes, 1, count, file) == count;
}

uint32_t Le16(const uint8_t* b) {
    return static_cast<uint32_t>(b[0] | (b[1] << 8));
}
uint32_t Le24(const uint8_t* b) {
    return Le16(b) | (static_cast<uint32_t>(b[2]) << 16);
}
// The top byte is widened to unsigned before the shift; as an int, a value of 0x80 or more would
// run into the sign bit.
uint32_t Le32(const uint8_t* b) {
    return Le24(b) | (static_cast<uint32_t>(b[3]) << 24);
}
uint32_t Be16(const uint8_t* b) {
    return static_cast<uint32_t>((b[0] << 8) | b[1]);
}
uint32_t Be32(const uint8_t* b) {
    return (Be16(b) << 16) | Be16(b + 2);
}

// Returns true in every case, so a probe can store its sides and report success in one statement.
bool Sides(uint64_t w, uint64_t h, uint64_t* width, uint64_t* height) {
    *width = w;
    *height = h;
    return true;
}

}  // namespace

bool ProbeTgaCanvas(FILE* file, uint64_t* width, uint64_t* height) {
    uint8_t b[18];
    // TGA has no signature at its start, so the length is the only thing tested here.
    if (!ReadAt(file, 0, b, sizeof b)) return false;
    return Sides(Le16(b + 12), Le16(b + 14), width, height);
}

bool ProbeBmpCanvas(FILE* file, uint64_t* width, uint64_t* height) {
    uint8_t b[26];
    if (!ReadAt(file, 0, b, sizeof b) || b[0] != 'B' || b[1] != 'M') return false;
    // A header size of 12 marks the old core header, whose sides are 16-bit; the others read here
    // have 32-bit signed sides.
    if (Le32(b + 14) == 12) return Sides(Le16(b + 18), Le16(b + 20), width, height);
    // A top-down picture has a negative height.
    const int64_t w = static_cast<int32_t>(Le32(b + 18));
    // Held in 64 bits so that negating the lowest 32-bit value, -2147483648, doesn't overflow.
    const int64_t h = static_cast<int32_t>(Le32(b + 22));
    return Sides(w < 0 ? -w : w, h < 0 ? -h : h, width, height);
}

bool ProbePngCanvas(FILE* file, uint64_t* width, uint64_t* height) {
    uint8_t b[24];
    // The signature takes bytes 0 to 7 and the chunk length 8 to 11, so the type stands at 12 and
    // the big-endian sides follow it.
    if (!ReadAt(file, 0, b, sizeof b) || std::memcmp(b + 12, "IHDR", 4) != 0) return false;
    return Sides(Be32(b + 16), Be32(b + 20), width, height);
}

bool ProbeJpegCanvas(FILE* file, uint64_t* width, uint64_t* height) {
    uint8_t b[9];
    // Starts past the two-byte start-of-image marker.
    long at = 2;
    // Markers up to the frame header: each segment's length says where the next one begins.
    for (int segment = 0; segment < 1000; ++segment) {
        if (!ReadAt(file, at, b, 4) || b[0] != 0xFF) return false;
        const uint8_t marker = b[1];
        if (marker == 0xFF) {  // a fill byte
            // Moves one byte only, because the second 0xFF may itself be the start of the real
            // marker.
            ++at;
            continue;
        }
        // 0xC0 to 0xCF are frame headers except for three: 0xC4 (Huffman tables), 0xC8 (reserved)
        // and 0xCC (arithmetic coding conditioning).
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (!ReadAt(file, at, b, sizeof b)) return false;
            // Marker, length and sample precision fill the first five bytes; height is stored
            // before width, hence the swapped offsets.
            return Sides(Be16(b + 7), Be16(b + 5), width, height);
        }
        if (marker == 0xD9 || marker == 0xDA) return false;  // no frame before the data
        // The length counts its own two bytes but not the marker's: a length of 16 moves on by 18.
        at += 2 + static_cast<long>(Be16(b + 2));
    }
    // Reached after 1000 steps, fill bytes included, which bounds the search in a file that never
    // shows a frame.
    return false;
}

bool ProbeWebpCanvas(FILE* file, uint64_t* width, uint64_t* height) {
    uint8_t b[30];
    if (!ReadAt(file, 0, b, sizeof b) || std::memcmp(b, "RIFF", 4) != 0 ||
        std::memcmp(b + 8, "WEBP", 4) != 0) {
        return false;
    }
    if (std::memcmp(b + 12, "VP8X", 4) == 0) {
        // The extended header stores each side less one in 24 bits, so 799 means 800.
        return Sides(Le24(b + 24) + 1, Le24(b + 27) + 1, width, height);
    }
    if (std::memcmp(b + 12, "VP8L", 4) == 0) {
        // Byte 20 is the lossless signature; the next 32 bits hold width less one in the low 14
        // bits and height less one in the 14 above.
        const uint32_t bits = Le32(b + 21);
        return Sides((bits & 0x3FFF) + 1, ((bits >> 14) & 0x3FFF) + 1, width, height);
    }
    if (std::memcmp(b + 12, "VP8 ", 4) == 0) {
        // Lossy sides are stored as they are, in 14 bits; the two bits above are a scaling hint
        // and are masked off.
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

namespace {

// Skips a GIF block's sub-blocks up to and with the empty one that ends them; false when the
// file ends first.
bool SkipGifSubBlocks(FILE* file) {
    for (;;) {
        const int length = std::fgetc(file);
        if (length == EOF) return false;
        if (length == 0) return true;
        // A seek beyond the end can succeed, so a truncated block shows up at the next fgetc
        // instead.
        if (std::fseek(file, length, SEEK_CUR) != 0) return false;
    }
}

}  // namespace

bool ProbeGifFrameCount(FILE* file, uint64_t* frames) {
    uint8_t b[13];
    if (!ReadAt(file, 0, b, sizeof b) || std::memcmp(b, "GIF", 3) != 0) return false;
    // Bit 7 says a global colour table follows, and the low three bits n give 2^(n+1) entries of
    // three bytes: n = 7 skips 3 << 8 = 768 bytes.
    if ((b[10] & 0x80) != 0 && std::fseek(file, 3L << ((b[10] & 7) + 1), SEEK_CUR) != 0) {
        return false;
    }
    uint64_t count = 0;
    for (;;) {
        const int introducer = std::fgetc(file);
        if (introducer == 0x2C) {  // an image descriptor
            uint8_t d[9];
            if (std::fread(d, 1, sizeof d, file) != sizeof d) break;
            if ((d[8] & 0x80) != 0 && std::fseek(file, 3L << ((d[8] & 7) + 1), SEEK_CUR) != 0) {
                break;
            }
            if (std::fgetc(file) == EOF) break;  // the LZW code size
            // Counted before its data is skipped, so a frame whose data is cut short still counts.
            ++count;
            if (!SkipGifSubBlocks(file)) break;
        } else if (introducer == 0x21) {  // an extension: its label, then its sub-blocks
            if (std::fgetc(file) == EOF || !SkipGifSubBlocks(file)) break;
        } else {
            break;  // the trailer, the file's end or a byte no reader takes
        }
    }
    *frames = count;
    return count > 0;
}

bool ProbeWebpFrameCount(FILE* file, uint64_t* frames) {
    uint8_t b[12];
    if (!ReadAt(file, 0, b, sizeof b) || std::memcmp(b, "RIFF", 4) != 0 ||
        std::memcmp(b + 8, "WEBP", 4) != 0) {
        return false;
    }
    uint64_t count = 0;
    bool animated = false;
    // Chunks, each a four-byte tag and a 32-bit size, padded to an even size.
    for (long at = 12; at > 0;) {
        uint8_t chunk[8];
        if (!ReadAt(file, at, chunk, sizeof chunk)) break;
        if (std::memcmp(chunk, "ANMF", 4) == 0) ++count;
        if (std::memcmp(chunk, "ANIM", 4) == 0) animated = true;
        const uint64_t size = Le32(chunk + 4);
        // Summed in 64 bits, as a 32-bit size could wrap a narrower type. An odd size takes a
        // padding byte: 5 bytes of data at 12 put the next chunk at 26.
        const uint64_t next = uint64_t(at) + 8 + size + (size & 1);
        if (next > uint64_t(LONG_MAX)) break;
        at = static_cast<long>(next);
    }
    *frames = animated ? count : 1;
    // Fails only for a file with an ANIM chunk but no ANMF chunk.
    return *frames > 0;
}

bool ProbePngFrameCount(FILE* file, uint64_t* frames) {
    static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    uint8_t b[12];
    if (!ReadAt(file, 0, b, 8) || std::memcmp(b, kSignature, 8) != 0) return false;
    *frames = 1;
    // Chunks, each a 32-bit length, a four-byte type, the data and a CRC, up to the image data.
    for (long at = 8; at > 0;) {
        // Takes in the length, the type and the first four bytes after them, enough to read a
        // frame count without a second read.
        if (!ReadAt(file, at, b, sizeof b)) break;
        if (std::memcmp(b + 4, "IDAT", 4) == 0 || std::memcmp(b + 4, "IEND", 4) == 0) break;
        if (std::memcmp(b + 4, "acTL", 4) == 0) {
            // With fewer than four data bytes, b + 8 would reach into the CRC, so the count stays
            // 1.
            if (Be32(b) >= 4) *frames = Be32(b + 8);
            break;
        }
        // The 12 covers length, type and CRC: the 13-byte IHDR at 8 leads to 33.
        const uint64_t next = uint64_t(at) + 12 + Be32(b);
        if (next > uint64_t(LONG_MAX)) break;
        at = static_cast<long>(next);
    }
    // False when acTL declares 0 frames.
    return *frames > 0;
}

bool ProbeFrameCountOfFile(const char* path, FrameCountProbe probe, uint64_t* frames) {
    const StdioFile file = OpenFile(path, "rb");
    return file && probe(file.get(), frames);
}
