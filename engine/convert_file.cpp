#include "engine/convert_file.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/accessory_writer.h"
#include "engine/conversion_host.h"
#include "engine/edge_fill.h"
#include "engine/effect_writer.h"
#include "engine/name_rules.h"
#include "engine/output_file.h"
#include "engine/picture_formats.h"
#include "engine/platform.h"
#include "engine/pmx_writer.h"
#include "image/exif_orientation.h"
#include "image/rgba_image.h"

namespace {

constexpr int kFailed = -1;

int Fail(ConversionReport* report, ConversionFailure failure, int detail, int result) {
    if (report != nullptr) {
        report->failure = failure;
        report->detail = detail;
    }
    return result;
}

int FailOutput(ConversionReport* report, OutputKind output, OutputFailure cause, int detail,
               int result) {
    if (report != nullptr) {
        report->output = output;
        report->cause = cause;
    }
    return Fail(report, kFailureOutput, detail, result);
}

OutputFailure WriterFailureOf(int result) {
    switch (result) {
        case kImageCannotOpen:
            return OutputFailure::kNotWritable;
        case kImageNoMemory:
            return OutputFailure::kNoMemory;
        default:
            return OutputFailure::kEncoderRefused;
    }
}

struct DecodedPicture {
    PixelBlock pixels;
    int width = 0;
    int height = 0;
    uint8_t corner[3] = {0, 0, 0};
    std::vector<PixelRect> outline;  // empty: the accessory is the whole rectangle
};

// Writes the new content of one output to its temporary file. Returns the writer's result (0 on
// success) and the cause of a failure.
int WriteOutput(const ConversionPlan& plan, const PendingOutput& pending, DecodedPicture* picture,
                OutputFailure* cause) {
    FILE* stream = pending.stream.get();
    errno = 0;
    switch (pending.target.kind) {
        case OutputKind::kCopy: {
            const int result = plan.copyFormat->writer(picture->width, picture->height,
                                                       picture->pixels.get(), stream);
            if (result != 0) *cause = FailureOfWrite(errno, WriterFailureOf(result));
            return result;
        }
        case OutputKind::kAccessory:
            if (WriteAccessoryStream(stream, plan.texturePath.c_str(), picture->width,
                                     picture->height, plan.options, picture->outline)) {
                return 0;
            }
            break;
        case OutputKind::kPmx:
            if (WritePmxStream(stream, plan.path.c_str(), plan.texturePath.c_str(), picture->width,
                               picture->height, plan.options, picture->outline)) {
                return 0;
            }
            break;
        case OutputKind::kEffect:
            if (WriteEffectStream(stream, plan.options.effectKind, plan.options.effectLightingOff,
                                  plan.options.effectAntiAliasOff)) {
                return 0;
            }
            break;
    }
    *cause = FailureOfWrite(errno, OutputFailure::kNotWritable);
    return kFailed;
}

size_t PixelCount(int width, int height) {
    return static_cast<size_t>(width) * static_cast<size_t>(height);
}

}  // namespace

void ApplyColorKey(uint8_t* pixels, int width, int height, const uint8_t* corner) {
    // Whole pixels compared and replaced as four-byte words, without a branch, so the loop
    // vectorizes; the words are built from bytes, so the byte order of the machine is moot.
    const uint8_t keyBytes[4] = {corner[2], corner[1], corner[0], 0};
    const uint8_t colourMaskBytes[4] = {255, 255, 255, 0};
    const uint8_t clearBytes[4] = {255, 255, 255, 0};
    uint32_t key, colourMask, clear;
    std::memcpy(&key, keyBytes, 4);
    std::memcpy(&colourMask, colourMaskBytes, 4);
    std::memcpy(&clear, clearBytes, 4);
    const size_t count = PixelCount(width, height);
    for (size_t i = 0; i < count; ++i) {
        uint32_t pixel;
        std::memcpy(&pixel, pixels + i * 4, 4);
        pixel = (pixel & colourMask) == key ? clear : pixel;
        std::memcpy(pixels + i * 4, &pixel, 4);
    }
}

void ApplyAlphaCut(uint8_t* pixels, int width, int height, int threshold) {
    const size_t count = PixelCount(width, height);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t alpha = pixels[i * 4 + 3];
        pixels[i * 4 + 3] = alpha <= threshold ? 0 : alpha;
    }
}

ConversionPlan PlanConversion(const char* path, const ConversionOptions& options,
                              const PictureFormat* contentsFormat) {
    ConversionPlan plan;
    plan.path = path;
    plan.options = options;
    std::string basePath;
    const PictureFormat* inputFormat = DeriveBasePath(path, &basePath);
    if (inputFormat == nullptr) {
        plan.refusal = kFailureNotPicture;
        return plan;
    }
    // The contents choose the reader: a picture whose bytes carry another supported format's
    // signature than its name says is read as what it is. The names still follow the name.
    plan.readFormat = contentsFormat != nullptr ? contentsFormat : inputFormat;

    // A format the host application cannot read (one without a writer) always gets a copy:
    // in the chosen format when converting, else PNG.
    const bool hostReads = plan.readFormat->writer != nullptr;
    const bool makeCopy = options.convertImage == 1 || !hostReads;
    if (makeCopy) {
        plan.copyFormat = options.convertImage == 1 ? &FormatOfOutput(options.outputFormat)
                                                    : FormatOfCode(kFormatPng);
        plan.turnUpright = plan.readFormat->code == kFormatJpg;
        // The transparency passes belong to "convert the picture"; a copy made only because
        // the host cannot read the format is the picture as it is.
        const bool passes = options.convertImage == 1;
        plan.colorKey = passes && options.colorKeyCorner == 1;
        // A JPEG copy has no alpha: nothing in it is transparent, so cutting alpha changes no
        // byte written, there is no edge to fill and no outline to follow.
        const bool copyHasAlpha = plan.copyFormat->code != kFormatJpg;
        plan.alphaCutThreshold = passes && copyHasAlpha ? options.alphaCutThreshold : 255;
        plan.edgeFill = passes && options.edgeFill == 1 && copyHasAlpha;
        plan.targets.push_back(
            OutputTarget{OutputKind::kCopy, basePath + plan.copyFormat->extension, nullptr});
    }
    plan.texturePath = makeCopy ? plan.targets.back().path : std::string(path);

    if (options.makeAccessory == 1) {
        // The accessory names its texture in the system code page; a name that has no form
        // there is refused before any file is read or written.
        // A double quote would end the quoted string that carries the name.
        std::string textureName;
        if (TextureNameHoldsQuote(plan.texturePath.c_str())) {
            plan.refusal = kFailureTextureQuote;
            return plan;
        }
        if (!AccessoryTextureName(plan.texturePath.c_str(), &textureName)) {
            plan.refusal = kFailureTextureName;
            return plan;
        }
        plan.targets.push_back(
            OutputTarget{OutputKind::kAccessory, basePath + "x", IsOwnAccessoryText});
    }
    // The model names its texture in UTF-16, so any name has a form there.
    if (options.makePmx == 1) {
        plan.targets.push_back(OutputTarget{OutputKind::kPmx, basePath + "pmx", IsOwnPmxContents});
    }
    plan.fitOutline = (options.makeAccessory == 1 || options.makePmx == 1) &&
                      options.fitOutline == 1 &&
                      (plan.copyFormat == nullptr || plan.copyFormat->code != kFormatJpg);
    if (options.effectKind == kEffectNormal || options.effectKind == kEffectBillboard) {
        plan.targets.push_back(OutputTarget{OutputKind::kEffect, basePath + "fx", IsOwnEffectText});
    }
    return plan;
}

ConversionPlan PlanConversion(const char* path, const ConversionOptions& options) {
    return PlanConversion(path, options,
                          IsConvertibleName(path) ? FormatOfContents(path) : nullptr);
}

int RunConversion(const ConversionPlan& plan, ConversionHost& host, ConversionReport* report) {
    if (report != nullptr) *report = ConversionReport();
    if (plan.refusal != kFailureNone) return Fail(report, plan.refusal, 0, kFailed);

    DecodedPicture picture;
    const int readResult = plan.readFormat->reader(plan.path.c_str(), &picture.pixels,
                                                   &picture.width, &picture.height, picture.corner);
    // Taken whatever the result, so no refusal is left over for the next picture.
    OversizedPicture oversized;
    if (TakeOversizedPicture(&oversized) && report != nullptr) report->oversized = oversized;
    if (readResult != 0) {
        // A picture another program holds open without sharing cannot be opened at all.
        if (readResult == kImageCannotOpen &&
            PlatformProbeTarget(plan.path.c_str()) == PlatformTargetState::kHeld) {
            return Fail(report, kFailureHeldPicture, readResult, kFailed);
        }
        return Fail(report, kFailureUnreadable, readResult, kFailed);
    }
    if (plan.turnUpright) {
        // A copy is stored upright, as viewers show the photograph; its accessory follows the
        // upright size, and its top-left pixel is the upright one's. Without a copy the host
        // shows the stored pixels, so nothing is turned.
        const int turned = TurnUpright(ReadExifOrientation(plan.path.c_str()), &picture.pixels,
                                       &picture.width, &picture.height);
        if (turned != 0) return Fail(report, kFailureUnreadable, turned, kFailed);
        StoreCornerColor(picture.pixels.get(), picture.corner);
    }
    if (plan.colorKey) {
        ApplyColorKey(picture.pixels.get(), picture.width, picture.height, picture.corner);
    }
    if (plan.alphaCutThreshold < 255) {
        ApplyAlphaCut(picture.pixels.get(), picture.width, picture.height, plan.alphaCutThreshold);
    }
    if (plan.edgeFill && !FillEdgeColours(picture.pixels.get(), picture.width, picture.height)) {
        return FailOutput(report, OutputKind::kCopy, OutputFailure::kNoMemory, kImageNoMemory,
                          kFailed);
    }

    if (plan.fitOutline) {
        // Traced from the pixels the texture holds: after the passes, before the copy's writer
        // may rearrange them.
        picture.outline = TraceOutline(picture.pixels.get(), picture.width, picture.height).pieces;
    }

    // Every target is probed before any is written: one that is held or cannot be written
    // stops the picture with all its outputs as they were.
    std::vector<PendingOutput> pending(plan.targets.size());
    for (size_t i = 0; i < plan.targets.size(); ++i) {
        const OutputFailure failure = PrepareOutput(plan.targets[i], &pending[i]);
        if (failure == OutputFailure::kNone) continue;
        if (failure == OutputFailure::kHeld) host.TargetInUse(plan.targets[i].path.c_str());
        return FailOutput(report, plan.targets[i].kind, failure, 0, kFailed);
    }
    for (PendingOutput& output : pending) {
        OutputFailure cause = OutputFailure::kNone;
        const int result = WriteOutput(plan, output, &picture, &cause);
        if (output.target.kind == OutputKind::kCopy) picture.pixels.reset();
        if (result != 0) return FailOutput(report, output.target.kind, cause, result, result);
    }
    size_t failed = 0;
    const OutputFailure failure = CommitOutputs(pending, &failed);
    if (failure == OutputFailure::kNone) return 0;
    if (failure == OutputFailure::kHeld) host.TargetInUse(pending[failed].target.path.c_str());
    return FailOutput(report, pending[failed].target.kind, failure, 0, kFailed);
}

int ConvertOneFile(const char* path, const ConversionOptions& options, ConversionHost& host,
                   ConversionReport* report) {
    return RunConversion(PlanConversion(path, options), host, report);
}
