// Owning holder for a C stream, so every early return closes the file, and the one place where
// the engine and the picture modules open files.
#pragma once

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "base/utf8_text.h"

struct FileCloser {
    void operator()(FILE* file) const {
        if (file != nullptr) std::fclose(file);
    }
};
using StdioFile = std::unique_ptr<FILE, FileCloser>;

// Opens a file named by a UTF-8 path. On Windows the path goes to the wide API, so every name
// the file system holds can be opened, whatever the system code page; a malformed path fails
// with EINVAL.
inline StdioFile OpenFile(const char* path, const char* mode) {
#ifdef _WIN32
    const std::wstring widePath = WideOfUtf8(path);
    const std::wstring wideMode = WideOfUtf8(mode);
    if (widePath.empty() || wideMode.empty()) {
        errno = EINVAL;
        return StdioFile();
    }
    return StdioFile(_wfopen(widePath.c_str(), wideMode.c_str()));
#else
    return StdioFile(std::fopen(path, mode));
#endif
}

// Bytes a picture file moves per system call: the stream buffer of OpenPictureFile, and the
// readers' and writers' own buffers of whole rows. Small enough to stay warm in the cache and to
// cost a few dozen page faults once, large enough that a picture of 64 MiB takes a few hundred
// calls.
constexpr size_t kStreamChunkBytes = size_t{256} << 10;

// Whole rows of `rowBytes` bytes (above 0) that fit in one chunk; at least one.
inline size_t RowsPerChunk(size_t rowBytes) {
    return std::max<size_t>(1, kStreamChunkBytes / rowBytes);
}

// Opens a picture file for a reader or writer. The picture libraries read and write 4 or 8 KiB
// at a time; the Windows C runtime's stream buffer is 4 KiB, so each of those was a system call
// of its own, thousands for a large picture, and each call through Wine costs several times a
// native one. With a chunk-sized buffer they are a few hundred. (The C library on Linux sizes
// its buffers itself.)
inline StdioFile OpenPictureFile(const char* path, const char* mode) {
    StdioFile file = OpenFile(path, mode);
#ifdef _WIN32
    if (file) std::setvbuf(file.get(), nullptr, _IOFBF, kStreamChunkBytes);
#endif
    return file;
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
