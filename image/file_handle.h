// Owning holder for a C stream, so every early return closes the file, and the one place where
// the engine and the picture modules open files.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#ifndef _WIN32
#include <unistd.h>
#endif

#include "base/utf8_text.h"

struct FileCloser {
    void operator()(FILE* file) const {
        if (file != nullptr) std::fclose(file);
    }
};
using StdioFile = std::unique_ptr<FILE, FileCloser>;

// True when the file name `name` (the last component of a path) names a Windows device: CON,
// PRN, AUX, NUL, COM1 to COM9, LPT1 to LPT9 (also with the superscript digits ¹ ² ³), CONIN$ or
// CONOUT$, in any case, with any extension and any spaces before it. Windows opens the device
// for such a name in any folder, and reading one may never end.
inline bool IsWindowsDeviceName(std::string_view name) {
    std::string_view stem = name.substr(0, name.find('.'));
    while (!stem.empty() && stem.back() == ' ') stem.remove_suffix(1);
    std::string upper(stem);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 0x20);
    }
    static constexpr std::string_view kDevices[] = {"CON", "PRN",    "AUX",
                                                    "NUL", "CONIN$", "CONOUT$"};
    for (const std::string_view device : kDevices) {
        if (upper == device) return true;
    }
    if (upper.size() < 4 || (upper.substr(0, 3) != "COM" && upper.substr(0, 3) != "LPT")) {
        return false;
    }
    const std::string_view digit = std::string_view(upper).substr(3);
    return (digit.size() == 1 && digit[0] >= '1' && digit[0] <= '9') || digit == "\xC2\xB9" ||
           digit == "\xC2\xB2" || digit == "\xC2\xB3";
}

// Opens a file named by a UTF-8 path. On Windows the path goes to the wide API, so every name
// the file system holds can be opened, whatever the system code page; a malformed path fails
// with EINVAL. For reading ("r" without "+") only a regular file opens: a FIFO, a device or a
// socket is refused on the open handle before anything is read (the open itself never waits,
// for a FIFO without a writer, say), and on Windows a device's name (IsWindowsDeviceName) before
// it is opened; errno is then ENODEV.
inline StdioFile OpenFile(const char* path, const char* mode) {
    const std::string_view modeText(mode);
    const bool reading = modeText.starts_with('r') && modeText.find('+') == std::string_view::npos;
#ifdef _WIN32
    const std::wstring widePath = WideOfUtf8Path(path);
    const std::wstring wideMode = WideOfUtf8(mode);
    if (widePath.empty() || wideMode.empty()) {
        errno = EINVAL;
        return StdioFile();
    }
    const std::string_view pathText(path);
    const size_t utf8NameStart = pathText.find_last_of("\\/:");
    if (IsWindowsDeviceName(utf8NameStart == std::string_view::npos
                                ? pathText
                                : pathText.substr(utf8NameStart + 1))) {
        errno = ENODEV;
        return StdioFile();
    }
    StdioFile file(_wfopen(widePath.c_str(), wideMode.c_str()));
    // The C runtime's status of a handle comes from GetFileType: only a disk file is regular.
    struct _stat64 status;
    if (file && reading &&
        (_fstat64(_fileno(file.get()), &status) != 0 || (status.st_mode & _S_IFMT) != _S_IFREG)) {
        errno = ENODEV;
        return StdioFile();
    }
    return file;
#else
    if (!reading) return StdioFile(std::fopen(path, mode));
    const int descriptor = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) return StdioFile();
    struct stat status;
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        close(descriptor);
        errno = ENODEV;
        return StdioFile();
    }
    // Reads of a regular file wait for the disk as usual.
    fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
    FILE* file = fdopen(descriptor, "rb");
    if (file == nullptr) close(descriptor);
    return StdioFile(file);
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
