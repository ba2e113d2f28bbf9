// Owning holder for a C stream, so every early return closes the file.
#pragma once

#include <cstdio>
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
