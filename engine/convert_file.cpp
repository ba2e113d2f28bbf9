#include "engine/convert_file.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "base/utf8_text.h"
#include "engine/accessory_writer.h"
#include "engine/conversion_host.h"
#include "engine/edge_fill.h"
#include "engine/name_rules.h"
#include "engine/output_file.h"
#include "engine/output_kinds.h"
#include "engine/picture_formats.h"
#include "engine/platform.h"
#include "engine/transparency_passes.h"
#include "image/exif_orientation.h"
#include "image/rgba_image.h"

namespace {

ConversionReport Failure(FailureStage stage, FailureCause cause) {
    ConversionReport report;
    report.stage = stage;
    report.cause = cause;
    return report;
}

ConversionReport OutputFailureReport(OutputKind output, FailureCause cause) {
    ConversionReport report = Failure(FailureStage::kOutput, cause);
    report.output = output;
    return report;
}

// Reads the picture the plan names, turned upright when the plan says so.
ConversionReport DecodePicture(const ConversionPlan& plan, DecodedPicture* picture) {
    if (plan.animated) return ReadAnimatedPicture(plan, picture);
    PictureResult read = plan.readFormat->reader(plan.path.c_str());
    ConversionReport report = ReadReport(plan, read.code, std::move(read.detail), read.oversized);
    if (!IsConverted(report)) return report;
    picture->pixels = std::move(read.pixels);
    picture->width = read.width;
    picture->height = read.height;
    if (plan.turnUpright) {
        // A copy is stored upright, as viewers show the photograph; its accessory follows the
        // upright size, and its top-left pixel is the upright one's. Without a copy the host
        // shows the stored pixels, so nothing is turned.
        const int turned = TurnUpright(ReadExifOrientation(plan.path.c_str()), &picture->pixels,
                                       &picture->width, &picture->height);
        if (turned != 0) {
            report.stage = FailureStage::kRead;
            report.cause = ReadFailureOf(turned);
            return report;
        }
    }
    StoreCornerColor(picture->pixels.get(), picture->corner);
    return report;
}

// A copy that is the picture file's own rows, when nothing needs the decoded pixels (no pass, no
// outline, nothing turned upright) and the file holds its rows as the copy's bytes: then the
// picture is not decoded, and the copy is its writer's header and those rows. The finders take
// only files their readers read whole.
bool FindStoredRows(const ConversionPlan& plan, DecodedPicture* picture) {
    const PictureFormat* copy = plan.copyFormat;
    if (copy == nullptr || copy->writerFromRows == nullptr ||
        plan.readFormat->storedRows == nullptr || plan.colorKey || plan.alphaCutThreshold < 255 ||
        plan.edgeFill || plan.fitOutline || plan.turnUpright || plan.shapesTexture ||
        !plan.readFormat->storedRows(plan.path.c_str(), &picture->storedRows)) {
        return false;
    }
    picture->width = picture->storedRows.width;
    picture->height = picture->storedRows.height;
    return true;
}

// Gives the picture the plan's texture shape: the shaped pixels and where the picture lies in
// them. A picture that already has the shape is left as it is.
ConversionReport ShapePicture(const ConversionPlan& plan, DecodedPicture* picture) {
    ShapedTexture shaped;
    const int result =
        ShapeTexture(picture->pixels.get(), picture->width, picture->height, plan.shape, &shaped);
    if (result != kImageOk) {
        // Beyond the largest power-of-two side, the copy cannot be made.
        return OutputFailureReport(OutputKind::kCopy, result == kImageNoMemory
                                                          ? FailureCause::kNoMemory
                                                          : FailureCause::kEncoderRefused);
    }
    if (!shaped.pixels) return ConversionReport();
    picture->pixels = std::move(shaped.pixels);
    picture->texture =
        TextureMapping{shaped.extent.u, shaped.extent.v, shaped.width, shaped.height};
    return ConversionReport();
}

// The transparency passes, the outline, the texture's shape and the edge fill, as the plan asks.
ConversionReport RunPasses(const ConversionPlan& plan, DecodedPicture* picture) {
    // An animation's frames went through the passes as they were read.
    if (picture->animation.present) return ConversionReport();
    uint8_t* pixels = picture->pixels.get();
    if (plan.colorKey) ApplyColorKey(pixels, picture->width, picture->height, picture->corner);
    if (plan.alphaCutThreshold < 255) {
        ApplyAlphaCut(pixels, picture->width, picture->height, plan.alphaCutThreshold);
    }
    if (plan.fitOutline) {
        // Traced from the picture's alpha after the passes, in its own pixels, before the shape
        // changes them (the fill changes no alpha).
        picture->outline = TraceOutline(pixels, picture->width, picture->height).pieces;
    }
    if (plan.shapesTexture) {
        ConversionReport shaped = ShapePicture(plan, picture);
        if (!IsConverted(shaped)) return shaped;
    }
    // The fill runs on the texture as written: a padded margin and the transparent texels a
    // resampling left take the edge colours too.
    if (plan.edgeFill &&
        !FillEdgeColours(picture->pixels.get(), TextureWidth(*picture), TextureHeight(*picture))) {
        return OutputFailureReport(OutputKind::kCopy, FailureCause::kNoMemory);
    }
    return ConversionReport();
}

// The texture the host loads for the plan's accessory or model, from the pixels written.
TextureCost HostCostOf(const ConversionPlan& plan, const DecodedPicture& picture) {
    if (plan.options.makeAccessory != 1 && plan.options.makePmx != 1) return TextureCost();
    const int width = TextureWidth(picture);
    const int height = TextureHeight(picture);
    TextureStorage storage = TextureStorage::kBgra32;
    if (plan.copyFormat != nullptr && plan.copyFormat->mipChainWriter != nullptr &&
        picture.pixels) {
        storage = DdsStorageFor(picture.pixels.get(), width, height, plan.ddsEncoding);
    }
    return HostTextureCost(width, height, storage);
}

// Probes every target, writes each to its temporary file, then moves them all into place.
// A target taken between the probe and the move is told to `host`; when the user lets it go,
// `writeAgain` asks for the whole picture again, since its pixels are gone by then.
ConversionReport WriteOutputs(const ConversionPlan& plan, ConversionHost& host,
                              DecodedPicture* picture, bool* writeAgain) {
    // Every target is probed before any is written: one that is held or cannot be written
    // stops the picture with all its outputs as they were.
    std::vector<PendingOutput> pending(plan.targets.size());
    for (size_t i = 0; i < plan.targets.size(); ++i) {
        FailureCause failure = PrepareOutput(plan.targets[i], &pending[i]);
        // A held target makes no temporary file, so the probe can simply be made again.
        while (failure == FailureCause::kHeld && host.TargetInUse(plan.targets[i].path.c_str())) {
            failure = PrepareOutput(plan.targets[i], &pending[i]);
        }
        if (failure == FailureCause::kNone) continue;
        return OutputFailureReport(plan.targets[i].kind, failure);
    }
    for (PendingOutput& output : pending) {
        const FailureCause failure =
            OutputKindOf(output.target.kind).write(plan, *picture, output.stream.get());
        if (output.target.kind == OutputKind::kCopy) picture->pixels.reset();
        if (failure != FailureCause::kNone) return OutputFailureReport(output.target.kind, failure);
    }
    // A failed commit undoes the moves already made, so every output is as it was.
    size_t failed = 0;
    const FailureCause failure = CommitOutputs(pending, &failed);
    if (failure == FailureCause::kNone) return ConversionReport();
    if (failure == FailureCause::kHeld) {
        *writeAgain = host.TargetInUse(pending[failed].target.path.c_str());
    }
    return OutputFailureReport(pending[failed].target.kind, failure);
}

// The converted copy and the passes that go with it, as the options say for the reader's format.
void PlanCopy(const ConversionOptions& options, ConversionPlan* plan) {
    // A format the host application cannot read (one without a writer) always gets a copy:
    // in the chosen format when converting, else PNG.
    // So does a picture whose texture takes another shape, and an animation, whose texture is
    // its sheet (refused below when the sheet would replace the picture itself).
    const bool hostReads = plan->readFormat->writer != nullptr && !plan->animated;
    const bool shapeAsked =
        options.powerOfTwo == 1 || options.powerOfTwo == 2 || options.largestSide > 0;
    if (options.convertImage != 1 && hostReads && !shapeAsked) return;
    plan->copyFormat = options.convertImage == 1 ? &FormatOfOutput(options.outputFormat)
                                                 : FormatOfCode(kFormatPng);
    plan->turnUpright = plan->readFormat->code == kFormatJpg;
    // The transparency passes belong to "convert the picture"; a copy made only because the
    // host cannot read the format is the picture as it is.
    const bool passes = options.convertImage == 1;
    plan->colorKey = passes && options.colorKeyCorner == 1;
    // A JPEG copy has no alpha: nothing in it is transparent, so cutting alpha changes no byte
    // written, there is no edge to fill and no outline to follow.
    const bool copyHasAlpha = plan->copyFormat->code != kFormatJpg;
    plan->alphaCutThreshold = passes && copyHasAlpha ? options.alphaCutThreshold : 255;
    plan->edgeFill = passes && options.edgeFill == 1 && copyHasAlpha;

    // A format that stores power-of-two sides only (DDS) pads the picture unless it is scaled.
    const bool powerOfTwoSides = plan->copyFormat->mipChainWriter != nullptr;
    plan->shape.largestSide = options.largestSide > 0 ? options.largestSide : 0;
    if (options.powerOfTwo == 2) {
        plan->shape.powerOfTwo = PowerOfTwoMode::kScale;
    } else if (options.powerOfTwo == 1 || powerOfTwoSides) {
        plan->shape.powerOfTwo = PowerOfTwoMode::kPad;
    }
    plan->shapesTexture =
        plan->shape.powerOfTwo != PowerOfTwoMode::kKeep || plan->shape.largestSide > 0;
    plan->ddsEncoding = options.ddsCompress == 1 ? DdsEncoding::kCompressed : DdsEncoding::kBgra32;
}

// The texture's names: the file's, and the accessory's form of it in the system code page, which
// a name without a form there, or with a double quote (which would end the quoted string that
// carries it), cannot have: then the picture is refused before any file is read or written.
void PlanTextureNames(ConversionPlan* plan) {
    plan->textureFileName = LastPathComponent(plan->texturePath.c_str());
    // The model holds its names in UTF-16: a name that is not UTF-8 (possible on POSIX) has no
    // form there, and a model naming a changed one would show no texture.
    if (plan->options.makePmx == 1 && (Utf16Length(plan->textureFileName) == SIZE_MAX ||
                                       Utf16Length(plan->baseName) == SIZE_MAX)) {
        plan->refusal = FailureCause::kPmxNameNotUtf8;
        return;
    }
    if (plan->options.makeAccessory != 1) return;
    if (TextureNameHoldsQuote(plan->texturePath.c_str())) {
        plan->refusal = FailureCause::kTextureQuote;
    } else if (!AccessoryTextureName(plan->texturePath.c_str(), &plan->accessoryTextureName)) {
        plan->refusal = FailureCause::kTextureName;
    }
}

ConversionPlan PlanNamedConversion(const char* path, PictureNames names,
                                   const ConversionOptions& options,
                                   const PictureFormat* contentsFormat) {
    ConversionPlan plan;
    plan.path = path;
    plan.options = options;
    if (names.format == nullptr) {
        plan.refusal = FailureCause::kNotPictureName;
        return plan;
    }
    // The contents choose the reader: a picture whose bytes carry another supported format's
    // signature than its name says is read as what it is. The names still follow the name.
    plan.readFormat = contentsFormat != nullptr ? contentsFormat : names.format;
    plan.animated = PlaysAsAnimation(path, plan.readFormat->code, options.animate);
    // An animation's sheet keeps within the largest side asked for, else within what most cards
    // load.
    if (options.largestSide > 0) plan.sheetLargestSide = options.largestSide;
    plan.basePath = std::move(names.basePath);
    plan.baseName = std::move(names.baseName);
    PlanCopy(options, &plan);
    plan.texturePath =
        plan.copyFormat != nullptr ? plan.basePath + plan.copyFormat->extension : plan.path;
    // An animated PNG whose sheet is a PNG copy would be replaced by it.
    if (plan.animated && PlatformNamesEqual(plan.texturePath, plan.path)) {
        plan.refusal = FailureCause::kSheetReplacesAnimation;
        return plan;
    }
    PlanTextureNames(&plan);
    if (plan.refusal != FailureCause::kNone) return plan;
    for (const OutputKindRow& output : OutputKinds()) {
        if (!output.asked(plan)) continue;
        const char* extension =
            output.extension != nullptr ? output.extension : plan.copyFormat->extension;
        plan.targets.push_back(OutputTarget{output.kind, plan.basePath + extension,
                                            output.ownContents, output.ownLongestBytes});
    }
    plan.fitOutline = (options.makeAccessory == 1 || options.makePmx == 1) &&
                      options.fitOutline == 1 &&
                      (plan.copyFormat == nullptr || plan.copyFormat->code != kFormatJpg);
    return plan;
}

}  // namespace

FailureCause ReadFailureOf(int result) {
    switch (result) {
        case kImageCannotOpen:
            return FailureCause::kCannotOpen;
        case kImageBadData:
            return FailureCause::kBadData;
        case kImageNoMemory:
            return FailureCause::kNoMemory;
        case kImageNotSupported:
            return FailureCause::kNotSupported;
        case kImageTooLarge:
            return FailureCause::kTooLarge;
        default:
            return FailureCause::kUnknown;
    }
}

ConversionReport ReadReport(const ConversionPlan& plan, int imageResult, CapturedOutput lines,
                            const OversizedPicture& oversized) {
    ConversionReport report;
    report.detail.lines = std::move(lines);
    report.detail.oversized = oversized;
    if (imageResult == kImageOk) return report;
    report.stage = FailureStage::kRead;
    report.cause = ReadFailureOf(imageResult);
    // A picture another program holds open without sharing cannot be opened at all.
    if (imageResult == kImageCannotOpen &&
        PlatformProbeTarget(plan.path.c_str()) == PlatformTargetState::kHeld) {
        report.cause = FailureCause::kHeld;
    }
    return report;
}

int TextureWidth(const DecodedPicture& picture) {
    return picture.texture.width > 0 ? picture.texture.width : picture.width;
}

int TextureHeight(const DecodedPicture& picture) {
    return picture.texture.height > 0 ? picture.texture.height : picture.height;
}

ConversionPlan PlanConversion(const char* path, const ConversionOptions& options,
                              const PictureFormat* contentsFormat) {
    return PlanNamedConversion(path, NamesOfPicture(path), options, contentsFormat);
}

ConversionPlan PlanConversion(const char* path, const ConversionOptions& options) {
    PictureNames names = NamesOfPicture(path);
    const PictureFormat* contents = names.format != nullptr ? FormatOfContents(path) : nullptr;
    return PlanNamedConversion(path, std::move(names), options, contents);
}

namespace {

// Whether the host will show the picture as stored where a viewer turns it: a JPEG photograph
// with an EXIF orientation other than upright, shown by the accessory or the model itself.
bool ShownAsStored(const ConversionPlan& plan) {
    const bool shown = plan.options.makeAccessory == 1 || plan.options.makePmx == 1;
    return shown && plan.copyFormat == nullptr && plan.readFormat->code == kFormatJpg &&
           ReadExifOrientation(plan.path.c_str()) != kOrientationUpright;
}

}  // namespace

ConversionReport RunConversion(const ConversionPlan& plan, ConversionHost& host) {
    if (plan.refusal != FailureCause::kNone) {
        ConversionReport refused = Failure(FailureStage::kPlan, plan.refusal);
        refused.otherPath = plan.refusedFor;
        return refused;
    }
    for (bool firstRead = true;; firstRead = false) {
        DecodedPicture picture;
        ConversionReport report =
            FindStoredRows(plan, &picture) ? ConversionReport() : DecodePicture(plan, &picture);
        if (firstRead) host.PictureRead(report.detail);
        if (!IsConverted(report)) return report;
        ConversionReport outcome = RunPasses(plan, &picture);
        const TextureCost texture = HostCostOf(plan, picture);
        bool writeAgain = false;
        if (IsConverted(outcome)) outcome = WriteOutputs(plan, host, &picture, &writeAgain);
        if (writeAgain) continue;
        outcome.detail = std::move(report.detail);
        outcome.shownAsStored = IsConverted(outcome) && ShownAsStored(plan);
        if (IsConverted(outcome)) outcome.sheetScaled = report.sheetScaled;
        if (IsConverted(outcome)) outcome.texture = texture;
        return outcome;
    }
}

ConversionReport ConvertOneFile(const char* path, const ConversionOptions& options,
                                ConversionHost& host) {
    return RunConversion(PlanConversion(path, options), host);
}
