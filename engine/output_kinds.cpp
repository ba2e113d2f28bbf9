#include "engine/output_kinds.h"

#include <algorithm>
#include <cerrno>
#include <string>
#include <string_view>

#include "engine/accessory_writer.h"
#include "engine/animation_effect_piece.h"
#include "engine/animation_motion.h"
#include "engine/convert_file.h"
#include "engine/edge_fill.h"
#include "engine/effect_writer.h"
#include "engine/name_rules.h"
#include "engine/picture_formats.h"
#include "engine/platform.h"
#include "engine/pmx_writer.h"
#include "engine/text_sink.h"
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

// An animation's plane is one frame's, showing the first frame's cell of the sheet.
FailureCause WriteAccessory(const ConversionPlan& plan, const DecodedPicture& picture,
                            FILE* stream) {
    errno = 0;
    const PictureAnimation& animation = picture.animation;
    if (animation.present) {
        return TextWriterFailure(WriteAccessoryTextStream(
            stream, plan.accessoryTextureName, animation.frameWidth, animation.frameHeight,
            plan.options, picture.outline, FrameCellMapping(animation.layout, 0, picture.texture)));
    }
    return TextWriterFailure(WriteAccessoryTextStream(stream, plan.accessoryTextureName,
                                                      picture.width, picture.height, plan.options,
                                                      picture.outline, picture.texture));
}

bool PmxAsked(const ConversionPlan& plan) {
    return plan.options.makePmx == 1;
}

// An animation's model carries every frame's plane with the morphs that show them.
FailureCause WritePmx(const ConversionPlan& plan, const DecodedPicture& picture, FILE* stream) {
    errno = 0;
    const PictureAnimation& animation = picture.animation;
    if (animation.present) {
        return TextWriterFailure(
            WritePmxModelStream(stream, plan.baseName, plan.textureFileName, animation.frameWidth,
                                animation.frameHeight, plan.options, picture.outline, {},
                                PmxFramesOfSheet(animation.layout, picture.texture)));
    }
    return TextWriterFailure(WritePmxModelStream(stream, plan.baseName, plan.textureFileName,
                                                 picture.width, picture.height, plan.options,
                                                 picture.outline, picture.texture));
}

bool MotionAsked(const ConversionPlan& plan) {
    return plan.animated && plan.options.makePmx == 1;
}

FailureCause WriteMotion(const ConversionPlan& plan, const DecodedPicture& picture, FILE* stream) {
    if (!picture.animation.present) return FailureCause::kEncoderRefused;
    const std::string bytes =
        AnimationMotionBytes(plan.baseName, picture.animation.table, plan.options.animateSeconds);
    if (bytes.empty()) return FailureCause::kEncoderRefused;
    errno = 0;
    return TextWriterFailure(std::fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size() &&
                             std::fflush(stream) == 0);
}

// An animation always gets its effect: the one way it plays on an accessory.
bool EffectAsked(const ConversionPlan& plan) {
    return plan.options.effectKind == kEffectNormal ||
           plan.options.effectKind == kEffectBillboard || plan.animated;
}

FailureCause WriteEffect(const ConversionPlan& plan, const DecodedPicture& picture, FILE* stream) {
    errno = 0;
    const PictureAnimation& animation = picture.animation;
    if (animation.present) {
        const std::string piece = AnimationEffectPiece(
            animation.table, animation.layout, TextureWidth(picture), TextureHeight(picture));
        if (piece.empty()) return FailureCause::kEncoderRefused;
        return TextWriterFailure(WriteCrLfTextStream(
            stream, AnimatedEffectText(plan.options.effectKind, plan.options.effectLightingOff,
                                       plan.options.effectAntiAliasOff, piece)));
    }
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
    // The model is named by the picture's base name as written. A picture of that base name, in
    // any format, has the target's base path by the name rules (letters lowered, runs of dots cut
    // as they cut them), so the name is compared through them with a format's extension added.
    return IsOwnPmxContents(contents, &names) && IsTargetsPicture(names.texture, targetPath) &&
           IsTargetsPicture(names.model + ".png", targetPath);
}

// An effect is about twenty kilobytes, an animation's with its most frames a few more.
constexpr size_t kLongestOwnEffectBytes = 512 * 1024;

bool IsOwnEffect(const char*, std::string_view contents) {
    return IsOwnEffectText(contents);
}

// Whether two Shift_JIS names are the same but for the case of their single-byte letters.
bool SameShiftJisNameAnyCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    const auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 0x20 : c; };
    for (size_t i = 0; i < a.size(); ++i) {
        const auto c = static_cast<unsigned char>(a[i]);
        if (IsShiftJisLeadByte(c)) {
            // A character of two bytes: its second byte is no letter, whatever its value.
            if (i + 1 >= a.size() || a[i] != b[i] || a[i + 1] != b[i + 1]) return false;
            ++i;
        } else if (lower(c) != lower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

// A motion names its model by the picture's base name (MotionModelName: in Shift_JIS, or its
// printable ASCII form, as every motion of earlier versions did), which the target's name gives
// too (letters' case aside: the target's are lowered), cut to the field.
bool IsOwnMotion(const char* targetPath, std::string_view contents) {
    std::string modelName;
    if (!IsOwnMotionContents(contents, &modelName)) return false;
    const std::string_view target = LastPathComponent(targetPath);
    const std::string_view base = target.substr(0, target.rfind('.'));
    for (const std::string& name : {MotionModelName(base), MotionAsciiName(base)}) {
        if (SameShiftJisNameAnyCase(ShiftJisPrefix(name, kVmdModelNameBytes), modelName)) {
            return true;
        }
    }
    return false;
}

// clang-format off
constexpr OutputKindRow kOutputKinds[] = {
    {OutputKind::kCopy, nullptr, nullptr, 0, CopyAsked, WriteCopy,
     {OutcomeReason::kCopyHeld, OutcomeReason::kCopyNotWritable, OutcomeReason::kCopyDiskFull,
      OutcomeReason::kCopyBackup, OutcomeReason::kCopyEncoderRefused, OutcomeReason::kCopyNoMemory,
      OutcomeReason::kCopyTgaTooLarge}},
    // The text writers have no encoder: a refusal is a write that failed.
    {OutputKind::kAccessory, "x", IsOwnAccessory, kLongestOwnAccessoryBytes, AccessoryAsked,
     WriteAccessory,
     {OutcomeReason::kAccessoryHeld, OutcomeReason::kAccessoryNotWritable,
      OutcomeReason::kAccessoryDiskFull, OutcomeReason::kAccessoryBackup,
      OutcomeReason::kAccessoryNotWritable, OutcomeReason::kUnknown, OutcomeReason::kUnknown}},
    {OutputKind::kPmx, "pmx", IsOwnPmx, kLongestOwnPmxBytes, PmxAsked, WritePmx,
     {OutcomeReason::kPmxHeld, OutcomeReason::kPmxNotWritable, OutcomeReason::kPmxDiskFull,
      OutcomeReason::kPmxBackup, OutcomeReason::kPmxNotWritable, OutcomeReason::kUnknown,
      OutcomeReason::kUnknown}},
    {OutputKind::kEffect, "fx", IsOwnEffect, kLongestOwnEffectBytes, EffectAsked, WriteEffect,
     {OutcomeReason::kEffectHeld, OutcomeReason::kEffectNotWritable,
      OutcomeReason::kEffectDiskFull, OutcomeReason::kEffectBackup,
      OutcomeReason::kEffectNotWritable, OutcomeReason::kUnknown, OutcomeReason::kUnknown}},
    {OutputKind::kMotion, "vmd", IsOwnMotion, kLongestOwnMotionBytes, MotionAsked, WriteMotion,
     {OutcomeReason::kMotionHeld, OutcomeReason::kMotionNotWritable,
      OutcomeReason::kMotionDiskFull, OutcomeReason::kMotionBackup,
      OutcomeReason::kMotionNotWritable, OutcomeReason::kUnknown, OutcomeReason::kUnknown}},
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
