// The services the engine needs from the platform: copying a file to a new name, asking whether
// a name is taken, listing a folder, and the system code page in which narrow-API programs (the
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
