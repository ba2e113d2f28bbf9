// Win32 platform services through the wide API (paths arrive as UTF-8), and the ANSI code page's
// converters.
#include <windows.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include "base/utf8_text.h"
#include "engine/name_rules.h"
#include "engine/platform.h"

namespace {
struct FindCloser {
    void operator()(HANDLE find) const { FindClose(find); }
};
}  // namespace

bool PlatformCopyFileNew(const char* from, const char* to) {
    const std::wstring wideFrom = WideOfUtf8(from);
    const std::wstring wideTo = WideOfUtf8(to);
    if (wideFrom.empty() || wideTo.empty()) return false;
    return CopyFileW(wideFrom.c_str(), wideTo.c_str(), TRUE) != 0;
}

bool PlatformPathExists(const char* path) {
    const std::wstring wide = WideOfUtf8(path);
    return !wide.empty() && GetFileAttributesW(wide.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool PlatformListFolderFiles(const char* path, std::vector<std::string>* names) {
    const std::wstring wide = WideOfUtf8(path);
    if (wide.empty()) return false;
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        return false;
    }
    std::wstring pattern = wide;
    // A drive root already ends in its separator.
    if (*LastPathComponent(path) != '\0') pattern += L'\\';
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
    const std::wstring wide = WideOfUtf8(text);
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

namespace {

PlatformFailure FailureOfError(DWORD error) {
    switch (error) {
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
            return PlatformFailure::kHeld;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return PlatformFailure::kDiskFull;
        default:
            return PlatformFailure::kNotWritable;
    }
}

}  // namespace

PlatformTargetState PlatformProbeTarget(const char* path) {
    const std::wstring wide = WideOfUtf8(path);
    if (wide.empty()) return PlatformTargetState::kNotWritable;
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND
                   ? PlatformTargetState::kAbsent
                   : PlatformTargetState::kNotWritable;
    }
    if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) {
        return PlatformTargetState::kNotWritable;
    }
    // The rights the replacing move needs, with every sharing granted: a program holding the
    // file without sharing writing or deleting refuses them, and nothing else is changed.
    const HANDLE handle = CreateFileW(wide.c_str(), GENERIC_WRITE | DELETE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return FailureOfError(GetLastError()) == PlatformFailure::kHeld
                   ? PlatformTargetState::kHeld
                   : PlatformTargetState::kNotWritable;
    }
    CloseHandle(handle);
    return PlatformTargetState::kFile;
}

PlatformFailure PlatformCreateFileBeside(const char* targetPath, std::string* tempPath) {
    const size_t folderLength = FolderPartLength(targetPath);
    const std::string folder =
        folderLength == 0 ? std::string(".") : std::string(targetPath, folderLength);
    const std::wstring wideFolder = WideOfUtf8(folder.c_str());
    if (wideFolder.empty()) return PlatformFailure::kNotWritable;
    // The system picks a free name ("vlmXXXX.tmp", no picture extension) and creates the file.
    wchar_t name[MAX_PATH + 1];
    if (GetTempFileNameW(wideFolder.c_str(), L"vlm", 0, name) == 0) {
        return FailureOfError(GetLastError());
    }
    *tempPath = Utf8OfWide(name, std::wcslen(name));
    return PlatformFailure::kNone;
}

PlatformFailure PlatformReplaceFile(const char* from, const char* to) {
    const std::wstring wideFrom = WideOfUtf8(from);
    const std::wstring wideTo = WideOfUtf8(to);
    if (wideFrom.empty() || wideTo.empty()) return PlatformFailure::kNotWritable;
    if (MoveFileExW(wideFrom.c_str(), wideTo.c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return PlatformFailure::kNone;
    }
    return FailureOfError(GetLastError());
}

bool PlatformRemoveFile(const char* path) {
    const std::wstring wide = WideOfUtf8(path);
    if (wide.empty()) return false;
    return DeleteFileW(wide.c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND;
}

bool PlatformListNamesStartingWith(const char* pathPrefix, std::vector<std::string>* names) {
    const std::wstring pattern = WideOfUtf8((std::string(pathPrefix) + "*").c_str());
    if (pattern.empty()) return false;
    names->clear();
    WIN32_FIND_DATAW entry;
    const HANDLE first = FindFirstFileW(pattern.c_str(), &entry);
    if (first == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
    const std::unique_ptr<void, FindCloser> find(first);
    do {
        names->push_back(Utf8OfWide(entry.cFileName, std::wcslen(entry.cFileName)));
    } while (FindNextFileW(first, &entry));
    return GetLastError() == ERROR_NO_MORE_FILES;
}

PlatformFailure PlatformFailureOfErrno(int error) {
    switch (error) {
        case ENOSPC:
        case EFBIG:
            return PlatformFailure::kDiskFull;
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
            return PlatformFailure::kNotWritable;
        default:
            return PlatformFailure::kNone;
    }
}
