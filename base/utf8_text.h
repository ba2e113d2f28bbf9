// UTF-8, the one form in which paths travel through the engine and the picture modules, and its
// UTF-16 twin, which the Windows wide API takes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The UTF-16 form of well-formed UTF-8 (no overlong forms, no surrogates, nothing above
// U+10FFFF). False, with `out` unspecified, for anything else.
bool Utf16OfUtf8(std::string_view utf8, std::u16string* out);

// The UTF-8 form of UTF-16 text. False for an unpaired surrogate.
bool Utf8OfUtf16(std::u16string_view utf16, std::string* out);

// The number of UTF-16 units of well-formed UTF-8, or SIZE_MAX for malformed text.
size_t Utf16Length(std::string_view utf8);

#ifdef _WIN32
// The wide-API form of a UTF-8 path; empty for malformed UTF-8 (no path is empty).
std::wstring WideOfUtf8(const char* utf8);
// WideOfUtf8 for a path handed to the file API: a full path of MAX_PATH (260) units or more gets
// the "\\?\" prefix (for a UNC path "\\?\UNC\"), with every "/" as "\", so the system takes it
// whole without a long-path-aware manifest; any other path is WideOfUtf8's.
std::wstring WideOfUtf8Path(const char* utf8);
// The UTF-8 form of a wide-API text; empty for an unpaired surrogate.
std::string Utf8OfWide(const wchar_t* wide, size_t length);
#endif
