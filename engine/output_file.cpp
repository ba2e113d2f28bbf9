#include "engine/output_file.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "engine/name_rules.h"
#include "engine/platform.h"
#include "image/file_handle.h"

namespace {

// The backup series ends here; a target with this many backups is not replaced any more.
constexpr int kLastBackupNumber = 9999;

// Reads a file of at most `longest` bytes; false for a larger one or a failed read.
bool ReadSmallFile(const char* path, size_t longest, std::string* contents) {
    const StdioFile file = OpenFile(path, "rb");
    uint64_t size = 0;
    if (!file || !RemainingBytes(file.get(), &size) || size > longest) return false;
    contents->resize(static_cast<size_t>(size));
    return std::fread(contents->data(), 1, contents->size(), file.get()) == contents->size();
}

bool IsOwnFile(const OutputTarget& target) {
    if (target.ownContents == nullptr) return false;
    std::string contents;
    return ReadSmallFile(target.path.c_str(), target.ownLongestBytes, &contents) &&
           target.ownContents(target.path.c_str(), contents);
}

OutputFailure OutputFailureOf(PlatformFailure failure) {
    switch (failure) {
        case PlatformFailure::kNone:
            return OutputFailure::kNone;
        case PlatformFailure::kHeld:
            return OutputFailure::kHeld;
        case PlatformFailure::kDiskFull:
            return OutputFailure::kDiskFull;
        case PlatformFailure::kNotWritable:
            break;
    }
    return OutputFailure::kNotWritable;
}

// The number of a backup name of the series of `targetName`: 1 for NAME.org, N for NAME.orgN
// (N from 2, written without leading zeros), 0 for any other name. NAME is compared as the file
// system compares names (on Windows ignoring case in every script).
int BackupNumberOf(const std::string& name, const std::string& targetName) {
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos) return 0;
    std::string extension = name.substr(dot + 1);
#ifdef _WIN32
    for (char& c : extension) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 0x20);
    }
#endif
    if (extension.compare(0, 3, "org") != 0) return 0;
    if (!PlatformNamesEqual(name.substr(0, dot), targetName)) return 0;
    const std::string digits = extension.substr(3);
    if (digits.empty()) return 1;
    if (digits.size() > 4 || digits[0] == '0') return 0;
    int number = 0;
    for (const char digit : digits) {
        if (digit < '0' || digit > '9') return 0;
        number = number * 10 + (digit - '0');
    }
    return number >= 2 ? number : 0;
}

// This program's own names for its temporary and moved-aside files:
// ".vellumar-PID-START-N.tmp" and ".vellumar-PID-START-N.old", with the process's id and start
// time (PlatformProcessStart), so the files of an instance that was stopped are told from those
// of one still running. A leading dot and no picture extension: never listed as a picture.
constexpr std::string_view kOwnPrefix = ".vellumar-";
constexpr std::string_view kTempSuffix = ".tmp";
constexpr std::string_view kAsideSuffix = ".old";

std::string OwnName(const char* targetPath, std::string_view suffix) {
    // Asked each time, not kept: a child process (after fork) names its files as its own.
    const unsigned long long pid = PlatformProcessId();
    static std::atomic<unsigned long long> counter{0};
    return std::string(targetPath, FolderPartLength(targetPath)) + std::string(kOwnPrefix) +
           std::to_string(pid) + "-" + std::to_string(PlatformProcessStart(pid)) + "-" +
           std::to_string(counter++) + std::string(suffix);
}

// True for a name of the own form whose process is not running any more (or runs with another
// start time: a later process given the same id).
bool IsLeftoverName(std::string_view name) {
    if (!name.starts_with(kOwnPrefix)) return false;
    if (!name.ends_with(kTempSuffix) && !name.ends_with(kAsideSuffix)) return false;
    const std::string rest(name.substr(kOwnPrefix.size()));
    char* end = nullptr;
    const unsigned long long pid = std::strtoull(rest.c_str(), &end, 10);
    if (end == rest.c_str() || *end != '-') return false;
    const char* startText = end + 1;
    const unsigned long long start = std::strtoull(startText, &end, 10);
    if (end == startText || *end != '-') return false;
    const unsigned long long running = PlatformProcessStart(pid);
    return running != kProcessStartUnknown && running != start;
}

}  // namespace

OutputFailure CreateFileBeside(const char* targetPath, std::string* tempPath, StdioFile* stream) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string path = OwnName(targetPath, kTempSuffix);
        bool nameTaken = false;
        const PlatformFailure created = PlatformCreateNewFile(path.c_str(), stream, &nameTaken);
        if (created == PlatformFailure::kNone) {
            *tempPath = path;
            return OutputFailure::kNone;
        }
        if (!nameTaken) return OutputFailureOf(created);
    }
    return OutputFailure::kNotWritable;
}

PendingOutput::PendingOutput(PendingOutput&& other) noexcept
    : target(std::move(other.target)),
      tempPath(std::exchange(other.tempPath, std::string())),
      stream(std::move(other.stream)),
      backupTempPath(std::exchange(other.backupTempPath, std::string())),
      backUp(other.backUp) {}

PendingOutput::~PendingOutput() {
    // Closed first: Windows removes no file that is still open without sharing its removal.
    stream.reset();
    if (!tempPath.empty()) PlatformRemoveFile(tempPath.c_str());
    if (!backupTempPath.empty()) PlatformRemoveFile(backupTempPath.c_str());
}

bool NextBackupPath(const std::string& targetPath, std::string* backupPath) {
    std::vector<std::string> names;
    if (!PlatformListNamesStartingWith(targetPath.c_str(), &names)) return false;
    const std::string targetName = LastPathComponent(targetPath.c_str());
    int highest = 0;
    for (const std::string& name : names) {
        const int number = BackupNumberOf(name, targetName);
        if (number > highest) highest = number;
    }
    if (highest >= kLastBackupNumber) return false;
    *backupPath = targetPath + ".org";
    if (highest >= 1) *backupPath += std::to_string(highest + 1);
    return true;
}

OutputFailure PrepareOutput(const OutputTarget& target, PendingOutput* pending) {
    pending->target = target;
    pending->backUp = false;
    switch (PlatformProbeTarget(target.path.c_str())) {
        case PlatformTargetState::kHeld:
            return OutputFailure::kHeld;
        case PlatformTargetState::kNotWritable:
            return OutputFailure::kNotWritable;
        case PlatformTargetState::kFile:
            pending->backUp = !IsOwnFile(target);
            break;
        case PlatformTargetState::kAbsent:
            break;
    }
    // The temporary file goes beside the target, so the move is one step of one file system;
    // creating it also finds a folder that refuses new files or is missing.
    return CreateFileBeside(target.path.c_str(), &pending->tempPath, &pending->stream);
}

OutputFailure FailureOfWrite(int savedErrno, OutputFailure writerFailure) {
    const PlatformFailure failure = PlatformFailureOfErrno(savedErrno);
    return failure == PlatformFailure::kNone ? writerFailure : OutputFailureOf(failure);
}

namespace {

// Puts the written temporary file on the disk with the permissions of the file it replaces, and
// closes it; checks that its name still leads to it (not to a link put in its place).
OutputFailure FinishTemporaryFile(PendingOutput* pending) {
    FILE* stream = pending->stream.get();
    if (stream == nullptr) return OutputFailure::kNotWritable;
    const PlatformFailure flushed = PlatformFlushToDisk(stream);
    if (flushed != PlatformFailure::kNone) return OutputFailureOf(flushed);
    if (!PlatformIsSameFile(stream, pending->tempPath.c_str())) return OutputFailure::kNotWritable;
    PlatformKeepPermissions(stream, pending->target.path.c_str());
    if (std::fclose(pending->stream.release()) != 0) {
        const PlatformFailure failure = PlatformFailureOfErrno(errno);
        return failure == PlatformFailure::kNone ? OutputFailure::kNotWritable
                                                 : OutputFailureOf(failure);
    }
    return OutputFailure::kNone;
}

// Copies the file at the target, as it is now, to a new temporary file beside it, on the disk
// when this returns kNone.
OutputFailure WriteBackupCopy(PendingOutput* pending) {
    const char* targetPath = pending->target.path.c_str();
    StdioFile copy;
    const OutputFailure created = CreateFileBeside(targetPath, &pending->backupTempPath, &copy);
    if (created != OutputFailure::kNone) {
        return created == OutputFailure::kDiskFull ? OutputFailure::kDiskFull
                                                   : OutputFailure::kBackup;
    }
    const StdioFile original = OpenFile(targetPath, "rb");
    if (!original) return OutputFailure::kBackup;
    std::vector<char> chunk(kStreamChunkBytes);
    for (;;) {
        const size_t read = std::fread(chunk.data(), 1, chunk.size(), original.get());
        errno = 0;
        if (read > 0 && std::fwrite(chunk.data(), 1, read, copy.get()) != read) {
            return PlatformFailureOfErrno(errno) == PlatformFailure::kDiskFull
                       ? OutputFailure::kDiskFull
                       : OutputFailure::kBackup;
        }
        if (read < chunk.size()) break;
    }
    if (std::ferror(original.get())) return OutputFailure::kBackup;
    const PlatformFailure flushed = PlatformFlushToDisk(copy.get());
    if (flushed == PlatformFailure::kDiskFull) return OutputFailure::kDiskFull;
    if (flushed != PlatformFailure::kNone ||
        !PlatformIsSameFile(copy.get(), pending->backupTempPath.c_str())) {
        return OutputFailure::kBackup;
    }
    PlatformKeepPermissions(copy.get(), targetPath);
    if (std::fclose(copy.release()) != 0) {
        return PlatformFailureOfErrno(errno) == PlatformFailure::kDiskFull
                   ? OutputFailure::kDiskFull
                   : OutputFailure::kBackup;
    }
    return OutputFailure::kNone;
}

// Moves the complete backup copy to the next free backup name. Another program may take that
// name in between; then the next number is tried.
OutputFailure PlaceBackup(PendingOutput* pending, std::string* backupPath) {
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (!NextBackupPath(pending->target.path, backupPath)) return OutputFailure::kBackup;
        const PlatformFailure moved =
            PlatformMoveFileNew(pending->backupTempPath.c_str(), backupPath->c_str());
        if (moved == PlatformFailure::kNone) {
            pending->backupTempPath.clear();
            return OutputFailure::kNone;
        }
        if (!PlatformPathExists(backupPath->c_str())) break;
    }
    backupPath->clear();
    return OutputFailure::kBackup;
}

// What one committed output changed, so that it can be undone.
struct CommitStep {
    std::string backupPath;  // the backup it placed
    std::string asidePath;   // where the replaced file is, until the commit ends
    bool replaced = false;   // the target holds the new content
};

void UndoStep(const PendingOutput& pending, const CommitStep& step) {
    const char* targetPath = pending.target.path.c_str();
    if (step.replaced) {
        if (!step.asidePath.empty()) {
            PlatformReplaceFile(step.asidePath.c_str(), targetPath);
        } else {
            PlatformRemoveFile(targetPath);
        }
    }
    if (!step.backupPath.empty()) PlatformRemoveFile(step.backupPath.c_str());
}

OutputFailure CauseOfFailedMove(const PendingOutput& pending, PlatformFailure failure) {
    // Windows refuses to replace a file another program took since the probe with "access
    // denied", as it does a read-only one: the probe tells them apart.
    if (PlatformProbeTarget(pending.target.path.c_str()) == PlatformTargetState::kHeld) {
        return OutputFailure::kHeld;
    }
    return OutputFailureOf(failure);
}

// Backs up and replaces one target, recording each change in `step`.
OutputFailure CommitOne(PendingOutput* pending, CommitStep* step) {
    const char* targetPath = pending->target.path.c_str();
    if (pending->backUp) {
        const OutputFailure placed = PlaceBackup(pending, &step->backupPath);
        if (placed != OutputFailure::kNone) return placed;
    }
    PlatformFailure moved = PlatformFailure::kNone;
    if (PlatformPathExists(targetPath)) {
        do {
            step->asidePath = OwnName(targetPath, kAsideSuffix);
        } while (PlatformPathExists(step->asidePath.c_str()));
        moved = PlatformReplaceKeepingAside(pending->tempPath.c_str(), targetPath,
                                            step->asidePath.c_str());
        if (moved != PlatformFailure::kNone) step->asidePath.clear();
    } else {
        // A file that appeared since the probe is not replaced unseen.
        moved = PlatformMoveFileNew(pending->tempPath.c_str(), targetPath);
    }
    if (moved != PlatformFailure::kNone) return CauseOfFailedMove(*pending, moved);
    step->replaced = true;
    pending->tempPath.clear();
    return OutputFailure::kNone;
}

}  // namespace

OutputFailure CommitOutputs(std::span<PendingOutput> pending, size_t* failedIndex) {
    *failedIndex = 0;
    // Everything that needs room on the disk, or can find it full, comes before any move.
    for (size_t i = 0; i < pending.size(); ++i) {
        OutputFailure failure = FinishTemporaryFile(&pending[i]);
        if (failure == OutputFailure::kNone && pending[i].backUp) {
            // A backup series already full refuses the backup before anything is copied.
            std::string backupPath;
            failure = NextBackupPath(pending[i].target.path, &backupPath)
                          ? WriteBackupCopy(&pending[i])
                          : OutputFailure::kBackup;
        }
        if (failure != OutputFailure::kNone) {
            *failedIndex = i;
            return failure;
        }
    }
    std::vector<CommitStep> steps(pending.size());
    for (size_t i = 0; i < pending.size(); ++i) {
        const OutputFailure failure = CommitOne(&pending[i], &steps[i]);
        if (failure == OutputFailure::kNone) continue;
        // Undone newest first, so every target gets back the file it had.
        for (size_t j = i + 1; j-- > 0;) UndoStep(pending[j], steps[j]);
        *failedIndex = i;
        return failure;
    }
    // A picture's outputs are all beside it, in one folder.
    if (!pending.empty()) PlatformFlushFolder(pending.front().target.path.c_str());
    for (const CommitStep& step : steps) {
        if (!step.asidePath.empty()) PlatformRemoveFile(step.asidePath.c_str());
    }
    return OutputFailure::kNone;
}

OutputFailure CommitOutput(PendingOutput* pending) {
    size_t failedIndex = 0;
    return CommitOutputs(std::span<PendingOutput>(pending, 1), &failedIndex);
}

void RemoveLeftoverFiles(const char* pathPrefix) {
    const std::string folder(pathPrefix, FolderPartLength(pathPrefix));
    std::vector<std::string> names;
    if (!PlatformListNamesStartingWith((folder + std::string(kOwnPrefix)).c_str(), &names)) return;
    for (const std::string& name : names) {
        if (IsLeftoverName(name)) PlatformRemoveFile((folder + name).c_str());
    }
}
