#include "image/diagnostics.h"

#include <cstdio>
#include <cstring>

namespace {
// Whether the last diagnostic left its line open. Only the stream's state, never a batch's.
bool lineOpen = false;

constexpr char kPathHole[] = "%s";
constexpr size_t kPathHoleLength = sizeof kPathHole - 1;
}  // namespace

void PrintMessage(const char* message, const char* path) {
    const char* hole = std::strstr(message, kPathHole);
    if (hole == nullptr) {
        std::fputs(message, stdout);
    } else {
        std::fwrite(message, 1, static_cast<size_t>(hole - message), stdout);
        std::fputs(path != nullptr ? path : "", stdout);
        std::fputs(hole + kPathHoleLength, stdout);
    }
    // Every message ends in its own text, never in the path, so its last byte tells.
    const size_t length = std::strlen(message);
    if (length > 0) lineOpen = message[length - 1] != '\n';
}

void FinishDiagnosticLine() {
    if (!lineOpen) return;
    std::fputc('\n', stdout);
    lineOpen = false;
}
