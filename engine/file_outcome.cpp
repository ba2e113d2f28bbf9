#include "engine/file_outcome.h"

namespace {

// One reason: the step, the output (for the output step only) and the cause it stands for.
struct ReasonRow {
    FailureStage stage;
    OutputKind output;
    FailureCause cause;
    OutcomeReason reason;
};

constexpr OutputKind kAnyOutput = OutputKind::kCopy;  // the steps before the outputs have none

// clang-format off
constexpr ReasonRow kReasons[] = {
    {FailureStage::kPlan, kAnyOutput, FailureCause::kNotPictureName, OutcomeReason::kNotPictureName},
    {FailureStage::kPlan, kAnyOutput, FailureCause::kTextureName,    OutcomeReason::kTextureNameRefused},
    {FailureStage::kPlan, kAnyOutput, FailureCause::kTextureQuote,   OutcomeReason::kTextureNameQuote},
    {FailureStage::kPlan, kAnyOutput, FailureCause::kWrittenByDrop,  OutcomeReason::kWrittenByDrop},
    {FailureStage::kRead, kAnyOutput, FailureCause::kCannotOpen,     OutcomeReason::kPictureMissing},
    {FailureStage::kRead, kAnyOutput, FailureCause::kHeld,           OutcomeReason::kPictureHeld},
    {FailureStage::kRead, kAnyOutput, FailureCause::kBadData,        OutcomeReason::kPictureBroken},
    {FailureStage::kRead, kAnyOutput, FailureCause::kNoMemory,       OutcomeReason::kPictureNoMemory},
    {FailureStage::kRead, kAnyOutput, FailureCause::kNotSupported,   OutcomeReason::kPictureNotSupported},
    {FailureStage::kRead, kAnyOutput, FailureCause::kTooLarge,       OutcomeReason::kPictureTooLarge},
    {FailureStage::kOutput, OutputKind::kCopy, FailureCause::kHeld,           OutcomeReason::kCopyHeld},
    {FailureStage::kOutput, OutputKind::kCopy, FailureCause::kNotWritable,    OutcomeReason::kCopyNotWritable},
    {FailureStage::kOutput, OutputKind::kCopy, FailureCause::kDiskFull,       OutcomeReason::kCopyDiskFull},
    {FailureStage::kOutput, OutputKind::kCopy, FailureCause::kEncoderRefused, OutcomeReason::kCopyEncoderRefused},
    {FailureStage::kOutput, OutputKind::kCopy, FailureCause::kNoMemory,       OutcomeReason::kCopyNoMemory},
    {FailureStage::kOutput, OutputKind::kCopy, FailureCause::kBackup,         OutcomeReason::kCopyBackup},
    // The text writers have no encoder: a refusal is a write that failed.
    {FailureStage::kOutput, OutputKind::kAccessory, FailureCause::kHeld,           OutcomeReason::kAccessoryHeld},
    {FailureStage::kOutput, OutputKind::kAccessory, FailureCause::kNotWritable,    OutcomeReason::kAccessoryNotWritable},
    {FailureStage::kOutput, OutputKind::kAccessory, FailureCause::kEncoderRefused, OutcomeReason::kAccessoryNotWritable},
    {FailureStage::kOutput, OutputKind::kAccessory, FailureCause::kDiskFull,       OutcomeReason::kAccessoryDiskFull},
    {FailureStage::kOutput, OutputKind::kAccessory, FailureCause::kBackup,         OutcomeReason::kAccessoryBackup},
    {FailureStage::kOutput, OutputKind::kEffect, FailureCause::kHeld,           OutcomeReason::kEffectHeld},
    {FailureStage::kOutput, OutputKind::kEffect, FailureCause::kNotWritable,    OutcomeReason::kEffectNotWritable},
    {FailureStage::kOutput, OutputKind::kEffect, FailureCause::kEncoderRefused, OutcomeReason::kEffectNotWritable},
    {FailureStage::kOutput, OutputKind::kEffect, FailureCause::kDiskFull,       OutcomeReason::kEffectDiskFull},
    {FailureStage::kOutput, OutputKind::kEffect, FailureCause::kBackup,         OutcomeReason::kEffectBackup},
    {FailureStage::kOutput, OutputKind::kPmx, FailureCause::kHeld,           OutcomeReason::kPmxHeld},
    {FailureStage::kOutput, OutputKind::kPmx, FailureCause::kNotWritable,    OutcomeReason::kPmxNotWritable},
    {FailureStage::kOutput, OutputKind::kPmx, FailureCause::kEncoderRefused, OutcomeReason::kPmxNotWritable},
    {FailureStage::kOutput, OutputKind::kPmx, FailureCause::kDiskFull,       OutcomeReason::kPmxDiskFull},
    {FailureStage::kOutput, OutputKind::kPmx, FailureCause::kBackup,         OutcomeReason::kPmxBackup},
};
// clang-format on

}  // namespace

OutcomeReason ReasonOf(const ConversionReport& report) {
    if (report.stage == FailureStage::kNone) return OutcomeReason::kConverted;
    const OutputKind output = report.stage == FailureStage::kOutput ? report.output : kAnyOutput;
    for (const ReasonRow& row : kReasons) {
        if (row.stage == report.stage && row.output == output && row.cause == report.cause) {
            return row.reason;
        }
    }
    return OutcomeReason::kUnknown;
}

OutcomeReason ReasonOf(const FileOutcome& outcome) {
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
            return OutcomeKind::kSkipped;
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
        if (!outcome.emptyFolder) CountOutcome(ReasonOf(outcome), &counts);
    }
    return counts;
}
