/*
 * Converts text between UTF-8 and UTF-16 strictly: one malformed sequence or unpaired surrogate
 * fails the whole text, and nothing is replaced or skipped. Both readers of UTF-8 step through it
 * with the same decoder, which moves the index only on success, so they stop at the first bad
 * sequence. The Windows part carries these conversions over to wchar_t strings and turns a failure
 * into an empty string.
 */
#include "base/utf8_text.h"

#include <cstdint>

namespace {

// Decodes one code point at `text[*i]` and advances `*i`; false for a malformed sequence.
bool DecodeOne(std::string_view text, size_t* i, char32_t* codePoint) {
    const unsigned char lead = static_cast<unsigned char>(text[*i]);
    size_t extra;
    char32_t value;
    char32_t minimum;
    if (lead < 0x80) {
        *codePoint = lead;
        ++*i;
        return true;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        extra = 1, value = lead & 0x1Fu, minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        extra = 2, value = lead & 0x0Fu, minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        extra = 3, value = lead & 0x07u, minimum = 0x10000;
    } else {
        // Continuation bytes without a lead, 0xC0 and 0xC1 (which could only begin overlong forms)
        // and leads above 0xF4 (past U+10FFFF) end here.
        return false;
    }
    // The caller keeps `*i` below the size, so the subtraction cannot wrap; a sequence cut off by
    // the end of the text is malformed.
    if (text.size() - *i <= extra) return false;
    for (size_t k = 1; k <= extra; ++k) {
        const unsigned char next = static_cast<unsigned char>(text[*i + k]);
        if ((next & 0xC0) != 0x80) return false;
        value = (value << 6) | (next & 0x3Fu);
    }
    // The lead byte alone does not rule out every bad value: E0 80 80 decodes to 0, below its
    // minimum of 0x800, and ED A0 80 to the surrogate 0xD800.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
    *codePoint = value;
    *i += extra + 1;
    return true;
}

void AppendUtf8(char32_t codePoint, std::string* out) {
    if (codePoint < 0x80) {
        out->push_back(static_cast<char>(codePoint));
    } else if (codePoint < 0x800) {
        out->push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
        out->push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else if (codePoint < 0x10000) {
        out->push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
        out->push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else {
        out->push_back(static_cast<char>(0xF0 | (codePoint >> 18)));
        out->push_back(static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    }
}

}  // namespace

bool Utf16OfUtf8(std::string_view utf8, std::u16string* out) {
    out->clear();
    // Enough for any input, since no sequence yields more UTF-16 units than it has bytes.
    out->reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        char32_t codePoint;
        if (!DecodeOne(utf8, &i, &codePoint)) return false;
        if (codePoint < 0x10000) {
            out->push_back(static_cast<char16_t>(codePoint));
        } else {
            // U+1F600 leaves 0xF600 here, whose upper ten bits give 0xD83D and lower ten 0xDE00.
            codePoint -= 0x10000;
            out->push_back(static_cast<char16_t>(0xD800 + (codePoint >> 10)));
            out->push_back(static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF)));
        }
    }
    return true;
}

bool Utf8OfUtf16(std::u16string_view utf16, std::string* out) {
    out->clear();
    // A single unit takes at most three bytes, and a surrogate pair four for its two units.
    out->reserve(utf16.size() * 3);
    for (size_t i = 0; i < utf16.size(); ++i) {
        char32_t unit = utf16[i];
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            if (i + 1 >= utf16.size() || utf16[i + 1] < 0xDC00 || utf16[i + 1] > 0xDFFF) {
                return false;
            }
            unit = 0x10000 + ((unit - 0xD800) << 10) + (utf16[i + 1] - 0xDC00u);
            // The low half is used up here; the loop's own step then passes the high one.
            ++i;
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            return false;
        }
        AppendUtf8(unit, out);
    }
    return true;
}

size_t Utf16Length(std::string_view utf8) {
    size_t units = 0;
    size_t i = 0;
    while (i < utf8.size()) {
        char32_t codePoint;
        if (!DecodeOne(utf8, &i, &codePoint)) return SIZE_MAX;
        units += codePoint < 0x10000 ? 1 : 2;
    }
    return units;
}

#ifdef _WIN32
static_assert(sizeof(wchar_t) == sizeof(char16_t));

std::wstring WideOfUtf8(const char* utf8) {
    std::u16string wide;
    if (!Utf16OfUtf8(utf8, &wide)) return std::wstring();
    return std::wstring(wide.begin(), wide.end());
}

std::wstring WideOfUtf8Path(const char* utf8) {
    std::wstring wide = WideOfUtf8(utf8);
    constexpr size_t kMaxPath = 260;
    if (wide.size() < kMaxPath) return wide;
    // The length test above guarantees that units 0 to 2 exist.
    const bool drive = wide.size() > 2 && wide[1] == L':' && (wide[2] == L'\\' || wide[2] == L'/');
    const bool unc = (wide[0] == L'\\' || wide[0] == L'/') &&
                     (wide[1] == L'\\' || wide[1] == L'/') && wide[2] != L'?' && wide[2] != L'.';
    // A long relative path, or one already prefixed, stays as it is.
    if (!drive && !unc) return wide;
    for (wchar_t& unit : wide) {
        if (unit == L'/') unit = L'\\';
    }
    // For UNC one of the two leading backslashes is dropped: \\server\share becomes
    // \\?\UNC\server\share.
    return unc ? L"\\\\?\\UNC" + wide.substr(1) : L"\\\\?\\" + wide;
}

std::string Utf8OfWide(const wchar_t* wide, size_t length) {
    const std::u16string units(wide, wide + length);
    std::string utf8;
    if (!Utf8OfUtf16(units, &utf8)) return std::string();
    return utf8;
}
#endif
