// The diagnostic lines of the picture modules and the front ends. Each picture module keeps its
// fixed messages in one table and states them through PrintMessage; a reader runs inside a
// ScopedReaderCapture, so its lines land in its result, which the command line prints before
// the file's own line. Some of them end without a line feed; the stream (or the capture)
// remembers that, so a front end can finish the line before it prints its own.
//
// A thread that converts one file of a batch run on several threads captures its output
// instead: everything printed through this module on that thread (the modules' messages, the
// libraries' own lines, the front end's lines) is kept, with its line state, until the front end
// prints it in the batch's order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#if defined(__GNUC__)
#define VELLUMAR_PRINTF(a, b) __attribute__((format(printf, a, b)))
#else
#define VELLUMAR_PRINTF(a, b)
#endif

// Where the text goes: standard output and standard error, unless a front end gives its own
// writer (the Windows console program writes a console's text through the wide API). Set it
// before any thread prints.
using DiagnosticWriter = void (*)(bool toStandardError, const char* text, size_t length);
void SetDiagnosticWriter(DiagnosticWriter writer);

// Prints one fixed message, remembering whether it ended inside a line. A "%s" in `message`
// stands for `path` (the file the message is about); every other byte is printed as it is.
// `path` may be null for a message that names no file.
void PrintMessage(const char* message, const char* path);

// Ends a diagnostic line left open by PrintMessage; does nothing otherwise.
void FinishDiagnosticLine();

// A library's own line on standard error: `prefix`, `text` and a line feed (libpng's and
// libjpeg's messages, printed as their default handlers print them).
void PrintLibraryLine(const char* prefix, const char* text);

// A picture its reader refuses (kImageTooLarge) because it is larger than the reader's limit:
// the size the file declares and the limit, on either side or on the pixels in all.
struct OversizedPicture {
    uint64_t width = 0;
    uint64_t height = 0;
    uint64_t limit = 0;
    bool limitOnPixels = false;  // false: no side may be longer than `limit`
};

// The size and the limit in words: "W x H pixels; the limit is L pixels a side" (or "... L
// pixels in all").
std::string DescribeOversizedPicture(const OversizedPicture& picture);

// Prints the reader's line "File [PATH] is too large: " and the description, and gives the
// picture to the result of the reading under way on this thread (ReadPicture in rgba_image.h).
void ReportOversizedPicture(const char* path, const OversizedPicture& picture);

// Text for standard output or standard error. Text for standard error is preceded by a flush of
// standard output and followed by a flush of standard error, so that the two keep their order
// on a shared terminal.
void PrintText(bool toStandardError, const std::string& text);

// The output of one thread's work, kept in the order it was printed.
struct CapturedOutput {
    struct Piece {
        bool toStandardError = false;
        std::string text;
    };
    std::vector<Piece> pieces;
    bool lineOpen = false;  // the capture's own "line left open" state
};

// From now on everything this thread prints through this module goes into `capture`; null
// prints to the streams again. The capture must outlive its use.
void CaptureThreadOutput(CapturedOutput* capture);

// Prints the pieces of a capture to the streams as PrintText would have, then flushes
// standard output.
void PrintCapturedOutput(const CapturedOutput& capture);

// Prints the pieces of a capture as if they were printed here and now: into this thread's
// capture when it has one, else to the streams, leaving the line open when the capture did.
void ReplayCapturedOutput(const CapturedOutput& capture);

// For the time it lives, everything this thread prints through this module goes into `capture`
// and, when the reader under way reports a picture too large, its size into `oversized`; the
// thread's previous capture is restored after.
class ScopedReaderCapture {
  public:
    ScopedReaderCapture(CapturedOutput* capture, OversizedPicture* oversized);
    ~ScopedReaderCapture();
    ScopedReaderCapture(const ScopedReaderCapture&) = delete;
    ScopedReaderCapture& operator=(const ScopedReaderCapture&) = delete;

  private:
    CapturedOutput* previousCapture_;
    OversizedPicture* previousOversized_;
};
