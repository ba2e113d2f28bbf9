// The picture modules' diagnostic lines on standard output. Each module keeps its fixed
// messages in one table and prints them through PrintMessage. Some of them end without a line
// feed; the stream remembers that, so a front end can finish the line before it prints its own.
#pragma once

#if defined(__GNUC__)
#define VELLUMAR_PRINTF(a, b) __attribute__((format(printf, a, b)))
#else
#define VELLUMAR_PRINTF(a, b)
#endif

#include <cstddef>

// Where the diagnostic text goes: standard output, unless a front end gives its own writer (the
// Windows console program writes a console's text through the wide API).
using DiagnosticWriter = void (*)(const char* text, size_t length);
void SetDiagnosticWriter(DiagnosticWriter writer);

// Prints one fixed message, remembering whether it ended inside a line. A "%s" in `message`
// stands for `path` (the file the message is about); every other byte is printed as it is.
// `path` may be null for a message that names no file.
void PrintMessage(const char* message, const char* path);

// Ends a diagnostic line left open by PrintMessage; does nothing otherwise.
void FinishDiagnosticLine();
