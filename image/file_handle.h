// Owning holder for a C stream, so every early return closes the file, and the one place where
// the engine and the picture modules open files.
#pragma once

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "image/utf8_text.h"

struct FileCloser {
    void operator()(FILE* file) const {
        if (file != nullptr) std::fclose(file);
    }
};
using FileHandle = std::unique_ptr<FILE, FileCloser>;

// Opens a file named by a UTF-8 path. On Windows the path goes to the wide API, so every name
// the file system holds can be opened, whatever the system code page; a malformed path fails
// with EINVAL.
inline FileHandle OpenFile(const char* path, const char* mode) {
#ifdef _WIN32
    const std::wstring widePath = WidePath(path);
    const std::wstring wideMode = WidePath(mode);
    if (widePath.empty() || wideMode.empty()) {
        errno = EINVAL;
        return FileHandle();
    }
    return FileHandle(_wfopen(widePath.c_str(), wideMode.c_str()));
#else
    return FileHandle(std::fopen(path, mode));
#endif
}

// The number of bytes from the current position to the end of the file, or false when the
// stream cannot tell (for example a pipe). The position is left where it was.
inline bool RemainingBytes(FILE* file, uint64_t* remaining) {
#ifdef _WIN32
    const int64_t here = _ftelli64(file);
    if (here < 0 || _fseeki64(file, 0, SEEK_END) != 0) return false;
    const int64_t end = _ftelli64(file);
    if (_fseeki64(file, here, SEEK_SET) != 0 || end < here) return false;
#else
    const off_t here = ftello(file);
    if (here < 0 || fseeko(file, 0, SEEK_END) != 0) return false;
    const off_t end = ftello(file);
    if (fseeko(file, here, SEEK_SET) != 0 || end < here) return false;
#endif
    *remaining = static_cast<uint64_t>(end - here);
    return true;
}
