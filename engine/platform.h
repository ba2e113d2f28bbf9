// The services the engine needs from the platform: copying a file, and the system code page in
// which narrow-API programs (the host application) read names. Paths are UTF-8 everywhere; the
// POSIX build uses the filesystem library, the Windows build the wide API.
#pragma once

#include <string>

// Copies `from` over `to`, replacing an existing `to`. True on success.
bool PlatformCopyFile(const char* from, const char* to);

// The bytes of UTF-8 `text` in the system code page: the ANSI code page on Windows (without any
// best-fit substitute), the bytes unchanged on POSIX. False when a character has no form there or
// the text is not well-formed UTF-8 (Windows only).
bool SystemCodePageFromUtf8(const char* text, std::string* bytes);

// The UTF-8 form of a text in the system code page (for front ends that still receive narrow
// texts). False when the bytes are not a text of that code page.
bool Utf8FromSystemCodePage(const char* bytes, std::string* text);
