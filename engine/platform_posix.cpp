// POSIX platform services: the filesystem library; names pass as the bytes they are.
#include <filesystem>
#include <system_error>

#include "engine/platform.h"

bool PlatformCopyFileNew(const char* from, const char* to) {
    std::error_code error;
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::none, error);
    return !error;
}

bool PlatformPathExists(const char* path) {
    std::error_code error;
    return std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

bool PlatformListFolderFiles(const char* path, std::vector<std::string>* names) {
    std::error_code error;
    if (!std::filesystem::is_directory(path, error)) return false;
    std::filesystem::directory_iterator entry(path, error);
    if (error) return false;
    names->clear();
    for (; entry != std::filesystem::directory_iterator(); entry.increment(error)) {
        std::error_code typeError;
        if (!entry->is_directory(typeError)) names->push_back(entry->path().filename().string());
    }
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
