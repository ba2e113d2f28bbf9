#include "engine/output_kinds.h"

#include <cerrno>

#include "engine/accessory_writer.h"
#include "engine/convert_file.h"
#include "engine/effect_writer.h"
#include "engine/pmx_writer.h"
#include "image/rgba_image.h"

namespace {

FailureCause CopyWriterFailureOf(int result) {
    switch (result) {
        case kImageCannotOpen:
            return FailureCause::kNotWritable;
        case kImageNoMemory:
            return FailureCause::kNoMemory;
        default:
            return FailureCause::kEncoderRefused;
    }
}

// The cause of a text writer's failure: what errno says, else a write that failed.
FailureCause TextWriterFailure(bool written) {
    return written ? FailureCause::kNone : FailureOfWrite(errno, FailureCause::kNotWritable);
}

bool CopyAsked(const ConversionPlan& plan) {
    return plan.copyFormat != nullptr;
}

FailureCause WriteCopy(const ConversionPlan& plan, const DecodedPicture& picture,
                       const char* path) {
    errno = 0;
    const int result =
        picture.storedRows.path != nullptr
            ? plan.copyFormat->writerFromRows(picture.storedRows, path)
            : plan.copyFormat->writer(picture.width, picture.height, picture.pixels.get(), path);
    return result == 0 ? FailureCause::kNone : FailureOfWrite(errno, CopyWriterFailureOf(result));
}

bool AccessoryAsked(const ConversionPlan& plan) {
    return plan.options.makeAccessory == 1;
}

FailureCause WriteAccessory(const ConversionPlan& plan, const DecodedPicture& picture,
                            const char* path) {
    errno = 0;
    return TextWriterFailure(WriteAccessoryText(path, plan.accessoryTextureName, picture.width,
                                                picture.height, plan.options, picture.outline));
}

bool PmxAsked(const ConversionPlan& plan) {
    return plan.options.makePmx == 1;
}

FailureCause WritePmx(const ConversionPlan& plan, const DecodedPicture& picture, const char* path) {
    errno = 0;
    return TextWriterFailure(WritePmxModel(path, plan.baseName, plan.textureFileName, picture.width,
                                           picture.height, plan.options, picture.outline));
}

bool EffectAsked(const ConversionPlan& plan) {
    return plan.options.effectKind == kEffectNormal || plan.options.effectKind == kEffectBillboard;
}

FailureCause WriteEffect(const ConversionPlan& plan, const DecodedPicture&, const char* path) {
    errno = 0;
    return TextWriterFailure(WriteEffectFileAt(path, plan.options.effectKind,
                                               plan.options.effectLightingOff,
                                               plan.options.effectAntiAliasOff));
}

// clang-format off
constexpr OutputKindRow kOutputKinds[] = {
    {OutputKind::kCopy, nullptr, nullptr, CopyAsked, WriteCopy,
     {OutcomeReason::kCopyHeld, OutcomeReason::kCopyNotWritable, OutcomeReason::kCopyDiskFull,
      OutcomeReason::kCopyBackup, OutcomeReason::kCopyEncoderRefused, OutcomeReason::kCopyNoMemory}},
    // The text writers have no encoder: a refusal is a write that failed.
    {OutputKind::kAccessory, "x", IsOwnAccessoryText, AccessoryAsked, WriteAccessory,
     {OutcomeReason::kAccessoryHeld, OutcomeReason::kAccessoryNotWritable,
      OutcomeReason::kAccessoryDiskFull, OutcomeReason::kAccessoryBackup,
      OutcomeReason::kAccessoryNotWritable, OutcomeReason::kUnknown}},
    {OutputKind::kPmx, "pmx", IsOwnPmxContents, PmxAsked, WritePmx,
     {OutcomeReason::kPmxHeld, OutcomeReason::kPmxNotWritable, OutcomeReason::kPmxDiskFull,
      OutcomeReason::kPmxBackup, OutcomeReason::kPmxNotWritable, OutcomeReason::kUnknown}},
    {OutputKind::kEffect, "fx", IsOwnEffectText, EffectAsked, WriteEffect,
     {OutcomeReason::kEffectHeld, OutcomeReason::kEffectNotWritable,
      OutcomeReason::kEffectDiskFull, OutcomeReason::kEffectBackup,
      OutcomeReason::kEffectNotWritable, OutcomeReason::kUnknown}},
};
// clang-format on

}  // namespace

std::span<const OutputKindRow> OutputKinds() {
    return kOutputKinds;
}

const OutputKindRow& OutputKindOf(OutputKind kind) {
    for (const OutputKindRow& row : kOutputKinds) {
        if (row.kind == kind) return row;
    }
    return kOutputKinds[0];
}
