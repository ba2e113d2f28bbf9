// POSIX platform service: the filesystem library for the copy.
#include <filesystem>
#include <system_error>

#include "engine/platform.h"

bool PlatformCopyFile(const char* from, const char* to) {
    std::error_code error;
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing,
                               error);
    return !error;
}
