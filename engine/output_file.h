// The one step by which every output reaches its file: the converted copy, the accessory, the
// PMX model and the effect. Each target is probed and its new content written to a temporary file
// beside it, created for the purpose and written only through its open stream. A picture's
// outputs are then committed together: every temporary file (the backups' too) is complete and on
// the disk before the first target changes, and a failure at any target moves every one already
// replaced back. A failure anywhere leaves every target as it was and no file of this step behind.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "engine/failure_cause.h"
#include "image/file_handle.h"

// The outputs of a picture. The PMX model came last, so the others keep their values.
enum class OutputKind : int { kCopy = 0, kAccessory = 1, kEffect = 2, kPmx = 3, kMotion = 4 };

// Why an output was not written: the causes of engine/failure_cause.h that an output can have.
using OutputFailure = FailureCause;

// True for the contents of the file at `targetPath` when this program wrote them there, so the
// file is replaced without a backup.
using OwnContentsTest = bool (*)(const char* targetPath, std::string_view contents);

// A planned output: its kind, its path, and whether a file found there is backed up before it
// is replaced (always when `ownContents` is null, else only when the test says it is not ours).
struct OutputTarget {
    OutputKind kind = OutputKind::kCopy;
    std::string path;
    OwnContentsTest ownContents = nullptr;
    // The longest file `ownContents` can take as ours: a longer one is the user's, not read.
    size_t ownLongestBytes = 0;
};

// An output whose target has been probed and whose temporary file exists, open as `stream`: the
// writer writes the new content there (and neither closes it nor opens the file by its name).
// The temporary files are removed when the record goes, unless CommitOutputs moved them into
// place.
struct PendingOutput {
    OutputTarget target;
    std::string tempPath;
    StdioFile stream;
    std::string backupTempPath;  // the backup's temporary file, while CommitOutputs makes it
    bool backUp = false;         // the file at the target is kept as a numbered backup first

    PendingOutput() = default;
    PendingOutput(PendingOutput&& other) noexcept;
    PendingOutput& operator=(PendingOutput&& other) = delete;
    PendingOutput(const PendingOutput&) = delete;
    PendingOutput& operator=(const PendingOutput&) = delete;
    ~PendingOutput();
};

// Probes the target (absent, a file, held, not writable), decides its backup and creates the
// temporary file, open for writing. Nothing at the target changes.
OutputFailure PrepareOutput(const OutputTarget& target, PendingOutput* pending);

// The cause of a failed write of the temporary file: `savedErrno` (errno just after the writer
// failed) when it names one, else the writer's own word (`writerFailure`).
OutputFailure FailureOfWrite(int savedErrno, OutputFailure writerFailure);

// Commits a picture's written outputs together. First every temporary file is put on the disk
// (flushed, given the replaced file's permissions) and every backup due is written to a temporary
// file of its own the same way; then, output by output, the backup takes its numbered name, the
// target is moved aside to a hidden name and the new content takes the target's name; last the
// folder is flushed and the moved-aside files removed. When any step fails, every target already
// replaced gets its old file back, the backups made are removed, and `failedIndex` tells which
// output failed and the result why (kDiskFull for a full disk, also while writing a backup;
// kBackup when no backup name is free). Nothing of the step stays behind.
// The new content is a new file under the target's name, never the old file rewritten in place,
// so a kill leaves no target half written; other hard links of a replaced file keep its old
// content (and a file not ours has its backup besides).
OutputFailure CommitOutputs(std::span<PendingOutput> pending, size_t* failedIndex);

// CommitOutputs for one output.
OutputFailure CommitOutput(PendingOutput* pending);

// Creates a new, empty file in the folder of `targetPath` under this program's own name for a
// temporary file (".vellumar-PID-START-N.tmp": hidden, no picture extension), exclusively, and
// gives its path and the stream it is to be written through (PlatformCreateNewFile).
OutputFailure CreateFileBeside(const char* targetPath, std::string* tempPath, StdioFile* stream);

// Removes, from the folder of `pathPrefix`, the temporary and moved-aside files this program's
// instances left there when they were stopped before their end: of the own naming, made by a
// process that no longer runs (or another one that got its id). A moved-aside file is never the
// only copy of a file the user needs: it is an own file, or its backup took its numbered name
// before it was moved aside.
void RemoveLeftoverFiles(const char* pathPrefix);

// The name the next backup of `targetPath` takes: NAME.org, NAME.org2, NAME.org3, ..., the first
// number above every one that exists (as a file or anything else), so the newest backup always
// has the highest number. False when the folder cannot be listed or the series is full.
bool NextBackupPath(const std::string& targetPath, std::string* backupPath);
