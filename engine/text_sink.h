// Output of the generated text files: the same bytes on every platform.
#pragma once

#include <cstdio>
#include <string_view>

// Writes `text` to `file`, which must be open in binary mode, with every "\n" written as CR LF.
// False when a write fails; the file is then short and must not be kept.
bool WriteCrLfText(FILE* file, std::string_view text);

// Writes `text` as WriteCrLfText does to a new file at `path` (replacing one there) and closes
// it. False when the file cannot be opened, a write fails or the close does: a close that fails
// lost buffered bytes on the way to the disk. errno tells why.
bool WriteCrLfTextFile(const char* path, std::string_view text);

// Writes `text` as WriteCrLfText does to the open `file` and flushes it, leaving it open. False
// when a write or the flush fails (errno tells why).
bool WriteCrLfTextStream(FILE* file, std::string_view text);
