#include "base/diagnostics.h"

#include <atomic>
#include <cstdio>
#include <cstring>

namespace {
// Whether the last diagnostic printed to the stream left its line open. Only the stream's
// state, never a batch's; a thread that captures its output keeps its own. Atomic, because
// threads that do not capture may still print.
std::atomic<bool> streamLineOpen{false};

// The capture of the calling thread, if it has one.
thread_local CapturedOutput* threadCapture = nullptr;

// Where the reader under way on this thread puts the size of a picture it refuses as too large.
thread_local OversizedPicture* threadOversized = nullptr;

// The front end's own way to the streams, if it gives one; set once, before any thread starts.
DiagnosticWriter streamWriter = nullptr;

constexpr char kPathHole[] = "%s";
constexpr size_t kPathHoleLength = sizeof kPathHole - 1;

bool LineOpen() {
    return threadCapture != nullptr ? threadCapture->lineOpen : streamLineOpen.load();
}

void SetLineOpen(bool open) {
    if (threadCapture != nullptr) {
        threadCapture->lineOpen = open;
    } else {
        streamLineOpen.store(open);
    }
}

void WriteToStream(bool toStandardError, const char* text, size_t length) {
    if (toStandardError) std::fflush(stdout);
    if (streamWriter != nullptr) {
        streamWriter(toStandardError, text, length);
    } else {
        std::fwrite(text, 1, length, toStandardError ? stderr : stdout);
    }
    if (toStandardError) std::fflush(stderr);
}

// Writes to the stream, or appends to this thread's capture, joining a piece to the last one of
// the same stream.
void Emit(bool toStandardError, const char* text, size_t length) {
    if (threadCapture == nullptr) {
        WriteToStream(toStandardError, text, length);
        return;
    }
    std::vector<CapturedOutput::Piece>& pieces = threadCapture->pieces;
    if (pieces.empty() || pieces.back().toStandardError != toStandardError) {
        pieces.push_back({toStandardError, std::string()});
    }
    pieces.back().text.append(text, length);
}

void Emit(bool toStandardError, const char* text) {
    Emit(toStandardError, text, std::strlen(text));
}
}  // namespace

void SetDiagnosticWriter(DiagnosticWriter writer) {
    streamWriter = writer;
}

void PrintMessage(const char* message, const char* path) {
    const char* hole = std::strstr(message, kPathHole);
    if (hole == nullptr) {
        Emit(false, message);
    } else {
        Emit(false, message, static_cast<size_t>(hole - message));
        Emit(false, path != nullptr ? path : "");
        Emit(false, hole + kPathHoleLength);
    }
    // Every message ends in its own text, never in the path, so its last byte tells.
    const size_t length = std::strlen(message);
    if (length > 0) SetLineOpen(message[length - 1] != '\n');
}

void FinishDiagnosticLine() {
    if (!LineOpen()) return;
    Emit(false, "\n");
    SetLineOpen(false);
}

void PrintLibraryLine(const char* prefix, const char* text) {
    std::string line = std::string(prefix) + text + "\n";
    Emit(true, line.data(), line.size());
}

std::string DescribeOversizedPicture(const OversizedPicture& picture) {
    return std::to_string(picture.width) + " x " + std::to_string(picture.height) +
           " pixels; the limit is " + std::to_string(picture.limit) +
           (picture.limitOnPixels ? " pixels in all" : " pixels a side");
}

void ReportOversizedPicture(const char* path, const OversizedPicture& picture) {
    const std::string line = std::string("File [") + (path != nullptr ? path : "") +
                             "] is too large: " + DescribeOversizedPicture(picture) + ".\n";
    Emit(false, line.data(), line.size());
    SetLineOpen(false);
    if (threadOversized != nullptr) *threadOversized = picture;
}

void PrintText(bool toStandardError, const std::string& text) {
    Emit(toStandardError, text.data(), text.size());
}

void CaptureThreadOutput(CapturedOutput* capture) {
    threadCapture = capture;
}

void PrintCapturedOutput(const CapturedOutput& capture) {
    for (const CapturedOutput::Piece& piece : capture.pieces) {
        WriteToStream(piece.toStandardError, piece.text.data(), piece.text.size());
    }
    std::fflush(stdout);
}

void ReplayCapturedOutput(const CapturedOutput& capture) {
    for (const CapturedOutput::Piece& piece : capture.pieces) {
        Emit(piece.toStandardError, piece.text.data(), piece.text.size());
    }
    if (!capture.pieces.empty()) SetLineOpen(capture.lineOpen);
}

ScopedReaderCapture::ScopedReaderCapture(CapturedOutput* capture, OversizedPicture* oversized)
    : previousCapture_(threadCapture), previousOversized_(threadOversized) {
    threadCapture = capture;
    threadOversized = oversized;
}

ScopedReaderCapture::~ScopedReaderCapture() {
    threadCapture = previousCapture_;
    threadOversized = previousOversized_;
}
