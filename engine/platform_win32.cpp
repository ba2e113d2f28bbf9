// Win32 platform service: CopyFileW for the backup, and the ANSI code page's converters.
#include <windows.h>

#include <cstring>

#include "engine/platform.h"
#include "image/utf8_text.h"

bool PlatformCopyFile(const char* from, const char* to) {
    const std::wstring wideFrom = WidePath(from);
    const std::wstring wideTo = WidePath(to);
    if (wideFrom.empty() || wideTo.empty()) return false;
    return CopyFileW(wideFrom.c_str(), wideTo.c_str(), FALSE) != 0;
}

bool SystemCodePageFromUtf8(const char* text, std::string* bytes) {
    bytes->clear();
    if (*text == '\0') return true;
    const std::wstring wide = WidePath(text);
    if (wide.empty()) return false;
    const UINT codePage = GetACP();
    if (codePage == CP_UTF8) {
        *bytes = text;
        return true;
    }
    const int wideLength = static_cast<int>(wide.size());
    BOOL usedDefault = FALSE;
    const int length = WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, wide.data(), wideLength,
                                           nullptr, 0, nullptr, &usedDefault);
    if (length <= 0 || usedDefault) return false;
    bytes->resize(static_cast<size_t>(length));
    WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, wide.data(), wideLength, bytes->data(),
                        length, nullptr, &usedDefault);
    if (usedDefault) return false;
    // A name is usable only when the host application, reading these bytes, gets it back.
    const int backLength =
        MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes->data(), length, nullptr, 0);
    if (backLength != wideLength) return false;
    std::wstring back(static_cast<size_t>(backLength), L'\0');
    MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes->data(), length, back.data(),
                        backLength);
    return back == wide;
}

bool Utf8FromSystemCodePage(const char* bytes, std::string* text) {
    text->clear();
    const int byteLength = static_cast<int>(std::strlen(bytes));
    if (byteLength == 0) return true;
    const int length =
        MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, bytes, byteLength, nullptr, 0);
    if (length <= 0) return false;
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, bytes, byteLength, wide.data(), length);
    *text = Utf8OfWide(wide.data(), wide.size());
    return !text->empty();
}
