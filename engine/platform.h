// The three services the engine needs from the platform. The POSIX build implements them with
// the filesystem library, the built-in string table and standard error; the Windows build with
// CopyFileA, LoadStringA and MessageBoxA.
#pragma once

#include <string>

// The program's module (instance handle on Windows; unused elsewhere).
using ModuleHandle = void*;

// Copies `from` over `to`, replacing an existing `to`. True on success.
bool PlatformCopyFile(const char* from, const char* to);

// The text of string-table entry `id`, in the platform's narrow encoding (code page 932 on
// Windows, UTF-8 elsewhere); empty when there is none.
std::string PlatformLoadString(ModuleHandle module, int id);

// Shows `text` to the user with `caption` and only an OK button, owned by no window, and waits
// until it is dismissed.
void PlatformShowMessage(const char* text, const char* caption);
