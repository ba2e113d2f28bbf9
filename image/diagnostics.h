// The picture modules' diagnostic lines on standard output. Some of the fixed messages end
// without a line feed; the stream remembers that, so a front end can finish the line before it
// prints its own.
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

// printf to the diagnostic output, remembering whether the text ended inside a line.
void PrintDiagnostic(const char* format, ...) VELLUMAR_PRINTF(1, 2);

// Ends a diagnostic line left open by PrintDiagnostic; does nothing otherwise.
void FinishDiagnosticLine();
