// POSIX platform service: the filesystem library for the copy; names pass as the bytes they are.
#include <filesystem>
#include <system_error>

#include "engine/platform.h"

bool PlatformCopyFile(const char* from, const char* to) {
    std::error_code error;
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing,
                               error);
    return !error;
}

// POSIX names are bytes, read back by every program as they are: any name has its form.
bool SystemCodePageFromUtf8(const char* text, std::string* bytes) {
    *bytes = text;
    return true;
}

bool Utf8FromSystemCodePage(const char* bytes, std::string* text) {
    *text = bytes;
    return true;
}
