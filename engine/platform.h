// The services the engine needs from the platform: copying a file to a new name, asking whether
// a name is taken, and listing a folder. The POSIX build uses the filesystem library, the Windows
// build the ANSI Win32 calls (code page 932 paths).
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
