// The name rules of code page 932 paths, which the window applied to the narrow paths it used to
// hand over. The UTF-8 rules of engine/name_rules.h give the same names for every path that code
// page 932 can hold; the tests and the fuzz target hold them to that.
#pragma once

#include <cstddef>

// Bytes 0x80-0xA0 and 0xE0-0xFF lead a double-byte character.
inline bool IsCp932LeadByte(unsigned char unit) {
    return (unit >= 0x80 && unit <= 0xA0) || unit >= 0xE0;
}

// Copies the NUL-terminated code page 932 string `src` into `dst` (same length) with "A" to "Z"
// lowered; a double-byte character is copied unchanged with its second byte. A null `dst` does
// nothing.
inline void LowerCaseCopy(char* dst, const char* src) {
    if (dst == nullptr) return;
    size_t i = 0;
    while (src[i] != '\0') {
        const unsigned char unit = static_cast<unsigned char>(src[i]);
        if (IsCp932LeadByte(unit)) {
            dst[i] = src[i];
            if (src[i + 1] == '\0') {
                ++i;
                break;
            }
            dst[i + 1] = src[i + 1];
            i += 2;
        } else {
            dst[i] = (unit >= 'A' && unit <= 'Z') ? static_cast<char>(unit + 0x20) : src[i];
            ++i;
        }
    }
    dst[i] = '\0';
}

// The last component of a code page 932 path: everything after the last "\" met as a single
// byte, stepping over double-byte characters with the lead-byte rule above, so a
// second byte 0x5C does not separate. Returns a pointer into `path`.
inline const char* TextureNameOfCp932Path(const char* path) {
    const char* name = path;
    for (const char* p = path; *p != '\0'; ++p) {
        if (IsCp932LeadByte(static_cast<unsigned char>(*p))) {
            if (p[1] == '\0') break;
            ++p;
        } else if (*p == '\\') {
            name = p + 1;
        }
    }
    return name;
}
