#include "engine/output_file.h"

#include <cerrno>
#include <cstdio>
#include <utility>
#include <vector>

#include "engine/name_rules.h"
#include "engine/platform.h"
#include "image/file_handle.h"

namespace {

// The backup series ends here; a target with this many backups is not replaced any more.
constexpr int kLastBackupNumber = 9999;

// Own files are small (an accessory is a few kilobytes, one fitted to an outline of the most
// pieces about 150, an effect about twenty); anything larger is somebody else's and is not read
// whole.
constexpr size_t kLongestOwnFileBytes = 512 * 1024;

// Reads a file of at most kLongestOwnFileBytes; false for a larger one or a failed read.
bool ReadSmallFile(const char* path, std::string* contents) {
    const StdioFile file = OpenFile(path, "rb");
    uint64_t size = 0;
    if (!file || !RemainingBytes(file.get(), &size) || size > kLongestOwnFileBytes) return false;
    contents->resize(static_cast<size_t>(size));
    return std::fread(contents->data(), 1, contents->size(), file.get()) == contents->size();
}

bool IsOwnFile(const OutputTarget& target) {
    if (target.ownContents == nullptr) return false;
    std::string contents;
    return ReadSmallFile(target.path.c_str(), &contents) && target.ownContents(contents);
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
// (N from 2, written without leading zeros), 0 for any other name.
int BackupNumberOf(const std::string& name, const std::string& targetName) {
    const std::string stem = targetName + ".org";
    if (name.size() < stem.size()) return 0;
    for (size_t i = 0; i < stem.size(); ++i) {
        char a = name[i];
        char b = stem[i];
#ifdef _WIN32
        // Windows names are case-insensitive: NAME.ORG2 takes the same place as name.org2.
        if (a >= 'A' && a <= 'Z') a = static_cast<char>(a + 0x20);
        if (b >= 'A' && b <= 'Z') b = static_cast<char>(b + 0x20);
#endif
        if (a != b) return 0;
    }
    const std::string digits = name.substr(stem.size());
    if (digits.empty()) return 1;
    if (digits.size() > 4 || digits[0] == '0') return 0;
    int number = 0;
    for (const char digit : digits) {
        if (digit < '0' || digit > '9') return 0;
        number = number * 10 + (digit - '0');
    }
    return number >= 2 ? number : 0;
}

}  // namespace

PendingOutput::PendingOutput(PendingOutput&& other) noexcept
    : target(std::move(other.target)),
      tempPath(std::exchange(other.tempPath, std::string())),
      backUp(other.backUp) {}

PendingOutput::~PendingOutput() {
    if (!tempPath.empty()) PlatformRemoveFile(tempPath.c_str());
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
    return OutputFailureOf(PlatformCreateFileBeside(target.path.c_str(), &pending->tempPath));
}

OutputFailure FailureOfWrite(int savedErrno, OutputFailure writerFailure) {
    const PlatformFailure failure = PlatformFailureOfErrno(savedErrno);
    return failure == PlatformFailure::kNone ? writerFailure : OutputFailureOf(failure);
}

OutputFailure CommitOutput(PendingOutput* pending) {
    const char* targetPath = pending->target.path.c_str();
    std::string backupPath;
    if (pending->backUp) {
        // Replacing the file without its backup would lose the only copy of it.
        if (!NextBackupPath(pending->target.path, &backupPath) ||
            !PlatformCopyFileNew(targetPath, backupPath.c_str())) {
            return OutputFailure::kBackup;
        }
    }
    const PlatformFailure moved = PlatformReplaceFile(pending->tempPath.c_str(), targetPath);
    if (moved == PlatformFailure::kNone) {
        pending->tempPath.clear();
        return OutputFailure::kNone;
    }
    // The target stayed as it was, so its fresh backup would only be one more file.
    if (!backupPath.empty()) PlatformRemoveFile(backupPath.c_str());
    // Windows refuses to replace a file another program took since the probe with "access
    // denied", as it does a read-only one: the probe tells them apart.
    if (PlatformProbeTarget(targetPath) == PlatformTargetState::kHeld) return OutputFailure::kHeld;
    return OutputFailureOf(moved);
}
