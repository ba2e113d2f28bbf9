/*
 * Turns the step and cause at which a conversion stopped into one outcome reason, then sorts
 * reasons into converted, skipped and failed and counts them. A report from a step before the
 * outputs is looked up in a table here, while an output's failure takes its reason from that
 * output's own row. A pair that neither source knows becomes the unknown reason, which counts as
 * failed. The functions keep no state between calls; the counts live with the caller.
 */
#include "engine/file_outcome.h"

#include "engine/output_kinds.h"

namespace {

// The reasons of the steps before the outputs, by step and cause; an output's reasons are its
// row's of the output table (engine/output_kinds.h).
struct ReasonRow {
    // Stage and cause form the key together, because a cause alone is ambiguous: kHeld while
    // reading gives kPictureHeld, but at an output it gives that output's held reason. Each pair
    // stands once in the table, so the order of the rows does not matter.
    FailureStage stage;
    FailureCause cause;
    OutcomeReason reason;
};

// clang-format off
constexpr ReasonRow kReasons[] = {
    {FailureStage::kPlan, FailureCause::kNotPictureName, OutcomeReason::kNotPictureName},
    {FailureStage::kPlan, FailureCause::kTextureName,    OutcomeReason::kTextureNameRefused},
    {FailureStage::kPlan, FailureCause::kTextureQuote,   OutcomeReason::kTextureNameQuote},
    {FailureStage::kPlan, FailureCause::kWrittenByDrop,  OutcomeReason::kWrittenByDrop},
    {FailureStage::kPlan, FailureCause::kNotRegularFile, OutcomeReason::kNotRegularFile},
    {FailureStage::kPlan, FailureCause::kDeviceName,     OutcomeReason::kDeviceName},
    {FailureStage::kPlan, FailureCause::kDroppedTwice,   OutcomeReason::kDroppedTwice},
    {FailureStage::kPlan, FailureCause::kPmxNameNotUtf8, OutcomeReason::kPmxNameNotUtf8},
    {FailureStage::kPlan, FailureCause::kCollision,      OutcomeReason::kOutputCollision},
    {FailureStage::kPlan, FailureCause::kNoOutputs,      OutcomeReason::kNoOutputs},
    {FailureStage::kPlan, FailureCause::kSheetReplacesAnimation,
     OutcomeReason::kSheetReplacesAnimation},
    {FailureStage::kRead, FailureCause::kCannotOpen,     OutcomeReason::kPictureMissing},
    {FailureStage::kRead, FailureCause::kHeld,           OutcomeReason::kPictureHeld},
    {FailureStage::kRead, FailureCause::kBadData,        OutcomeReason::kPictureBroken},
    {FailureStage::kRead, FailureCause::kNoMemory,       OutcomeReason::kPictureNoMemory},
    {FailureStage::kRead, FailureCause::kNotSupported,   OutcomeReason::kPictureNotSupported},
    {FailureStage::kRead, FailureCause::kTooLarge,       OutcomeReason::kPictureTooLarge},
    {FailureStage::kRead, FailureCause::kTooManyFrames,  OutcomeReason::kTooManyFrames},
};
// clang-format on

OutcomeReason OutputReason(OutputKind output, FailureCause cause) {
    const OutputReasons& reasons = OutputKindOf(output).reasons;
    switch (cause) {
        case FailureCause::kHeld:
            return reasons.held;
        case FailureCause::kNotWritable:
            return reasons.notWritable;
        case FailureCause::kDiskFull:
            return reasons.diskFull;
        case FailureCause::kBackup:
            return reasons.backup;
        case FailureCause::kEncoderRefused:
            return reasons.encoderRefused;
        case FailureCause::kNoMemory:
            return reasons.noMemory;
        case FailureCause::kTgaSideLimit:
            return reasons.tgaSideLimit;
        // Causes of the plan or the reader have no column in an output's row; kBadData reported at
        // an output, for example, ends here.
        default:
            return OutcomeReason::kUnknown;
    }
}

}  // namespace

OutcomeReason ReasonOf(const ConversionReport& report) {
    // The stage alone decides success, and the cause is not looked at.
    if (report.stage == FailureStage::kNone) return OutcomeReason::kConverted;
    if (report.stage == FailureStage::kOutput) return OutputReason(report.output, report.cause);
    for (const ReasonRow& row : kReasons) {
        if (row.stage == report.stage && row.cause == report.cause) return row.reason;
    }
    // A pair without a row, such as kRead with kDiskFull, comes here, so a new plan or read cause
    // needs its row above to get a text of its own.
    return OutcomeReason::kUnknown;
}

OutcomeReason ReasonOf(const FileOutcome& outcome) {
    // The flag wins over whatever the report holds.
    if (outcome.emptyFolder) return OutcomeReason::kEmptyFolder;
    return ReasonOf(outcome.report);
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
        case OutcomeReason::kNotRegularFile:
        case OutcomeReason::kDeviceName:
        case OutcomeReason::kDroppedTwice:
        case OutcomeReason::kPmxNameNotUtf8:
        case OutcomeReason::kOutputCollision:
        case OutcomeReason::kNoOutputs:
        case OutcomeReason::kSheetReplacesAnimation:
            return OutcomeKind::kSkipped;
        // Read and output failures and kUnknown all land here. A new skipped reason must be listed
        // above, or it is counted as failed.
        default:
            return OutcomeKind::kFailed;
    }
}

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
        // KindOf puts kEmptyFolder among the skipped, so without this test a folder would raise
        // that count. One converted picture, one held picture and one empty folder give converted
        // 1, skipped 0, failed 1.
        if (!outcome.emptyFolder) CountOutcome(ReasonOf(outcome), &counts);
    }
    return counts;
}
