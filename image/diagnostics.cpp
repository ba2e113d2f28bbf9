#include "image/diagnostics.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {
// Whether the last diagnostic left its line open. Only the stream's state, never a batch's.
bool lineOpen = false;
}  // namespace

void PrintDiagnostic(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vfprintf(stdout, format, args);
    va_end(args);
    // Every fixed message ends in literal text, so the format's last byte is the text's.
    const size_t length = std::strlen(format);
    if (length > 0) lineOpen = format[length - 1] != '\n';
}

void FinishDiagnosticLine() {
    if (!lineOpen) return;
    std::fputc('\n', stdout);
    lineOpen = false;
}
