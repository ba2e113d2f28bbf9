#include "image/diagnostics.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

namespace {
// The stream's state, never a batch's: whether the last diagnostic left its line open, and
// where the text goes.
bool lineOpen = false;
DiagnosticWriter writer = nullptr;

void Write(const char* text, size_t length) {
    if (writer != nullptr) {
        writer(text, length);
    } else {
        std::fwrite(text, 1, length, stdout);
    }
}
}  // namespace

void SetDiagnosticWriter(DiagnosticWriter newWriter) {
    writer = newWriter;
}

void PrintDiagnostic(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list measure;
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length > 0) {
        std::string text(static_cast<size_t>(length) + 1, '\0');
        std::vsnprintf(text.data(), text.size(), format, args);
        Write(text.data(), static_cast<size_t>(length));
    }
    va_end(args);
    // Every fixed message ends in literal text, so the format's last byte is the text's.
    const size_t formatLength = std::strlen(format);
    if (formatLength > 0) lineOpen = format[formatLength - 1] != '\n';
}

void FinishDiagnosticLine() {
    if (!lineOpen) return;
    Write("\n", 1);
    lineOpen = false;
}
