// Win32 platform services through the wide API (paths arrive as UTF-8), and the ANSI code page's
// converters.
#include <windows.h>

#include <cstring>
#include <memory>
#include <string>

#include "engine/name_rules.h"
#include "engine/platform.h"
#include "image/utf8_text.h"

namespace {
struct FindCloser {
    void operator()(HANDLE find) const { FindClose(find); }
};
}  // namespace

bool PlatformCopyFileNew(const char* from, const char* to) {
    const std::wstring wideFrom = WidePath(from);
    const std::wstring wideTo = WidePath(to);
    if (wideFrom.empty() || wideTo.empty()) return false;
    return CopyFileW(wideFrom.c_str(), wideTo.c_str(), TRUE) != 0;
}

bool PlatformPathExists(const char* path) {
    const std::wstring wide = WidePath(path);
    return !wide.empty() && GetFileAttributesW(wide.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool PlatformListFolderFiles(const char* path, std::vector<std::string>* names) {
    const std::wstring wide = WidePath(path);
    if (wide.empty()) return false;
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        return false;
    }
    std::wstring pattern = wide;
    // A drive root already ends in its separator.
    if (*TextureNameOf(path) != '\0') pattern += L'\\';
    pattern += L'*';
    WIN32_FIND_DATAW entry;
    const HANDLE first = FindFirstFileW(pattern.c_str(), &entry);
    names->clear();
    if (first == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
    const std::unique_ptr<void, FindCloser> find(first);
    do {
        if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
            names->push_back(Utf8OfWide(entry.cFileName, std::wcslen(entry.cFileName)));
        }
    } while (FindNextFileW(first, &entry));
    return GetLastError() == ERROR_NO_MORE_FILES;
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
