// Reading and writing the little-endian header fields of the TGA and BMP formats.
#pragma once

#include <cstdint>

// Assembles and splits integers byte by byte, lowest first, so host byte order and pointer
// alignment do not matter.
inline uint16_t Le16(const uint8_t* bytes) {
    return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

inline uint32_t Le32(const uint8_t* bytes) {
    // Widened to unsigned before shifting: a top byte of 128 or more would overflow int.
    return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
           (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

// Bits above the low 16 are dropped: 0x12345 is stored as 45 23.
inline void PutLe16(uint8_t* bytes, uint32_t value) {
    bytes[0] = static_cast<uint8_t>(value & 0xFF);
    bytes[1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

inline void PutLe32(uint8_t* bytes, uint32_t value) {
    PutLe16(bytes, value & 0xFFFF);
    PutLe16(bytes + 2, value >> 16);
}
