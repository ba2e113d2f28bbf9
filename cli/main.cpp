// vellumar: converts the pictures named on the command line like one drop on the window.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "engine/drop_batch.h"
#include "engine/platform.h"
#include "image/diagnostics.h"
#include "shell/resources/string_ids.h"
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
            return "no BMP, JPG, PNG or TGA name";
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

void PrintOutcome(const char* path, bool accepted, int result, const ConversionReport& report) {
    FinishDiagnosticLine();
    if (!accepted) {
        std::printf("skipped: %s (not a BMP, JPG, PNG or TGA picture name)\n", path);
    } else if (result >= 0) {
        std::printf("converted: %s\n", path);
    } else {
        std::printf("failed: %s (%s)\n", path, DescribeFailure(report).c_str());
    }
    std::fflush(stdout);
}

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
        std::fputs(UsageText(), stdout);
        return kExitAllConverted;
    }
    if (request.showVersion) {
        std::printf("vellumar %s\n", VELLUMAR_VERSION);
        return kExitAllConverted;
    }

    std::vector<const char*> paths;
    paths.reserve(request.pictures.size());
    for (const std::string& picture : request.pictures) paths.push_back(picture.c_str());

    const ModuleHandle module = nullptr;
    const int successes = ConvertDroppedFiles(paths, request.options, module, PrintOutcome);

    FinishDiagnosticLine();
    const std::string donePrefix = PlatformLoadString(module, IDS_DONE_PREFIX);
    std::printf("%s%d / %d\n", donePrefix.c_str(), successes, static_cast<int>(paths.size()));
    return successes == static_cast<int>(paths.size()) ? kExitAllConverted : kExitSomeNotConverted;
}
