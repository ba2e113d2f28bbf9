/*
 * Carries text between UTF-8, UTF-16 and the system code page; UTF-16 is the middle step from
 * UTF-8 to the code page.
 */
#include "shell/narrow_text.h"

#include <windows.h>

#include <cwchar>

#include "image/utf8_text.h"

std::string NarrowText(const std::string& utf8) {
    if (utf8.empty()) return std::string();
    const std::wstring wide = WidePath(utf8.c_str());
    if (wide.empty()) return "?";
    const int wideLength = static_cast<int>(wide.size());
    // This call only measures. Without WC_NO_BEST_FIT_CHARS, a character missing from the code
    // page could become a lookalike instead of "?".
    const int length = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), wideLength,
                                           nullptr, 0, "?", nullptr);
    if (length <= 0) return "?";
    std::string narrow(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), wideLength, narrow.data(),
                        length, "?", nullptr);
    return narrow;
}

std::string Utf8Text(const wchar_t* wide) {
    return Utf8OfWide(wide, std::wcslen(wide));
}
