/*
 * Reduces the result of one path to a single reason, the reason to a kind, and the kinds to
 * counts. The tests run from the outside in: empty folder, refused name, success, then the
 * report's failure, whose detail or output and cause are read only for the failures that use them.
 * Whatever matches no case ends as kUnknown, which counts as failed.
 */
#include "engine/file_outcome.h"

#include "image/rgba_image.h"

namespace {

// `readerResult` is the picture reader's own code, carried in the report's detail; a code not
// listed here still gives a failure, only without a precise reason.
OutcomeReason ReadReason(int readerResult) {
    switch (readerResult) {
        case kImageCannotOpen:
            return OutcomeReason::kPictureMissing;
        case kImageBadData:
            return OutcomeReason::kPictureBroken;
        case kImageNoMemory:
            return OutcomeReason::kPictureNoMemory;
        case kImageNotSupported:
            return OutcomeReason::kPictureNotSupported;
        case kImageTooLarge:
            return OutcomeReason::kPictureTooLarge;
        default:
            return OutcomeReason::kUnknown;
    }
}

// The reasons of one output, by cause: held, not writable, disk full, backup; one row per
// OutputKind, in the order of its values.
struct OutputReasons {
    OutcomeReason held;
    OutcomeReason notWritable;
    OutcomeReason diskFull;
    OutcomeReason backup;
};
// Rows are found by position alone, so a new OutputKind needs its row at the same place, and
// within a row the order is that of the fields above.
constexpr OutputReasons kOutputReasons[] = {
    {OutcomeReason::kCopyHeld, OutcomeReason::kCopyNotWritable, OutcomeReason::kCopyDiskFull,
     OutcomeReason::kCopyBackup},
    {OutcomeReason::kAccessoryHeld, OutcomeReason::kAccessoryNotWritable,
     OutcomeReason::kAccessoryDiskFull, OutcomeReason::kAccessoryBackup},
    {OutcomeReason::kEffectHeld, OutcomeReason::kEffectNotWritable, OutcomeReason::kEffectDiskFull,
     OutcomeReason::kEffectBackup},
    {OutcomeReason::kPmxHeld, OutcomeReason::kPmxNotWritable, OutcomeReason::kPmxDiskFull,
     OutcomeReason::kPmxBackup},
};

OutcomeReason OutputReason(OutputKind output, OutputFailure cause) {
    // The index is not tested: `output` must have a row in the table.
    const OutputReasons& reasons = kOutputReasons[static_cast<int>(output)];
    switch (cause) {
        case OutputFailure::kHeld:
            return reasons.held;
        case OutputFailure::kNotWritable:
            return reasons.notWritable;
        case OutputFailure::kDiskFull:
            return reasons.diskFull;
        case OutputFailure::kBackup:
            return reasons.backup;
        // Only the picture copy has an encoder; the text writers only write.
        case OutputFailure::kEncoderRefused:
            // For a text output this cause falls back to the general reason that the file could
            // not be written.
            return output == OutputKind::kCopy ? OutcomeReason::kCopyEncoderRefused
                                               : reasons.notWritable;
        case OutputFailure::kNoMemory:
            // The accessory, effect and PMX outputs have no reason for lack of memory, so theirs
            // is unknown.
            return output == OutputKind::kCopy ? OutcomeReason::kCopyNoMemory
                                               : OutcomeReason::kUnknown;
        case OutputFailure::kNone:
            break;
    }
    return OutcomeReason::kUnknown;
}

}  // namespace

OutcomeReason ReasonOf(bool accepted, int result, const ConversionReport& report) {
    // This must come before the test of `result`: a refused path may still hold the default result
    // 0, which would read as converted.
    if (!accepted) return OutcomeReason::kNotPictureName;
    // From 0 up the report is not looked at. Below 0 it decides: kFailureOutput with the output
    // kCopy and the cause kHeld gives kCopyHeld.
    if (result >= 0) return OutcomeReason::kConverted;
    switch (report.failure) {
        case kFailureNotPicture:
            return OutcomeReason::kNotPictureName;
        case kFailureTextureName:
            return OutcomeReason::kTextureNameRefused;
        case kFailureTextureQuote:
            return OutcomeReason::kTextureNameQuote;
        case kFailureWrittenByDrop:
            return OutcomeReason::kWrittenByDrop;
        case kFailureUnreadable:
            return ReadReason(report.detail);
        case kFailureHeldPicture:
            return OutcomeReason::kPictureHeld;
        case kFailureOutput:
            return OutputReason(report.output, report.cause);
        case kFailureNone:
            break;
    }
    return OutcomeReason::kUnknown;
}

OutcomeReason ReasonOf(const FileOutcome& outcome) {
    // Tested first because a folder's record left at its defaults has `accepted` false and would
    // be reported as a name that marks no picture.
    if (outcome.emptyFolder) return OutcomeReason::kEmptyFolder;
    return ReasonOf(outcome.accepted, outcome.result, outcome.report);
}

OutcomeKind KindOf(OutcomeReason reason) {
    switch (reason) {
        case OutcomeReason::kConverted:
            return OutcomeKind::kConverted;
        case OutcomeReason::kNotPictureName:
        case OutcomeReason::kTextureNameRefused:
        case OutcomeReason::kWrittenByDrop:
        case OutcomeReason::kTextureNameQuote:
        case OutcomeReason::kEmptyFolder:
            return OutcomeKind::kSkipped;
        // A new reason lands here unless it is listed above, so one that means "skipped" has to be
        // added to that list.
        default:
            return OutcomeKind::kFailed;
    }
}

// Adds to the counts it is given. kEmptyFolder would count as skipped here, so a caller that
// counts paths has to leave such folders out itself.
void CountOutcome(OutcomeReason reason, OutcomeCounts* counts) {
    switch (KindOf(reason)) {
        case OutcomeKind::kConverted:
            ++counts->converted;
            break;
        case OutcomeKind::kSkipped:
            ++counts->skipped;
            break;
        case OutcomeKind::kFailed:
            ++counts->failed;
            break;
    }
}

OutcomeCounts CountOutcomes(const std::vector<FileOutcome>& outcomes) {
    OutcomeCounts counts;
    for (const FileOutcome& outcome : outcomes) {
        // Five outcomes of which one is an empty folder give counts that add up to four.
        if (!outcome.emptyFolder) CountOutcome(ReasonOf(outcome), &counts);
    }
    return counts;
}
