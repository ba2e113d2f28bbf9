// vellumar: converts the pictures named on the command line like one drop on the window.
#include <cstdio>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "base/diagnostics.h"
#include "cli/cli_options.h"
#include "engine/drop_batch.h"
#include "engine/drop_paths.h"
#include "engine/file_outcome.h"
#include "strings/load_text.h"
#include "strings/outcome_text.h"
#include "strings/string_ids.h"
#include "strings/ui_language.h"
#include "vellumar_version.h"

#ifdef _WIN32
#include <windows.h>
// Needs the declarations of windows.h.
#include <shellapi.h>

#include "base/utf8_text.h"
#endif

namespace {

constexpr int kExitAllConverted = 0;
constexpr int kExitSomeNotConverted = 1;
constexpr int kExitUsage = 2;

// Writes UTF-8 text to standard output or standard error. A Windows console gets it through the
// wide API, so it reads correctly whatever the console's code page (932, 936, 949, 950, 1252,
// 65001) and font; a file or a pipe gets the UTF-8 bytes.
void Print(FILE* stream, const std::string& text) {
#ifdef _WIN32
    const HANDLE handle = GetStdHandle(stream == stderr ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
    DWORD mode;
    if (GetConsoleMode(handle, &mode)) {
        std::fflush(stream);
        const std::wstring wide = WideOfUtf8(text.c_str());
        DWORD written = 0;
        if (!wide.empty()) {
            WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
            return;
        }
    }
#endif
    std::fwrite(text.data(), 1, text.size(), stream);
}

// The diagnostics' way to the streams: every line of the batch goes through here.
void PrintStreamText(bool toStandardError, const char* text, size_t length) {
    Print(toStandardError ? stderr : stdout, std::string(text, length));
}

// The window's lock message as one line: the path, then the table's words with their line
// breaks as blanks.
std::string InUseLine(const char* path, UiLanguage language) {
    std::string line = std::string(path) + LoadTextUtf8(IDS_LOCKED_SUFFIX, language);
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
    explicit ConsoleHost(UiLanguage language) : language_(language) {}

    // The console asks nothing: the line is printed and the picture fails.
    bool TargetInUse(const char* path) override {
        FinishDiagnosticLine();
        PrintText(true, InUseLine(path, language_) + "\n");
        return false;
    }

    // The reader's own lines, where it used to print them: before a lock message of the picture
    // and the file's line, as the diagnostics of the reason that follows.
    void PictureRead(const ReadDetail& detail) override { ReplayCapturedOutput(detail.lines); }

    void FileDone(const char* path, const ConversionReport& report) override {
        FinishDiagnosticLine();
        const FileOutcome outcome{path, report};
        const OutcomeReason reason = ReasonOf(outcome);
        {
            const std::lock_guard<std::mutex> guard(countsLock_);
            CountOutcome(reason, &counts_);
        }
        switch (KindOf(reason)) {
            case OutcomeKind::kConverted: {
                const std::string note = OutcomeNoteText(outcome, language_);
                PrintText(false, "converted: " + std::string(path) +
                                     (note.empty() ? "" : " (" + note + ")") + "\n");
                break;
            }
            case OutcomeKind::kSkipped:
                PrintText(false, "skipped: " + std::string(path) + " (" +
                                     OutcomeReasonText(outcome, language_) + ")\n");
                break;
            case OutcomeKind::kFailed:
                PrintText(false, "failed: " + std::string(path) + " (" +
                                     OutcomeReasonText(outcome, language_) + ")\n");
                break;
        }
    }

    // The outcomes told so far. A parallel batch tells them on its workers' threads.
    OutcomeCounts Counts() {
        const std::lock_guard<std::mutex> guard(countsLock_);
        return counts_;
    }

  private:
    UiLanguage language_;
    std::mutex countsLock_;
    OutcomeCounts counts_;
};

// The sequential batch prints each file's lines as they come.
class SequentialConsoleHost : public ConsoleHost {
  public:
    using ConsoleHost::ConsoleHost;

    void FileDone(const char* path, const ConversionReport& report) override {
        ConsoleHost::FileDone(path, report);
        std::fflush(stdout);
    }
};

// A worker's file: its lines are captured, and the capture ends with the file's last line.
class CapturingConsoleHost : public ConsoleHost {
  public:
    using ConsoleHost::ConsoleHost;

    void FileDone(const char* path, const ConversionReport& report) override {
        ConsoleHost::FileDone(path, report);
        CaptureThreadOutput(nullptr);
    }
};

// The batch on several threads: each file's lines are kept apart while it converts and printed
// in input order once it and every file before it are done.
class ParallelConsole : public ParallelBatchHost {
  public:
    ParallelConsole(size_t files, UiLanguage language) : captures_(files), host_(language) {}

    ConversionHost& HostForFile(size_t index) override {
        CaptureThreadOutput(&captures_[index]);
        return host_;
    }

    OutcomeCounts Counts() { return host_.Counts(); }

    void FileFinished(size_t index) override {
        PrintCapturedOutput(captures_[index]);
        captures_[index] = CapturedOutput();
    }

  private:
    std::vector<CapturedOutput> captures_;
    CapturingConsoleHost host_;
};

// The arguments as UTF-8. On Windows they come from the wide command line, so a picture whose
// name the system code page cannot hold arrives intact; elsewhere they are taken as they are.
std::vector<std::string> Utf8Arguments(int argc, char** argv) {
#ifdef _WIN32
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide != nullptr) {
        std::vector<std::string> arguments;
        for (int i = 0; i < count; ++i) {
            arguments.push_back(Utf8OfWide(wide[i], wcslen(wide[i])));
        }
        LocalFree(wide);
        return arguments;
    }
#endif
    return std::vector<std::string>(argv, argv + argc);
}

int Run(int argc, char** argv) {
    const std::vector<std::string> arguments = Utf8Arguments(argc, argv);
    std::vector<const char*> argumentPointers;
    for (const std::string& argument : arguments) argumentPointers.push_back(argument.c_str());

    CliRequest request;
    std::string error;
    if (!ParseCommandLine(static_cast<int>(argumentPointers.size()), argumentPointers.data(),
                          &request, &error)) {
        Print(stderr, "vellumar: " + error + "\nTry 'vellumar --help' for more information.\n");
        return kExitUsage;
    }
    const UiLanguage language = UserUiLanguage("");
    if (request.showHelp) {
        Print(stdout, UsageText(language));
        return kExitAllConverted;
    }
    if (request.showVersion) {
        Print(stdout, std::string("vellumar ") + VELLUMAR_VERSION + "\n");
        return kExitAllConverted;
    }

    // A folder stands for the pictures directly inside it; one without any is named on the
    // final line, as the window's status bar names it, and is no path of the count.
    std::vector<std::string> pictures;
    std::vector<std::string> emptyFolders;
    for (const std::string& named : request.pictures) {
        std::vector<std::string> expanded = ExpandDroppedPaths({named});
        if (expanded.empty()) emptyFolders.push_back(named);
        for (std::string& picture : expanded) pictures.push_back(std::move(picture));
    }
    std::vector<const char*> paths;
    paths.reserve(pictures.size());
    for (const std::string& picture : pictures) paths.push_back(picture.c_str());

    const int jobs = JobsToRun(request);
    OutcomeCounts counts;
    if (jobs <= 1 || paths.size() <= 1) {
        SequentialConsoleHost host(language);
        ConvertDroppedFiles(paths, request.options, host);
        counts = host.Counts();
    } else {
        ParallelConsole console(paths.size(), language);
        ConvertDroppedFilesInParallel(paths, request.options, jobs, console);
        counts = console.Counts();
    }

    // The window's final line, with the counts skipped and failed when there are any and the
    // folders without pictures.
    FinishDiagnosticLine();
    Print(stdout, DoneLineText(counts, paths.size(), language) +
                      EmptyFoldersText(emptyFolders, language) + "\n");
    const bool allConverted = counts.converted == paths.size() && emptyFolders.empty();
    return allConverted ? kExitAllConverted : kExitSomeNotConverted;
}

}  // namespace

int main(int argc, char** argv) {
    SetDiagnosticWriter(PrintStreamText);
    const int status = Run(argc, argv);
    std::fflush(stdout);
    return status;
}
