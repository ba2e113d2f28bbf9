// POSIX platform services: the filesystem library; names pass as the bytes they are.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string_view>
#include <system_error>

#include "engine/name_rules.h"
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

PlatformTargetState PlatformProbeTarget(const char* path) {
    struct stat status;
    if (stat(path, &status) != 0) {
        return errno == ENOENT ? PlatformTargetState::kAbsent : PlatformTargetState::kNotWritable;
    }
    if (!S_ISREG(status.st_mode)) return PlatformTargetState::kNotWritable;
    // Opening for writing without truncating changes nothing; the system refuses it for a file
    // that is immutable or on a read-only mount, even to root.
    const int descriptor = open(path, O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        return errno == ETXTBSY ? PlatformTargetState::kHeld : PlatformTargetState::kNotWritable;
    }
    close(descriptor);
    return PlatformTargetState::kFile;
}

PlatformFailure PlatformCreateFileBeside(const char* targetPath, std::string* tempPath) {
    static std::atomic<unsigned> counter{0};
    const std::string folder(targetPath, FolderPartLength(targetPath));
    for (int attempt = 0; attempt < 100; ++attempt) {
        // A leading dot and no picture extension: never listed as a picture of a dropped folder.
        const std::string path = folder + ".vellumar-" + std::to_string(getpid()) + "-" +
                                 std::to_string(counter++) + ".tmp";
        // Created with the mode every new file gets, so the output ends up as if written in
        // place.
        const int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor >= 0) {
            close(descriptor);
            *tempPath = path;
            return PlatformFailure::kNone;
        }
        if (errno != EEXIST) {
            const PlatformFailure failure = PlatformFailureOfErrno(errno);
            return failure == PlatformFailure::kNone ? PlatformFailure::kNotWritable : failure;
        }
    }
    return PlatformFailure::kNotWritable;
}

PlatformFailure PlatformReplaceFile(const char* from, const char* to) {
    if (std::rename(from, to) == 0) return PlatformFailure::kNone;
    const PlatformFailure failure = PlatformFailureOfErrno(errno);
    return failure == PlatformFailure::kNone ? PlatformFailure::kNotWritable : failure;
}

bool PlatformRemoveFile(const char* path) {
    return std::remove(path) == 0 || errno == ENOENT;
}

bool PlatformListNamesStartingWith(const char* pathPrefix, std::vector<std::string>* names) {
    const size_t folderLength = FolderPartLength(pathPrefix);
    const std::string folder = folderLength == 0 ? "." : std::string(pathPrefix, folderLength);
    const std::string_view prefix = pathPrefix + folderLength;
    // Plain readdir: called once per backup, in folders of many thousand pictures, it compares
    // names without building a path for each entry.
    const std::unique_ptr<DIR, int (*)(DIR*)> directory(opendir(folder.c_str()), closedir);
    if (!directory) return false;
    names->clear();
    errno = 0;
    while (const dirent* entry = readdir(directory.get())) {
        if (std::string_view(entry->d_name).starts_with(prefix)) names->emplace_back(entry->d_name);
    }
    return errno == 0;
}

PlatformFailure PlatformFailureOfErrno(int error) {
    switch (error) {
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return PlatformFailure::kDiskFull;
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
            return PlatformFailure::kNotWritable;
        case ETXTBSY:
            return PlatformFailure::kHeld;
        default:
            return PlatformFailure::kNone;
    }
}
