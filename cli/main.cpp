// vellumar: converts the pictures named on the command line like one drop on the window.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "engine/drop_batch.h"
#include "engine/drop_paths.h"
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

// Tells the user on the console: a line where the window shows a message box, and a line for
// every path of the batch.
class ConsoleHost : public ConversionHost {
public:
    void TargetInUse(const char* path) override {
        FinishDiagnosticLine();
        std::fflush(stdout);
        std::fprintf(stderr, "%s\n", InUseLine(path).c_str());
        std::fflush(stderr);
    }

    void FileDone(const char* path, bool accepted, int result,
                  const ConversionReport& report) override {
        FinishDiagnosticLine();
        if (!accepted) {
            std::printf("skipped: %s (not a %s picture name)\n", path,
                        ReadableFormatNames(", ", " or ").c_str());
        } else if (result >= 0) {
            std::printf("converted: %s\n", path);
        } else {
            std::printf("failed: %s (%s)\n", path, DescribeFailure(report).c_str());
        }
        std::fflush(stdout);
    }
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

    // A folder stands for the pictures directly inside it.
    const std::vector<std::string> pictures = ExpandDroppedPaths(request.pictures);
    std::vector<const char*> paths;
    paths.reserve(pictures.size());
    for (const std::string& picture : pictures) paths.push_back(picture.c_str());

    ConsoleHost host;
    const int successes = ConvertDroppedFiles(paths, request.options, host);

    FinishDiagnosticLine();
    const std::string donePrefix = LoadText(IDS_DONE_PREFIX);
    std::printf("%s%d / %d\n", donePrefix.c_str(), successes, static_cast<int>(paths.size()));
    return successes == static_cast<int>(paths.size()) ? kExitAllConverted : kExitSomeNotConverted;
}
