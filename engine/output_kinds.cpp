#include "engine/output_kinds.h"

#include <cerrno>
#include <string>
#include <string_view>

#include "engine/accessory_writer.h"
#include "engine/convert_file.h"
#include "engine/edge_fill.h"
#include "engine/effect_writer.h"
#include "engine/name_rules.h"
#include "engine/picture_formats.h"
#include "engine/platform.h"
#include "engine/pmx_writer.h"
#include "image/rgba_image.h"
#include "image/tga_file.h"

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

// A copy with its own mip levels: the edge fill runs on every level as on the first.
int WriteMipChainCopy(const ConversionPlan& plan, const DecodedPicture& picture, FILE* stream) {
    DdsOptions levels;
    levels.encoding = plan.ddsEncoding;
    levels.levelFill = plan.edgeFill ? FillEdgeColours : nullptr;
    return plan.copyFormat->mipChainWriter(TextureWidth(picture), TextureHeight(picture),
                                           picture.pixels.get(), levels, stream);
}

FailureCause WriteCopy(const ConversionPlan& plan, const DecodedPicture& picture, FILE* stream) {
    const int width = TextureWidth(picture);
    const int height = TextureHeight(picture);
    if (plan.copyFormat->code == kFormatTga && (width > kTgaMaxSide || height > kTgaMaxSide)) {
        return FailureCause::kTgaSideLimit;
    }
    errno = 0;
    int result = 0;
    if (picture.storedRows.path != nullptr) {
        result = plan.copyFormat->writerFromRows(picture.storedRows, stream);
    } else if (plan.copyFormat->mipChainWriter != nullptr) {
        result = WriteMipChainCopy(plan, picture, stream);
    } else {
        result = plan.copyFormat->writer(width, height, picture.pixels.get(), stream);
    }
    if (result == 0) return FailureCause::kNone;
    // A write the stream failed is the disk's doing, never the encoder's refusal.
    const FailureCause writer =
        std::ferror(stream) ? FailureCause::kNotWritable : CopyWriterFailureOf(result);
    return FailureOfWrite(errno, writer);
}

bool AccessoryAsked(const ConversionPlan& plan) {
    return plan.options.makeAccessory == 1;
}

FailureCause WriteAccessory(const ConversionPlan& plan, const DecodedPicture& picture,
                            FILE* stream) {
    errno = 0;
    return TextWriterFailure(WriteAccessoryTextStream(stream, plan.accessoryTextureName,
                                                      picture.width, picture.height, plan.options,
                                                      picture.outline, picture.texture));
}

bool PmxAsked(const ConversionPlan& plan) {
    return plan.options.makePmx == 1;
}

FailureCause WritePmx(const ConversionPlan& plan, const DecodedPicture& picture, FILE* stream) {
    errno = 0;
    return TextWriterFailure(WritePmxModelStream(stream, plan.baseName, plan.textureFileName,
                                                 picture.width, picture.height, plan.options,
                                                 picture.outline, picture.texture));
}

bool EffectAsked(const ConversionPlan& plan) {
    return plan.options.effectKind == kEffectNormal || plan.options.effectKind == kEffectBillboard;
}

FailureCause WriteEffect(const ConversionPlan& plan, const DecodedPicture&, FILE* stream) {
    errno = 0;
    return TextWriterFailure(WriteEffectStream(stream, plan.options.effectKind,
                                               plan.options.effectLightingOff,
                                               plan.options.effectAntiAliasOff));
}

// The own-file tests. A file is this program's own when its writer wrote it for a picture whose
// outputs are the target: read back, it writes again to its own bytes, and the names it holds
// are the target's picture's (its texture the copy or the picture itself, the model named by the
// picture's base name), not ones the user gave it.
bool IsTargetsPicture(const std::string& pictureName, const char* targetPath) {
    const std::string_view target = LastPathComponent(targetPath);
    const size_t dot = target.rfind('.');
    if (dot == std::string_view::npos) return false;
    const std::string targetBase(target.substr(0, dot + 1));
    const PictureNames names = NamesOfPicture(pictureName.c_str());
    if (names.format != nullptr) return PlatformNamesEqual(names.basePath, targetBase);
    // A copy in a format that is written but never read (DDS): the target's base name and the
    // copy's extension.
    for (const PictureFormat& format : PictureFormats()) {
        if (format.reader != nullptr || format.writer == nullptr) continue;
        if (PlatformNamesEqual(pictureName, targetBase + format.extension)) return true;
    }
    return false;
}

bool IsOwnAccessory(const char* targetPath, std::string_view contents) {
    std::string textureName;
    std::string utf8;
    return IsOwnAccessoryText(contents, &textureName) &&
           Utf8FromSystemCodePage(textureName, &utf8) && IsTargetsPicture(utf8, targetPath);
}

bool IsOwnPmx(const char* targetPath, std::string_view contents) {
    PmxNames names;
    // The base name is a picture's name without its format: any format's extension gives it back.
    return IsOwnPmxContents(contents, &names) && IsTargetsPicture(names.texture, targetPath) &&
           IsTargetsPicture(names.model + ".png", targetPath);
}

bool IsOwnEffect(const char*, std::string_view contents) {
    return IsOwnEffectText(contents);
}

// clang-format off
constexpr OutputKindRow kOutputKinds[] = {
    {OutputKind::kCopy, nullptr, nullptr, CopyAsked, WriteCopy,
     {OutcomeReason::kCopyHeld, OutcomeReason::kCopyNotWritable, OutcomeReason::kCopyDiskFull,
      OutcomeReason::kCopyBackup, OutcomeReason::kCopyEncoderRefused, OutcomeReason::kCopyNoMemory,
      OutcomeReason::kCopyTgaTooLarge}},
    // The text writers have no encoder: a refusal is a write that failed.
    {OutputKind::kAccessory, "x", IsOwnAccessory, AccessoryAsked, WriteAccessory,
     {OutcomeReason::kAccessoryHeld, OutcomeReason::kAccessoryNotWritable,
      OutcomeReason::kAccessoryDiskFull, OutcomeReason::kAccessoryBackup,
      OutcomeReason::kAccessoryNotWritable, OutcomeReason::kUnknown, OutcomeReason::kUnknown}},
    {OutputKind::kPmx, "pmx", IsOwnPmx, PmxAsked, WritePmx,
     {OutcomeReason::kPmxHeld, OutcomeReason::kPmxNotWritable, OutcomeReason::kPmxDiskFull,
      OutcomeReason::kPmxBackup, OutcomeReason::kPmxNotWritable, OutcomeReason::kUnknown,
      OutcomeReason::kUnknown}},
    {OutputKind::kEffect, "fx", IsOwnEffect, EffectAsked, WriteEffect,
     {OutcomeReason::kEffectHeld, OutcomeReason::kEffectNotWritable,
      OutcomeReason::kEffectDiskFull, OutcomeReason::kEffectBackup,
      OutcomeReason::kEffectNotWritable, OutcomeReason::kUnknown, OutcomeReason::kUnknown}},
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
