// What became of one path of a drop, in the engine's words: one reason per outcome, which both
// front ends print with the reason's text from their string table (strings/outcome_text.h).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "engine/conversion_report.h"

// Every outcome of a path. The values are fixed: each reason's text is string-table entry
// kReasonTextBase + its value, in both languages.
enum class OutcomeReason : int {
    kConverted = 0,
    // Skipped: not read, nothing written.
    kNotPictureName = 1,      // the name marks no picture format
    kTextureNameRefused = 2,  // the texture name has no form in the system code page
    kWrittenByDrop = 3,       // another picture of the drop writes its copy over this one
    // Failed while reading: nothing written.
    kPictureMissing = 4,  // missing or cannot be opened
    kPictureHeld = 5,     // held open by another program
    kPictureBroken = 6,   // not of its format, or broken
    kPictureNoMemory = 7,
    kPictureNotSupported = 8,  // a variant of the format that is not supported
    kPictureTooLarge = 9,      // larger than the program takes
    // Failed at an output: nothing of the picture written.
    kCopyHeld = 10,
    kCopyNotWritable = 11,
    kCopyDiskFull = 12,
    kCopyEncoderRefused = 13,
    kCopyNoMemory = 14,
    kCopyBackup = 15,
    kAccessoryHeld = 16,
    kAccessoryNotWritable = 17,
    kAccessoryDiskFull = 18,
    kAccessoryBackup = 19,
    kEffectHeld = 20,
    kEffectNotWritable = 21,
    kEffectDiskFull = 22,
    kEffectBackup = 23,
    kUnknown = 24,
    kTextureNameQuote = 25,  // skipped: the texture name holds a double quote
    kEmptyFolder = 26,       // a dropped folder with no picture in it: not a path of the count
    kPmxHeld = 27,
    kPmxNotWritable = 28,
    kPmxDiskFull = 29,
    kPmxBackup = 30,
    kNotRegularFile = 31,  // skipped: a FIFO, a device or a socket, not a picture's file
    kDeviceName = 32,      // skipped: a name Windows takes for a device
    kDroppedTwice = 33,    // skipped: the same file is named earlier in the drop
    kCopyTgaTooLarge = 34,
    kPmxNameNotUtf8 = 35,   // skipped: the model's names cannot hold a name that is not UTF-8
    kOutputCollision = 36,  // skipped: an earlier picture of the drop (named in the text) writes
                            // an output of the same name
    kNoOutputs = 37,        // skipped: no output is asked for, so nothing is read or written
    kTooManyFrames = 38,    // failed: an animation to play has more frames than its effect holds
    kMotionHeld = 39,
    kMotionNotWritable = 40,
    kMotionDiskFull = 41,
    kMotionBackup = 42,
    kSheetReplacesAnimation = 43,  // skipped: an animation's sheet would replace the picture
};
constexpr int kReasonCount = 44;

// The string-table entry of reason 0; reason r's text is entry kReasonTextBase + r.
constexpr int kReasonTextBase = 400;

// What became of one path of a batch.
struct FileOutcome {
    std::string path;
    ConversionReport report;
    bool emptyFolder = false;  // a dropped folder with no picture in it; not a path of the count
};

// The reason for a conversion's report, from the one table of reasons by step, output and cause.
OutcomeReason ReasonOf(const ConversionReport& report);
// The reason for an outcome as the batch reports it.
OutcomeReason ReasonOf(const FileOutcome& outcome);

enum class OutcomeKind { kConverted, kSkipped, kFailed };

// Skipped: the path was refused before it was read (its name, or the drop writes over it).
// Failed: it was read or written, and a step failed.
OutcomeKind KindOf(OutcomeReason reason);

// The counts of a batch's outcomes; converted + skipped + failed is every path (a folder without
// pictures is no path, and is not counted).
struct OutcomeCounts {
    size_t converted = 0;
    size_t skipped = 0;
    size_t failed = 0;
};
void CountOutcome(OutcomeReason reason, OutcomeCounts* counts);
OutcomeCounts CountOutcomes(const std::vector<FileOutcome>& outcomes);
