// The services the engine needs from the platform: copying a file to a new name, asking whether
// a name is taken, listing a folder, the output step's probe, temporary file and replacing move,
// and the system code page in which narrow-API programs (the
// host application) read names. Paths are UTF-8 everywhere; the POSIX build uses the filesystem
// library, the Windows build the wide API.
#pragma once

#include <string>
#include <vector>

// Copies `from` to the new file `to`; fails when `to` already exists, so nothing is replaced.
// True on success.
bool PlatformCopyFileNew(const char* from, const char* to);

// True when something (a file, a folder, a link) is known to exist under `path`. False when it
// is absent or the system cannot say (a name too long, for instance).
bool PlatformPathExists(const char* path);

// When `path` is a folder, fills `names` with the names of the files directly inside it (not
// of its sub-folders), in no particular order, and returns true. False for anything else.
bool PlatformListFolderFiles(const char* path, std::vector<std::string>* names);

// The bytes of UTF-8 `text` in the system code page: the ANSI code page on Windows (without any
// best-fit substitute), the bytes unchanged on POSIX. False when a character has no form there or
// the text is not well-formed UTF-8 (Windows only).
bool SystemCodePageFromUtf8(const char* text, std::string* bytes);

// The UTF-8 form of a text in the system code page (for front ends that still receive narrow
// texts). False when the bytes are not a text of that code page.
bool Utf8FromSystemCodePage(const char* bytes, std::string* text);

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

// Creates a new, empty file in the folder of `targetPath` under a name that no file has and that
// no picture name rule picks up, and gives its path in `tempPath`.
PlatformFailure PlatformCreateFileBeside(const char* targetPath, std::string* tempPath);

// Moves the file `from` over `to` in one step (the file system's rename; on Windows with
// write-through), replacing `to` if it is there. On failure both stay as they were.
PlatformFailure PlatformReplaceFile(const char* from, const char* to);

// Removes the file `path`; true when it is gone.
bool PlatformRemoveFile(const char* path);

// The names of every entry (files and folders) in the folder of `pathPrefix` whose name begins
// with the last component of `pathPrefix` (ignoring ASCII case on Windows). False when the folder
// cannot be listed.
bool PlatformListNamesStartingWith(const char* pathPrefix, std::vector<std::string>* names);

// What an errno value left by a failed write or close says about the cause: a full disk, a
// refusal to write, or nothing known (kNone).
PlatformFailure PlatformFailureOfErrno(int error);
