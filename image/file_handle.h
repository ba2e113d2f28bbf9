// Owning holder for a C stream, so every early return closes the file.
#pragma once

#include <cstdio>
#include <cstdint>
#include <memory>

struct FileCloser {
    void operator()(FILE* file) const {
        if (file != nullptr) std::fclose(file);
    }
};
using FileHandle = std::unique_ptr<FILE, FileCloser>;

inline FileHandle OpenFile(const char* path, const char* mode) {
    return FileHandle(std::fopen(path, mode));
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
