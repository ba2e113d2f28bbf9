// vellumar: converts the pictures named on the command line like one drop on the window.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "engine/drop_batch.h"
#include "image/diagnostics.h"
#include "strings/load_text.h"
#include "strings/string_ids.h"
#include "vellumar_version.h"

namespace {

constexpr int kExitAllConverted = 0;
constexpr int kExitSomeNotConverted = 1;
constexpr int kExitUsage = 2;

const char* DescribeResult(int result) {
    switch (result) {
        case -1: return "the file cannot be opened or created";
        case -2: return "the data is not of the format, is broken, or could not be written";
        case -3: return "not enough memory";
        case -4: return "a variant of the format that is not supported";
        default: return "unknown error";
    }
}

std::string DescribeFailure(const ConversionReport& report) {
    switch (report.failure) {
        case kFailureNotPicture:
            return "no " + ReadableFormatNames(", ", " or ") + " name";
        case kFailureUnreadable:
            return std::string("the picture cannot be read: ") + DescribeResult(report.detail);
        case kFailureTargetLocked:
            return "the converted copy's target is in use by another program";
        case kFailureBackup:
            return "the file the copy would replace cannot be backed up, so it was left alone";
        case kFailureWrite:
            return std::string("the converted copy cannot be written: ") +
                   DescribeResult(report.detail);
        case kFailureAccessoryLocked:
            return "the accessory file is in use by another program";
        case kFailureNone:
            break;
    }
    return "unknown failure";
}

// The window's lock message as one line: the path, then the table's words with their line
// breaks as blanks.
std::string InUseLine(const char* path) {
    std::string line = std::string(path) + LoadText(IDS_LOCKED_SUFFIX);
    for (char& c : line) {
        if (c == '\n') c = ' ';
    }
    return line;
}

// Tells the user on the console: a line on standard error where the window shows a message
// box, and a line for every path of the batch. Everything goes through the diagnostics, so on a
// worker thread it lands in that file's capture.
class ConsoleHost : public ConversionHost {
public:
    void TargetInUse(const char* path) override {
        FinishDiagnosticLine();
        PrintText(true, InUseLine(path) + "\n");
    }

    void FileDone(const char* path, bool accepted, int result,
                  const ConversionReport& report) override {
        FinishDiagnosticLine();
        if (!accepted) {
            PrintText(false, "skipped: " + std::string(path) + " (not a " +
                                 ReadableFormatNames(", ", " or ") + " picture name)\n");
        } else if (result >= 0) {
            PrintText(false, "converted: " + std::string(path) + "\n");
        } else {
            PrintText(false,
                      "failed: " + std::string(path) + " (" + DescribeFailure(report) + ")\n");
        }
    }
};

// The sequential batch prints each file's lines as they come.
class SequentialConsoleHost : public ConsoleHost {
public:
    void FileDone(const char* path, bool accepted, int result,
                  const ConversionReport& report) override {
        ConsoleHost::FileDone(path, accepted, result, report);
        std::fflush(stdout);
    }
};

// A worker's file: its lines are captured, and the capture ends with the file's last line.
class CapturingConsoleHost : public ConsoleHost {
public:
    void FileDone(const char* path, bool accepted, int result,
                  const ConversionReport& report) override {
        ConsoleHost::FileDone(path, accepted, result, report);
        CaptureThreadOutput(nullptr);
    }
};

// The batch on several threads: each file's lines are kept apart while it converts and printed
// in input order once it and every file before it are done.
class ParallelConsole : public ParallelBatchHost {
public:
    explicit ParallelConsole(size_t files) : captures_(files) {}

    ConversionHost& HostForFile(size_t index) override {
        CaptureThreadOutput(&captures_[index]);
        return host_;
    }

    void FileFinished(size_t index) override {
        PrintCapturedOutput(captures_[index]);
        captures_[index] = CapturedOutput();
    }

private:
    std::vector<CapturedOutput> captures_;
    CapturingConsoleHost host_;
};

}  // namespace

int main(int argc, char** argv) {
    CliRequest request;
    std::string error;
    if (!ParseCommandLine(argc, argv, &request, &error)) {
        std::fprintf(stderr, "vellumar: %s\nTry 'vellumar --help' for more information.\n",
                     error.c_str());
        return kExitUsage;
    }
    if (request.showHelp) {
        std::fputs(UsageText().c_str(), stdout);
        return kExitAllConverted;
    }
    if (request.showVersion) {
        std::printf("vellumar %s\n", VELLUMAR_VERSION);
        return kExitAllConverted;
    }

    std::vector<const char*> paths;
    paths.reserve(request.pictures.size());
    for (const std::string& picture : request.pictures) paths.push_back(picture.c_str());

    const int jobs = JobsToRun(request);
    int successes = 0;
    if (jobs <= 1 || paths.size() <= 1) {
        SequentialConsoleHost host;
        successes = ConvertDroppedFiles(paths, request.options, host);
    } else {
        ParallelConsole console(paths.size());
        successes = ConvertDroppedFilesInParallel(paths, request.options, jobs, console);
    }

    FinishDiagnosticLine();
    const std::string donePrefix = LoadText(IDS_DONE_PREFIX);
    std::printf("%s%d / %d\n", donePrefix.c_str(), successes, static_cast<int>(paths.size()));
    return successes == static_cast<int>(paths.size()) ? kExitAllConverted : kExitSomeNotConverted;
}
