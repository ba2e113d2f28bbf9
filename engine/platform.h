// The services the engine needs from the platform: copying a file to a new name, asking whether
// a name is taken, listing a folder, the output step's probe, temporary file and replacing move,
// and the system code page in which narrow-API programs (the
// host application) read names. Paths are UTF-8 everywhere; the POSIX build uses the filesystem
// library, the Windows build the wide API.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "image/file_handle.h"

// Copies `from` to the new file `to`; fails when `to` already exists, so nothing is replaced.
// True on success.
bool PlatformCopyFileNew(const char* from, const char* to);

// True when something (a file, a folder, a link) is known to exist under `path`. False when it
// is absent or the system cannot say (a name too long, for instance).
bool PlatformPathExists(const char* path);

// When `path` is a folder, fills `names` with the names of the regular files directly inside it
// (not of its sub-folders, FIFOs, devices or sockets; on Windows no name of a device such as
// "aux.bmp"), in no particular order, and returns true. False for anything else.
bool PlatformListFolderFiles(const char* path, std::vector<std::string>* names);

// The bytes of UTF-8 `text` in the system code page: the ANSI code page on Windows (without any
// best-fit substitute), the bytes unchanged on POSIX. False when a character has no form there or
// the text is not well-formed UTF-8 (Windows only).
bool SystemCodePageFromUtf8(const char* text, std::string* bytes);

// The UTF-8 of `bytes` in the system code page, as SystemCodePageFromUtf8 gave them. False when
// they are not well-formed there (Windows only).
bool Utf8FromSystemCodePage(std::string_view bytes, std::string* text);

// The Shift_JIS (code page 932) bytes of UTF-8 `text`, whatever the system's code page (the
// host reads a motion file's names so), without any best-fit substitute. False when a character
// has no form there or the text is not well-formed UTF-8.
bool ShiftJisFromUtf8(const char* text, std::string* bytes);

// What the output step finds at a target's path, and why one of its file operations failed.
enum class PlatformTargetState {
    kAbsent,       // nothing there yet
    kFile,         // a file this program may replace
    kHeld,         // a file another program holds open without letting it be replaced
    kNotWritable,  // a read-only file, a folder with the name, a file the system refuses
};
enum class PlatformFailure { kNone, kHeld, kNotWritable, kDiskFull };

// Finds what stands at `path` without changing it. Whether the folder lets a file be created
// there is told by PlatformCreateFileBeside.
PlatformTargetState PlatformProbeTarget(const char* path);

// Creates the new, empty file `path` exclusively (never through a link or over a file already
// there: then `nameTaken` is set) and gives it, open for writing, in `stream`; the file is
// written only through that stream, never opened by its name again. Others may read it while it
// is open, but on Windows neither write, move nor remove it.
PlatformFailure PlatformCreateNewFile(const char* path, StdioFile* stream, bool* nameTaken);

// The id of this process.
unsigned long long PlatformProcessId();

// When process `pid` started, as the system counts it (so that a later process with the same id
// is told apart); kProcessNotRunning when no such process runs, kProcessStartUnknown when the
// system does not say (the process belongs to somebody the caller may not ask about).
constexpr unsigned long long kProcessNotRunning = 0;
constexpr unsigned long long kProcessStartUnknown = ~0ull;
unsigned long long PlatformProcessStart(unsigned long long pid);

// Writes the stream's buffered bytes and has the system put them on the disk (fsync;
// FlushFileBuffers). kNone on success, else the cause (a full disk as such).
PlatformFailure PlatformFlushToDisk(FILE* stream);

// True when `path` still names the file open as `stream`: the same file, not a link or another
// file put in its place since it was created.
bool PlatformIsSameFile(FILE* stream, const char* path);

// Gives the file open as `stream` the permissions of the file at `like` (on POSIX its mode, and
// its owner where the system allows), so a replaced file keeps them. Nothing on Windows, whose
// replacing move keeps the replaced file's attributes and access lists itself.
void PlatformKeepPermissions(FILE* stream, const char* like);

// Moves the file `from` over `to` in one step (the file system's rename; on Windows with
// write-through), replacing `to` if it is there. On failure both stay as they were.
PlatformFailure PlatformReplaceFile(const char* from, const char* to);

// Moves the file `from` to the name `to`, which must be free: a file that took the name
// meanwhile is never replaced. On failure both stay as they were.
PlatformFailure PlatformMoveFileNew(const char* from, const char* to);

// Replaces the file `target` with the file `from`, keeping the replaced file under the free
// name `aside` in the same folder (so it can be moved back). POSIX: a hard link at `aside`, then
// the rename (a file system without links gets a rename to `aside` first); Windows: ReplaceFileW
// with `aside` as its backup, which keeps the target's attributes and access lists. On failure
// `target` and `from` stay as they were and `aside` is free.
PlatformFailure PlatformReplaceKeepingAside(const char* from, const char* target,
                                            const char* aside);

// Has the system put the folder of `path`'s entries (names created, moved, removed) on the
// disk (fsync of the folder on POSIX; on Windows the moves are written through already).
void PlatformFlushFolder(const char* path);

// True when something other than a regular file or a folder stands at `path` (following links):
// a FIFO, a device or a socket. Asked without opening it, so nothing waits.
bool PlatformIsSpecialFile(const char* path);

// The memory this process may still take, in bytes: the smaller of the physical memory free
// now and what every limit set on the process leaves (POSIX: its address-space and data limits
// less what it holds, its cgroup's memory.max less memory.current; Windows: its job object's
// memory limits). UINT64_MAX when the system tells nothing.
uint64_t PlatformAvailableMemoryBytes();

// The identity of a file: its device and inode (the volume serial number and file id on
// Windows). Two paths name the same file exactly when both have an identity and the identities
// are equal, whatever their spellings (links, "..", "//", case on Windows).
struct PlatformFileIdentity {
    uint64_t device = 0;
    uint64_t file = 0;
    uint64_t fileHigh = 0;  // the upper half of a 128-bit file id (ReFS); 0 elsewhere
    friend bool operator==(const PlatformFileIdentity&, const PlatformFileIdentity&) = default;
    friend auto operator<=>(const PlatformFileIdentity&, const PlatformFileIdentity&) = default;
};

// The identity of what `path` names (following links), or false when nothing is there or the
// system cannot tell. Never blocks: a FIFO or device is not opened for it.
bool PlatformIdentityOf(const char* path, PlatformFileIdentity* identity);

// True when two names of files in one folder name the same entry there: equal bytes on POSIX;
// on Windows equal when the file system's upper-casing (of every script, not only ASCII) makes
// them equal.
bool PlatformNamesEqual(const std::string& a, const std::string& b);

// The form of a name in which two names that PlatformNamesEqual calls equal are equal: the name
// on POSIX, its upper-case form on Windows.
std::string PlatformNameKey(const std::string& name);

// Removes the file `path`; true when it is gone.
bool PlatformRemoveFile(const char* path);

// The names of every entry (files and folders) in the folder of `pathPrefix` whose name begins
// with the last component of `pathPrefix` (ignoring ASCII case on Windows). False when the folder
// cannot be listed.
bool PlatformListNamesStartingWith(const char* pathPrefix, std::vector<std::string>* names);

// What an errno value left by a failed write or close says about the cause: a full disk, a
// refusal to write, or nothing known (kNone).
PlatformFailure PlatformFailureOfErrno(int error);
