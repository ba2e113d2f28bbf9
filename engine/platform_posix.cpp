// POSIX platform services: the filesystem library; names pass as the bytes they are.
#include <dirent.h>
#include <fcntl.h>
#include <iconv.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string_view>
#include <system_error>
#include <utility>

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
        // Only regular files (or links to one) can be pictures: a FIFO or a device would block
        // or never end when read.
        std::error_code typeError;
        if (entry->is_regular_file(typeError)) {
            names->push_back(entry->path().filename().string());
        }
    }
    return !error;
}

// POSIX names are bytes, read back by every program as they are: any name has its form.
bool SystemCodePageFromUtf8(const char* text, std::string* bytes) {
    *bytes = text;
    return true;
}

bool Utf8FromSystemCodePage(std::string_view bytes, std::string* text) {
    *text = bytes;
    return true;
}

bool ShiftJisFromUtf8(const char* text, std::string* bytes) {
    bytes->clear();
    const iconv_t converter = iconv_open("CP932", "UTF-8");
    if (converter == reinterpret_cast<iconv_t>(-1)) return false;
    // Each character of UTF-8 takes at most as many bytes in Shift_JIS as in UTF-8, and at most 2.
    size_t inLeft = std::strlen(text);
    std::string out(inLeft, '\0');
    char* in = const_cast<char*>(text);
    char* at = out.data();
    size_t outLeft = out.size();
    const bool converted =
        iconv(converter, &in, &inLeft, &at, &outLeft) != static_cast<size_t>(-1) && inLeft == 0;
    iconv_close(converter);
    if (!converted) return false;
    out.resize(out.size() - outLeft);
    *bytes = std::move(out);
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

namespace {

// The start time of process `pid` in clock ticks since boot (field 22 of /proc/PID/stat), or
// 0 when the system does not tell it.
unsigned long long StartTimeInStat(unsigned long long pid) {
    const std::string statPath = "/proc/" + std::to_string(pid) + "/stat";
    const StdioFile file = OpenFile(statPath.c_str(), "rb");
    if (!file) return 0;
    char text[1024];
    const size_t length = std::fread(text, 1, sizeof text - 1, file.get());
    text[length] = '\0';
    // The command name (field 2) is in parentheses and may hold anything, so counting starts
    // after its last ")".
    const char* at = std::strrchr(text, ')');
    if (at == nullptr) return 0;
    for (int field = 2; field < 22 && at != nullptr; ++field) at = std::strchr(at + 1, ' ');
    return at == nullptr ? 0 : std::strtoull(at + 1, nullptr, 10);
}

PlatformFailure FailureOrNotWritable(int error) {
    const PlatformFailure failure = PlatformFailureOfErrno(error);
    return failure == PlatformFailure::kNone ? PlatformFailure::kNotWritable : failure;
}

// True for the errors of a file system that keeps no second name of a file.
bool LinksUnsupported(int error) {
    return error == EPERM || error == EOPNOTSUPP || error == EXDEV || error == EMLINK ||
           error == ENOSYS;
}

}  // namespace

PlatformFailure PlatformCreateNewFile(const char* path, StdioFile* stream, bool* nameTaken) {
    *nameTaken = false;
    // Created with the mode every new file gets, so the output ends up as if written in place.
    // O_EXCL refuses a name already taken, even by a link, so nothing is written through one.
    const int descriptor = open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (descriptor < 0) {
        *nameTaken = errno == EEXIST;
        return FailureOrNotWritable(errno);
    }
    FILE* file = fdopen(descriptor, "wb");
    if (file == nullptr) {
        const int error = errno;
        close(descriptor);
        unlink(path);
        return FailureOrNotWritable(error);
    }
    stream->reset(file);
    return PlatformFailure::kNone;
}

unsigned long long PlatformProcessId() {
    return static_cast<unsigned long long>(getpid());
}

unsigned long long PlatformProcessStart(unsigned long long pid) {
    if (pid == 0 || pid > static_cast<unsigned long long>(INT32_MAX)) return kProcessNotRunning;
    if (kill(static_cast<pid_t>(pid), 0) != 0 && errno != EPERM) return kProcessNotRunning;
    const unsigned long long start = StartTimeInStat(pid);
    // A running process whose start the system does not tell (no /proc) is told by its id alone.
    return start == 0 ? kProcessStartUnknown : start;
}

PlatformFailure PlatformFlushToDisk(FILE* stream) {
    if (std::fflush(stream) != 0 || fsync(fileno(stream)) != 0) {
        return FailureOrNotWritable(errno);
    }
    return PlatformFailure::kNone;
}

bool PlatformIsSameFile(FILE* stream, const char* path) {
    struct stat open;
    struct stat named;
    return fstat(fileno(stream), &open) == 0 && lstat(path, &named) == 0 &&
           S_ISREG(named.st_mode) && open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

void PlatformKeepPermissions(FILE* stream, const char* like) {
    struct stat status;
    if (stat(like, &status) != 0) return;
    const int descriptor = fileno(stream);
    // The owner first: changing it may clear the set-id bits, which the mode then restores.
    // Only root may give a file away; for anybody else the file stays theirs.
    if (fchown(descriptor, status.st_uid, status.st_gid) != 0) {
        // A file of another owner keeps at least its group where the caller belongs to it.
        (void)!fchown(descriptor, static_cast<uid_t>(-1), status.st_gid);
    }
    fchmod(descriptor, status.st_mode & 07777);
}

PlatformFailure PlatformReplaceFile(const char* from, const char* to) {
    if (std::rename(from, to) == 0) return PlatformFailure::kNone;
    return FailureOrNotWritable(errno);
}

PlatformFailure PlatformMoveFileNew(const char* from, const char* to) {
    // A second name made by link() is refused when the name is taken, so nothing is replaced.
    if (link(from, to) == 0) {
        unlink(from);
        return PlatformFailure::kNone;
    }
    if (!LinksUnsupported(errno)) return FailureOrNotWritable(errno);
    if (PlatformPathExists(to)) return PlatformFailure::kNotWritable;
    return PlatformReplaceFile(from, to);
}

PlatformFailure PlatformReplaceKeepingAside(const char* from, const char* target,
                                            const char* aside) {
    // With a second name at `aside`, the target never goes missing: the rename replaces it in
    // one step, and the old file lives on under `aside`.
    if (link(target, aside) != 0) {
        if (!LinksUnsupported(errno)) return FailureOrNotWritable(errno);
        if (std::rename(target, aside) != 0) return FailureOrNotWritable(errno);
    }
    if (std::rename(from, target) == 0) return PlatformFailure::kNone;
    const int error = errno;
    struct stat status;
    if (stat(target, &status) == 0) {
        unlink(aside);
    } else {
        std::rename(aside, target);
    }
    return FailureOrNotWritable(error);
}

void PlatformFlushFolder(const char* path) {
    const size_t folderLength = FolderPartLength(path);
    const std::string folder = folderLength == 0 ? "." : std::string(path, folderLength);
    const int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return;
    fsync(descriptor);
    close(descriptor);
}

namespace {

// The number after `key` in a "key value" file such as /proc/meminfo, or false.
bool ReadNumberAfter(const char* path, std::string_view key, uint64_t* value) {
    const StdioFile file = OpenFile(path, "rb");
    if (!file) return false;
    char line[256];
    while (std::fgets(line, sizeof line, file.get()) != nullptr) {
        if (std::string_view(line).starts_with(key)) {
            *value = std::strtoull(line + key.size(), nullptr, 10);
            return true;
        }
    }
    return false;
}

// The first line of a small file, without its line end.
std::string FirstLine(const std::string& path) {
    const StdioFile file = OpenFile(path.c_str(), "rb");
    char line[4096];
    if (!file || std::fgets(line, sizeof line, file.get()) == nullptr) return "";
    std::string text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

uint64_t LeftUnder(uint64_t limit, uint64_t used) {
    return used >= limit ? 0 : limit - used;
}

}  // namespace

uint64_t PlatformAvailableMemoryBytes() {
    uint64_t available = UINT64_MAX;
    uint64_t kib = 0;
    if (ReadNumberAfter("/proc/meminfo", "MemAvailable:", &kib)) available = kib * 1024;
    const uint64_t page = static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
    // /proc/self/statm: the address space's size and the data's, in pages (fields 1 and 6).
    uint64_t fields[7] = {};
    const std::string statm = FirstLine("/proc/self/statm");
    const char* at = statm.c_str();
    for (uint64_t& field : fields) {
        char* end = nullptr;
        field = std::strtoull(at, &end, 10);
        at = end;
    }
    struct rlimit limit;
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        available = std::min(available, LeftUnder(limit.rlim_cur, fields[0] * page));
    }
    if (getrlimit(RLIMIT_DATA, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        available = std::min(available, LeftUnder(limit.rlim_cur, fields[5] * page));
    }
    // cgroup v2: "0::/PATH" names the group whose memory.max holds the process.
    const std::string group = FirstLine("/proc/self/cgroup");
    if (group.starts_with("0::")) {
        const std::string folder = "/sys/fs/cgroup" + group.substr(3);
        const std::string max = FirstLine(folder + "/memory.max");
        if (!max.empty() && max != "max") {
            const uint64_t current =
                std::strtoull(FirstLine(folder + "/memory.current").c_str(), nullptr, 10);
            available =
                std::min(available, LeftUnder(std::strtoull(max.c_str(), nullptr, 10), current));
        }
    }
    return available;
}

bool PlatformIsSpecialFile(const char* path) {
    struct stat status;
    return stat(path, &status) == 0 && !S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode);
}

bool PlatformIdentityOf(const char* path, PlatformFileIdentity* identity) {
    struct stat status;
    if (stat(path, &status) != 0) return false;
    identity->device = static_cast<uint64_t>(status.st_dev);
    identity->file = static_cast<uint64_t>(status.st_ino);
    identity->fileHigh = 0;
    return true;
}

bool PlatformNamesEqual(const std::string& a, const std::string& b) {
    return a == b;
}

std::string PlatformNameKey(const std::string& name) {
    return name;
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
