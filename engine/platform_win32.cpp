// Win32 platform services through the wide API (paths arrive as UTF-8), and the ANSI code page's
// converters.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "base/utf8_text.h"
#include "engine/name_rules.h"
#include "engine/platform.h"

namespace {
// Implements the engine's file, process and memory services on Win32. Most functions taking a path
// first widen it from UTF-8 and treat an empty result as failure, then make one or a few system
// calls and turn the outcome into a bool or a platform enum. Win32 error codes pass through one
// mapping and C runtime errno values through another, because the two number spaces differ.
// Writing an output runs from probing the target, through creating a new file and flushing it, to
// moving it into place. File identity rests on opening a handle and reading its volume and index,
// while the code page converters accept only text that survives the round trip.
struct FindCloser {
    void operator()(HANDLE find) const { FindClose(find); }
};
}  // namespace

bool PlatformCopyFileNew(const char* from, const char* to) {
    const std::wstring wideFrom = WideOfUtf8Path(from);
    const std::wstring wideTo = WideOfUtf8Path(to);
    if (wideFrom.empty() || wideTo.empty()) return false;
    // TRUE makes the copy fail when the target name exists, so an existing file is never
    // overwritten.
    return CopyFileW(wideFrom.c_str(), wideTo.c_str(), TRUE) != 0;
}

bool PlatformPathExists(const char* path) {
    const std::wstring wide = WideOfUtf8Path(path);
    // The attributes are those of the name itself, so a symbolic link counts as existing even when
    // its target is gone.
    return !wide.empty() && GetFileAttributesW(wide.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool PlatformListFolderFiles(const char* path, std::vector<std::string>* names) {
    const std::wstring wide = WideOfUtf8Path(path);
    if (wide.empty()) return false;
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    // INVALID_FILE_ATTRIBUTES has every bit set, the directory bit included, so it needs its own
    // test: the mask alone would take a missing path for a folder.
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        return false;
    }
    std::wstring pattern = wide;
    // A drive root already ends in its separator.
    if (*LastPathComponent(path) != '\0') pattern += L'\\';
    pattern += L'*';
    WIN32_FIND_DATAW entry;
    const HANDLE first = FindFirstFileW(pattern.c_str(), &entry);
    names->clear();
    // An empty drive root has no "." entry to match, so "not found" means an empty list and
    // success. The check also has to come before the unique_ptr, which would take
    // INVALID_HANDLE_VALUE, a non-null value, for a handle to close.
    if (first == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
    const std::unique_ptr<void, FindCloser> find(first);
    do {
        // A device's name (possible on a folder Wine maps from Linux) opens the device.
        std::string name = Utf8OfWide(entry.cFileName, std::wcslen(entry.cFileName));
        if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !IsWindowsDeviceName(name)) {
            names->push_back(std::move(name));
        }
    } while (FindNextFileW(first, &entry));
    // FindNextFileW returns false both at the end and on an error; only ERROR_NO_MORE_FILES says
    // the list is complete. After a failure `names` may hold part of the folder. The result is
    // computed before `find` closes the handle, so closing cannot change the error read here.
    return GetLastError() == ERROR_NO_MORE_FILES;
}

namespace {

// The bytes of UTF-8 `text` in `codePage`, without any best-fit substitute, that give the text
// back when read in it.
bool CodePageFromUtf8(UINT codePage, const char* text, std::string* bytes) {
    bytes->clear();
    // Empty text has to succeed here, since below an empty wide string stands for a failed
    // conversion.
    if (*text == '\0') return true;
    const std::wstring wide = WideOfUtf8(text);
    if (wide.empty()) return false;
    const int wideLength = static_cast<int>(wide.size());
    BOOL usedDefault = FALSE;
    // The first call only measures. The length is passed explicitly, so neither the count nor the
    // bytes include a terminator. `usedDefault` turns true when a character has no form in the
    // code page: an "é" in code page 932 fails the whole text rather than becoming a plain "e".
    const int length = WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, wide.data(), wideLength,
                                           nullptr, 0, nullptr, &usedDefault);
    if (length <= 0 || usedDefault) return false;
    bytes->resize(static_cast<size_t>(length));
    WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, wide.data(), wideLength, bytes->data(),
                        length, nullptr, &usedDefault);
    if (usedDefault) return false;
    // A name is usable only when the host application, reading these bytes, gets it back.
    const int backLength =
        MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes->data(), length, nullptr, 0);
    // A different length already proves a different text, and saves the second conversion. From
    // here on a failure leaves `bytes` filled, so callers must go by the return value.
    if (backLength != wideLength) return false;
    std::wstring back(static_cast<size_t>(backLength), L'\0');
    MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes->data(), length, back.data(),
                        backLength);
    return back == wide;
}

}  // namespace

bool SystemCodePageFromUtf8(const char* text, std::string* bytes) {
    const UINT codePage = GetACP();
    // UTF-8 has to be kept out of CodePageFromUtf8: for CP_UTF8, WideCharToMultiByte rejects both
    // the no-best-fit flag and the used-default pointer, so every name would fail.
    if (codePage != CP_UTF8) return CodePageFromUtf8(codePage, text, bytes);
    bytes->clear();
    if (*text == '\0') return true;
    // The wide form is thrown away; converting only tells whether the text is valid UTF-8, and the
    // bytes are then passed on unchanged.
    if (WideOfUtf8(text).empty()) return false;
    *bytes = text;
    return true;
}

bool ShiftJisFromUtf8(const char* text, std::string* bytes) {
    // Goes through the same no-substitute and round-trip checks as the system code page, whatever
    // code page the system runs with.
    return CodePageFromUtf8(932, text, bytes);
}

bool Utf8FromSystemCodePage(std::string_view bytes, std::string* text) {
    text->clear();
    // MultiByteToWideChar fails on a length of zero, so empty input is answered before it.
    if (bytes.empty()) return true;
    const UINT codePage = GetACP();
    if (codePage == CP_UTF8) {
        *text = bytes;
        return true;
    }
    const int length = static_cast<int>(bytes.size());
    const int wideLength =
        MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), length, nullptr, 0);
    // MB_ERR_INVALID_CHARS makes a malformed sequence, such as a lead byte with nothing after it,
    // give length 0. The text is then refused, with `text` left empty.
    if (wideLength <= 0) return false;
    std::wstring wide(static_cast<size_t>(wideLength), L'\0');
    MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), length, wide.data(),
                        wideLength);
    *text = Utf8OfWide(wide.data(), wide.size());
    return true;
}

namespace {

// Never returns kNone, so a caller that has seen a call fail always reports a failure, even for an
// error code not listed here.
PlatformFailure FailureOfError(DWORD error) {
    switch (error) {
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
            return PlatformFailure::kHeld;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return PlatformFailure::kDiskFull;
        default:
            return PlatformFailure::kNotWritable;
    }
}

}  // namespace

PlatformTargetState PlatformProbeTarget(const char* path) {
    const std::wstring wide = WideOfUtf8Path(path);
    if (wide.empty()) return PlatformTargetState::kNotWritable;
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        // A missing parent folder gives ERROR_PATH_NOT_FOUND and counts as absent too, so kAbsent
        // does not promise that the file can be created.
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND
                   ? PlatformTargetState::kAbsent
                   : PlatformTargetState::kNotWritable;
    }
    // Either bit is enough to refuse. A read-only file with the archive bit has 0x21, and 0x21 &
    // 0x11 leaves 0x01, so it is not writable.
    if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) {
        return PlatformTargetState::kNotWritable;
    }
    // The rights the replacing move needs, with every sharing granted: a program holding the
    // file without sharing writing or deleting refuses them, and nothing else is changed.
    const HANDLE handle = CreateFileW(wide.c_str(), GENERIC_WRITE | DELETE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return FailureOfError(GetLastError()) == PlatformFailure::kHeld
                   ? PlatformTargetState::kHeld
                   : PlatformTargetState::kNotWritable;
    }
    CloseHandle(handle);
    return PlatformTargetState::kFile;
}

namespace {

// A file index is unique only within its volume, so two files are the same only when `volume`,
// `high` and `low` all agree.
struct FileIndex {
    DWORD volume = 0;
    DWORD high = 0;
    DWORD low = 0;
    DWORD links = 0;
};

bool IndexOfHandle(HANDLE handle, FileIndex* index) {
    BY_HANDLE_FILE_INFORMATION information;
    if (!GetFileInformationByHandle(handle, &information)) return false;
    *index = FileIndex{information.dwVolumeSerialNumber, information.nFileIndexHigh,
                       information.nFileIndexLow, information.nNumberOfLinks};
    return true;
}

// The index of what `path` names, opened without any access right and with every sharing, so
// neither a file held by another program nor the opening itself changes anything. A device's
// name is refused before it is opened.
bool IndexOfPath(const char* path, bool followLinks, FileIndex* index) {
    if (IsWindowsDeviceName(LastPathComponent(path))) return false;
    const std::wstring wide = WideOfUtf8Path(path);
    if (wide.empty()) return false;
    // Without FILE_FLAG_BACKUP_SEMANTICS a folder cannot be opened at all.
    // FILE_FLAG_OPEN_REPARSE_POINT opens a link itself instead of what it points to.
    const DWORD flags =
        FILE_FLAG_BACKUP_SEMANTICS | (followLinks ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
    const HANDLE handle =
        CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, flags, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    // When links are not followed, a link or a folder is refused even though its index was read.
    // Should the attributes be unreadable, INVALID_FILE_ATTRIBUTES has both bits set and the
    // answer is again false.
    const bool known =
        IndexOfHandle(handle, index) &&
        (followLinks || !(GetFileAttributesW(wide.c_str()) &
                          (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)));
    CloseHandle(handle);
    return known;
}

}  // namespace

PlatformFailure PlatformCreateNewFile(const char* path, StdioFile* stream, bool* nameTaken) {
    *nameTaken = false;
    const std::wstring wide = WideOfUtf8Path(path);
    // Opening a device's name would reach the device instead of creating a file, so it is refused
    // before CreateFileW.
    if (wide.empty() || IsWindowsDeviceName(LastPathComponent(path))) {
        return PlatformFailure::kNotWritable;
    }
    // CREATE_NEW refuses a name already taken, link or file. Others may read the file while it
    // is written, but not write, move or remove it.
    const HANDLE handle = CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                      CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        // The error is saved at once because it is used twice: for `nameTaken`, which lets the
        // caller tell a collision apart, and for the returned failure.
        const DWORD error = GetLastError();
        *nameTaken = error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
        return FailureOfError(error);
    }
    // Ownership moves up one layer at a time: the descriptor takes over the handle, then the FILE
    // takes over the descriptor. On failure only the topmost owner may be closed, since _close
    // also closes the handle beneath it.
    const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY);
    FILE* file = descriptor < 0 ? nullptr : _fdopen(descriptor, "wb");
    if (file == nullptr) {
        if (descriptor < 0) {
            CloseHandle(handle);
        } else {
            _close(descriptor);
        }
        // Deleting comes after closing, because the handle was opened without FILE_SHARE_DELETE
        // and would block it. It leaves no empty file behind to occupy the name.
        DeleteFileW(wide.c_str());
        return PlatformFailure::kNotWritable;
    }
    // The picture libraries write 4 or 8 KiB at a time; see OpenPictureFile.
    std::setvbuf(file, nullptr, _IOFBF, kStreamChunkBytes);
    // `stream` is changed only on success; every failing path above leaves it as it was.
    stream->reset(file);
    return PlatformFailure::kNone;
}

unsigned long long PlatformProcessId() {
    return GetCurrentProcessId();
}

unsigned long long PlatformProcessStart(unsigned long long pid) {
    // Process ids have 32 bits. Without this check the cast below would cut 0x100000004 down to 4
    // and report on an unrelated process.
    if (pid > 0xFFFFFFFFull) return kProcessNotRunning;
    const HANDLE process =
        OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
    if (process == nullptr) {
        // Being denied access proves that the process exists, so it counts as running with an
        // unknown start. Other errors, such as the one for an id nobody has, mean it is not
        // running.
        return GetLastError() == ERROR_ACCESS_DENIED ? kProcessStartUnknown : kProcessNotRunning;
    }
    FILETIME created, exited, kernel, user;
    unsigned long long start = kProcessStartUnknown;
    DWORD exitCode = 0;
    if (GetProcessTimes(process, &created, &exited, &kernel, &user)) {
        // Joins the two halves of the FILETIME: high 1 and low 2 give 4294967298. The unit is 100
        // nanoseconds, unlike the clock ticks of the POSIX version, so starts compare only with
        // others taken on the same platform.
        start =
            (static_cast<unsigned long long>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
    }
    // A process that has ended but whose handle somebody still holds is not running.
    if (GetExitCodeProcess(process, &exitCode) && exitCode != STILL_ACTIVE) {
        start = kProcessNotRunning;
    }
    CloseHandle(process);
    return start;
}

PlatformFailure PlatformFlushToDisk(FILE* stream) {
    // The C library's buffer has to reach the system first; FlushFileBuffers knows nothing of
    // bytes still held in the FILE. This step reports through errno, whose unlisted values map to
    // kNone and must be turned into a failure.
    if (std::fflush(stream) != 0) {
        const PlatformFailure failure = PlatformFailureOfErrno(errno);
        return failure == PlatformFailure::kNone ? PlatformFailure::kNotWritable : failure;
    }
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    if (handle == INVALID_HANDLE_VALUE || !FlushFileBuffers(handle)) {
        return FailureOfError(GetLastError());
    }
    return PlatformFailure::kNone;
}

bool PlatformIsSameFile(FILE* stream, const char* path) {
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    FileIndex open;
    FileIndex named;
    // The path is opened without following links, so a link to the open file does not count as the
    // same file.
    return handle != INVALID_HANDLE_VALUE && IndexOfHandle(handle, &open) &&
           IndexOfPath(path, false, &named) && open.volume == named.volume &&
           open.high == named.high && open.low == named.low;
}

// Nothing is copied here. PlatformReplaceKeepingAside carries the target's attributes and access
// lists over through ReplaceFileW; the plain move in PlatformReplaceFile does not.
void PlatformKeepPermissions(FILE*, const char*) {}

PlatformFailure PlatformReplaceFile(const char* from, const char* to) {
    const std::wstring wideFrom = WideOfUtf8Path(from);
    const std::wstring wideTo = WideOfUtf8Path(to);
    if (wideFrom.empty() || wideTo.empty()) return PlatformFailure::kNotWritable;
    // Write-through makes the call wait until the move has reached the disk. Copying is not
    // allowed as a fallback, so a move to another volume fails instead of becoming a slow copy
    // that could stop halfway.
    if (MoveFileExW(wideFrom.c_str(), wideTo.c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return PlatformFailure::kNone;
    }
    return FailureOfError(GetLastError());
}

PlatformFailure PlatformMoveFileNew(const char* from, const char* to) {
    const std::wstring wideFrom = WideOfUtf8Path(from);
    const std::wstring wideTo = WideOfUtf8Path(to);
    if (wideFrom.empty() || wideTo.empty()) return PlatformFailure::kNotWritable;
    // Without MOVEFILE_REPLACE_EXISTING the system itself refuses a taken name, so no separate
    // check, with a gap after it, is needed. A taken name comes back as kNotWritable.
    if (MoveFileExW(wideFrom.c_str(), wideTo.c_str(), MOVEFILE_WRITE_THROUGH)) {
        return PlatformFailure::kNone;
    }
    return FailureOfError(GetLastError());
}

PlatformFailure PlatformReplaceKeepingAside(const char* from, const char* target,
                                            const char* aside) {
    const std::wstring wideFrom = WideOfUtf8Path(from);
    const std::wstring wideTarget = WideOfUtf8Path(target);
    const std::wstring wideAside = WideOfUtf8Path(aside);
    if (wideFrom.empty() || wideTarget.empty() || wideAside.empty()) {
        return PlatformFailure::kNotWritable;
    }
    // The target keeps its attributes and access lists; its old file goes to `aside`.
    if (ReplaceFileW(wideTarget.c_str(), wideFrom.c_str(), wideAside.c_str(),
                     REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) {
        return PlatformFailure::kNone;
    }
    // Read before the move back below, which may overwrite the last error. The caller gets the
    // failure of the replacement, even when the old file was restored.
    const DWORD error = GetLastError();
    // The old file was moved aside but the new one could not take its name: it goes back.
    if (error == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2) {
        MoveFileExW(wideAside.c_str(), wideTarget.c_str(), MOVEFILE_WRITE_THROUGH);
    }
    return FailureOfError(error);
}

// No folder is flushed here; the moves made with MoveFileExW ask for write-through themselves.
void PlatformFlushFolder(const char*) {}

uint64_t PlatformAvailableMemoryBytes() {
    // The largest value stands for "no limit known", so each later step can only lower it, and a
    // query that fails leaves the figure as it is.
    uint64_t available = UINT64_MAX;
    MEMORYSTATUSEX status;
    // The call fails unless the structure's size is filled in first.
    status.dwLength = sizeof status;
    if (GlobalMemoryStatusEx(&status)) {
        // The smaller one counts: a 32-bit process can run out of address space while much
        // physical memory is still free.
        available = std::min<uint64_t>(status.ullAvailPhys, status.ullAvailVirtual);
    }
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION job;
    // A null job handle asks about the job this process runs in. Outside a job the query fails and
    // no limit applies.
    if (QueryInformationJobObject(nullptr, JobObjectExtendedLimitInformation, &job, sizeof job,
                                  nullptr)) {
        const DWORD flags = job.BasicLimitInformation.LimitFlags;
        if (flags & JOB_OBJECT_LIMIT_PROCESS_MEMORY) {
            available = std::min<uint64_t>(available, job.ProcessMemoryLimit);
        }
        if (flags & JOB_OBJECT_LIMIT_JOB_MEMORY) {
            available = std::min<uint64_t>(available, job.JobMemoryLimit);
        }
    }
    return available;
}

bool PlatformIsSpecialFile(const char* path) {
    // A device's name is refused by name (IsWindowsDeviceName); a file system entry is a file or
    // a folder. Only the namespace of devices and pipes holds anything else.
    const std::string_view text(path);
    return text.starts_with("\\\\.\\") || text.starts_with("//./");
}

bool PlatformIdentityOf(const char* path, PlatformFileIdentity* identity) {
    FileIndex index;
    // Links are followed, so a link and its target get one identity. Folders are accepted on this
    // route as well.
    if (!IndexOfPath(path, true, &index)) return false;
    identity->device = index.volume;
    // The high half goes above the low one: high 1 and low 5 give 0x100000005.
    identity->file = (static_cast<uint64_t>(index.high) << 32) | index.low;
    identity->fileHigh = 0;
    return true;
}

bool PlatformNamesEqual(const std::string& a, const std::string& b) {
    const std::wstring wideA = WideOfUtf8(a.c_str());
    const std::wstring wideB = WideOfUtf8(b.c_str());
    // A name that is empty or cannot be converted has no wide form to compare, so it equals only a
    // byte-for-byte copy of itself.
    if (wideA.empty() || wideB.empty()) return a == b;
    // An ordinal comparison with case ignored does not depend on the user's language: "A.png"
    // equals "a.PNG" under every locale.
    return CompareStringOrdinal(wideA.c_str(), static_cast<int>(wideA.size()), wideB.c_str(),
                                static_cast<int>(wideB.size()), TRUE) == CSTR_EQUAL;
}

std::string PlatformNameKey(const std::string& name) {
    std::wstring wide = WideOfUtf8(name.c_str());
    if (wide.empty()) return name;
    // One unit to one unit, as the file system's own upper-case table maps names.
    CharUpperBuffW(wide.data(), static_cast<DWORD>(wide.size()));
    // The key has lost the name's own case ("Photo.png" gives "PHOTO.PNG"), so it is no substitute
    // for the name itself.
    return Utf8OfWide(wide.data(), wide.size());
}

bool PlatformRemoveFile(const char* path) {
    const std::wstring wide = WideOfUtf8Path(path);
    if (wide.empty()) return false;
    // A file already gone counts as removed. A missing parent folder gives a different error and
    // returns false, unlike the POSIX version, where ENOENT covers both.
    return DeleteFileW(wide.c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND;
}

bool PlatformListNamesStartingWith(const char* pathPrefix, std::vector<std::string>* names) {
    // The prefix may include a folder: "pics/a.png" becomes the pattern "pics/a.png*". The names
    // found come back without that folder part.
    const std::wstring pattern = WideOfUtf8Path((std::string(pathPrefix) + "*").c_str());
    if (pattern.empty()) return false;
    names->clear();
    WIN32_FIND_DATAW entry;
    const HANDLE first = FindFirstFileW(pattern.c_str(), &entry);
    if (first == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
    const std::unique_ptr<void, FindCloser> find(first);
    do {
        // Folders are not filtered out, unlike in PlatformListFolderFiles, so a caller may get the
        // name of one.
        names->push_back(Utf8OfWide(entry.cFileName, std::wcslen(entry.cFileName)));
    } while (FindNextFileW(first, &entry));
    return GetLastError() == ERROR_NO_MORE_FILES;
}

// Here kNone means that errno does not tell the cause, not that the operation succeeded. kHeld
// does not occur, since sharing conflicts are recognised from Win32 errors in FailureOfError.
PlatformFailure PlatformFailureOfErrno(int error) {
    switch (error) {
        case ENOSPC:
        case EFBIG:
            return PlatformFailure::kDiskFull;
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
            return PlatformFailure::kNotWritable;
        default:
            return PlatformFailure::kNone;
    }
}
