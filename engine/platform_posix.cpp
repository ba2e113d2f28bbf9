// POSIX platform services: the filesystem library for the copy, the built-in string table,
// and standard error for messages.
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "engine/platform.h"

namespace {
struct StringEntry {
    int id;
    const char* text;
};

constexpr StringEntry kStringTable[] = {
#define VELLUMAR_STRING(id, text) {id, text},
#include "shell/resources/string_table.inc"
#undef VELLUMAR_STRING
};
}  // namespace

bool PlatformCopyFile(const char* from, const char* to) {
    std::error_code error;
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing,
                               error);
    return !error;
}

std::string PlatformLoadString(ModuleHandle, int id) {
    for (const StringEntry& entry : kStringTable) {
        if (entry.id == id) return entry.text;
    }
    return std::string();
}

void PlatformShowMessage(const char* text, const char* caption) {
    std::fprintf(stderr, "[%s] %s\n", caption, text);
    std::fflush(stderr);
}
