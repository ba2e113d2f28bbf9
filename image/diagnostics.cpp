#include "image/diagnostics.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {
// The stream's state, never a batch's: whether the last diagnostic left its line open, and
// where the text goes.
bool lineOpen = false;
DiagnosticWriter writer = nullptr;

constexpr char kPathHole[] = "%s";
constexpr size_t kPathHoleLength = sizeof kPathHole - 1;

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

void PrintMessage(const char* message, const char* path) {
    const char* hole = std::strstr(message, kPathHole);
    if (hole == nullptr) {
        Write(message, std::strlen(message));
    } else {
        Write(message, static_cast<size_t>(hole - message));
        if (path != nullptr) Write(path, std::strlen(path));
        Write(hole + kPathHoleLength, std::strlen(hole + kPathHoleLength));
    }
    // Every message ends in its own text, never in the path, so its last byte tells.
    const size_t length = std::strlen(message);
    if (length > 0) lineOpen = message[length - 1] != '\n';
}

void FinishDiagnosticLine() {
    if (!lineOpen) return;
    Write("\n", 1);
    lineOpen = false;
}
