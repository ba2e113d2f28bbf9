// The one step by which every output reaches its file: the converted copy, the accessory, the
// PMX model and the effect. A target is probed, its new content written to a temporary file beside
// it, and only a complete file is moved over it in one step, after the file it replaces has been
// backed up where that is due. A failure anywhere leaves the target as it was and no temporary
// file.
#pragma once

#include <string>
#include <string_view>

#include "engine/failure_cause.h"

// The outputs of a picture. The PMX model came last, so the others keep their values.
enum class OutputKind : int { kCopy = 0, kAccessory = 1, kEffect = 2, kPmx = 3 };

// Why an output was not written: the causes of engine/failure_cause.h that an output can have.
using OutputFailure = FailureCause;

// True for the contents of a file this program wrote, which is replaced without a backup.
using OwnContentsTest = bool (*)(std::string_view contents);

// A planned output: its kind, its path, and whether a file found there is backed up before it
// is replaced (always when `ownContents` is null, else only when the test says it is not ours).
struct OutputTarget {
    OutputKind kind = OutputKind::kCopy;
    std::string path;
    OwnContentsTest ownContents = nullptr;
};

// An output whose target has been probed and whose temporary file exists. The temporary file is
// removed when the record goes, unless CommitOutput moved it into place.
struct PendingOutput {
    OutputTarget target;
    std::string tempPath;
    bool backUp = false;  // the file at the target is kept as a numbered backup first

    PendingOutput() = default;
    PendingOutput(PendingOutput&& other) noexcept;
    PendingOutput& operator=(PendingOutput&& other) = delete;
    PendingOutput(const PendingOutput&) = delete;
    PendingOutput& operator=(const PendingOutput&) = delete;
    ~PendingOutput();
};

// Probes the target (absent, a file, held, not writable), decides its backup and creates the
// temporary file. Nothing at the target changes.
OutputFailure PrepareOutput(const OutputTarget& target, PendingOutput* pending);

// The cause of a failed write of the temporary file: `savedErrno` (errno just after the writer
// failed) when it names one, else the writer's own word (`writerFailure`).
OutputFailure FailureOfWrite(int savedErrno, OutputFailure writerFailure);

// Backs up the file at the target when due, then moves the temporary file over the target. When
// the move fails, the backup it made is removed again.
OutputFailure CommitOutput(PendingOutput* pending);

// The name the next backup of `targetPath` takes: NAME.org, NAME.org2, NAME.org3, ..., the first
// number above every one that exists (as a file or anything else), so the newest backup always
// has the highest number. False when the folder cannot be listed or the series is full.
bool NextBackupPath(const std::string& targetPath, std::string* backupPath);
