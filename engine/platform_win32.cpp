// Win32 platform services through the ANSI calls, so paths stay in code page 932.
#include <windows.h>

#include <memory>
#include <string>

#include "engine/name_rules.h"
#include "engine/platform.h"

namespace {
struct FindCloser {
    void operator()(HANDLE find) const { FindClose(find); }
};
}  // namespace

bool PlatformCopyFileNew(const char* from, const char* to) {
    return CopyFileA(from, to, TRUE) != 0;
}

bool PlatformPathExists(const char* path) {
    return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}

bool PlatformListFolderFiles(const char* path, std::vector<std::string>* names) {
    const DWORD attributes = GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        return false;
    }
    std::string pattern = path;
    // A drive root ends in its separator; a last byte 0x5C may also be a double-byte
    // character's second byte, which the name rule tells apart.
    if (*TextureNameOf(path) != '\0') pattern += '\\';
    pattern += '*';
    WIN32_FIND_DATAA entry;
    const HANDLE first = FindFirstFileA(pattern.c_str(), &entry);
    names->clear();
    if (first == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
    const std::unique_ptr<void, FindCloser> find(first);
    do {
        if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names->push_back(entry.cFileName);
    } while (FindNextFileA(first, &entry));
    return GetLastError() == ERROR_NO_MORE_FILES;
}
