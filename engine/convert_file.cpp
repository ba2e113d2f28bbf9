#include "engine/convert_file.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

#include "engine/accessory_writer.h"
#include "engine/conversion_host.h"
#include "engine/effect_writer.h"
#include "engine/name_rules.h"
#include "engine/picture_formats.h"
#include "engine/platform.h"
#include "image/exif_orientation.h"
#include "image/file_handle.h"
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

enum class TargetState { kAbsent, kWritable, kLocked };

// A file that can be read but not opened for appending is in use by another program. Opening
// for appending neither truncates nor changes the file. A file that cannot even be read is
// absent only when the system says so: one held open without any sharing refuses reading too,
// and is in use.
TargetState TestTarget(const char* path) {
    errno = 0;
    if (!OpenFile(path, "rb")) return errno == ENOENT ? TargetState::kAbsent : TargetState::kLocked;
    return OpenFile(path, "ab") ? TargetState::kWritable : TargetState::kLocked;
}

// The backups of one target: NAME.org, then NAME.org2, NAME.org3, ... A new backup takes the
// first of these names that is free, so an older backup (the picture as it was before the first
// drop) is never replaced.
constexpr int kLastBackupNumber = 9999;

std::string BackupPathFor(const std::string& targetPath, int number) {
    std::string path = targetPath + ".org";
    if (number > 1) path += std::to_string(number);
    return path;
}

bool MakeBackup(const std::string& targetPath) {
    for (int number = 1; number <= kLastBackupNumber; ++number) {
        const std::string backupPath = BackupPathFor(targetPath, number);
        if (PlatformPathExists(backupPath.c_str())) continue;
        return PlatformCopyFileNew(targetPath.c_str(), backupPath.c_str());
    }
    return false;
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

int ConvertOneFile(const char* path, const ConversionOptions& options, ConversionHost& host,
                   ConversionReport* report) {
    if (report != nullptr) *report = ConversionReport();

    std::string basePath;
    const PictureFormat* inputFormat = DeriveBasePath(path, &basePath);
    if (inputFormat == nullptr) return Fail(report, kFailureNotPicture, 0, kFailed);

    // The contents choose the reader: a picture whose bytes carry another supported format's
    // signature than its name says is read as what it is. The names still follow the name.
    const PictureFormat* contentsFormat = FormatOfContents(path);
    const PictureFormat& readFormat = contentsFormat != nullptr ? *contentsFormat : *inputFormat;

    // A format the host application cannot read (one without a writer) always gets a copy:
    // in the chosen format when converting, else PNG.
    const bool hostReads = readFormat.writer != nullptr;
    const bool makeCopy = options.convertImage == 1 || !hostReads;
    const PictureFormat& outputFormat = options.convertImage == 1
                                            ? FormatOfOutput(options.outputFormat)
                                            : *FormatOfCode(kFormatPng);
    const std::string targetPath = makeCopy ? basePath + outputFormat.extension : path;
    const std::string accessoryPath = basePath + "x";

    // The accessory names its texture in the system code page; a name that has no form there
    // is refused before any file is read or written.
    std::string textureName;
    if (options.makeAccessory == 1 && TextureNameHoldsQuote(targetPath.c_str())) {
        return Fail(report, kFailureTextureQuote, 0, kFailed);
    }
    if (options.makeAccessory == 1 && !AccessoryTextureName(targetPath.c_str(), &textureName)) {
        return Fail(report, kFailureTextureName, 0, kFailed);
    }

    PixelBlock pixels;
    int width = 0;
    int height = 0;
    uint8_t corner[3] = {0, 0, 0};
    const int readResult = readFormat.reader(path, &pixels, &width, &height, corner);
    // Taken whatever the result, so no refusal is left over for the next picture.
    OversizedPicture oversized;
    if (TakeOversizedPicture(&oversized) && report != nullptr) report->oversized = oversized;
    if (readResult != 0) return Fail(report, kFailureUnreadable, readResult, kFailed);

    if (makeCopy && readFormat.code == kFormatJpg) {
        // A copy is stored upright, as viewers show the photograph; its accessory follows the
        // upright size, and its top-left pixel is the upright one's. Without a copy the host
        // shows the stored pixels, so nothing is turned.
        const int turned = TurnUpright(ReadExifOrientation(path), &pixels, &width, &height);
        if (turned != 0) return Fail(report, kFailureUnreadable, turned, kFailed);
        StoreCornerColor(pixels.get(), corner);
    }

    if (makeCopy) {
        switch (TestTarget(targetPath.c_str())) {
            case TargetState::kLocked:
                host.TargetInUse(targetPath.c_str());
                return Fail(report, kFailureTargetLocked, 0, kFailed);
            case TargetState::kWritable:
                // Replacing the file without its backup would lose the only copy of it.
                if (!MakeBackup(targetPath)) {
                    return Fail(report, kFailureBackup, 0, kFailed);
                }
                break;
            case TargetState::kAbsent:
                break;
        }
        // The transparency passes belong to "convert the picture"; a copy made only because
        // the host cannot read the format is the picture as it is.
        const bool passes = options.convertImage == 1;
        if (passes && options.colorKeyCorner == 1) {
            ApplyColorKey(pixels.get(), width, height, corner);
        }
        if (passes && options.alphaCutThreshold < 255) {
            ApplyAlphaCut(pixels.get(), width, height, options.alphaCutThreshold);
        }
        const int writeResult =
            outputFormat.writer(width, height, pixels.get(), targetPath.c_str());
        if (writeResult != 0) return Fail(report, kFailureWrite, writeResult, writeResult);
    }
    pixels.reset();

    if (options.makeAccessory == 1) {
        if (!OpenFile(accessoryPath.c_str(), "at")) {
            host.TargetInUse(accessoryPath.c_str());
            return Fail(report, kFailureAccessoryLocked, 0, kFailed);
        }
        WriteAccessoryFile(accessoryPath.c_str(), targetPath.c_str(), width, height, options);
    }

    if (options.effectKind >= 1) {
        WriteEffectFile(basePath.c_str(), options.effectKind, options.effectLightingOff,
                        options.effectAntiAliasOff);
    }
    return 0;
}
