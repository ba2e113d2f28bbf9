#include "engine/picture_formats.h"

#include "engine/conversion_options.h"
#include "image/bmp_file.h"
#include "image/jpeg_file.h"
#include "image/png_file.h"
#include "image/tga_file.h"

namespace {
// clang-format off
constexpr PictureFormat kFormats[] = {
    {kFormatTga, "TGA", {"tga"}, "tga", LoadTga,  SaveTga},
    {kFormatBmp, "BMP", {"bmp"}, "bmp", LoadBmp,  SaveBmp},
    {kFormatPng, "PNG", {"png"}, "png", LoadPng,  SavePng},
    {kFormatJpg, "JPG", {"jpg"}, "jpg", LoadJpeg, SaveJpeg},
};
// clang-format on
constexpr const PictureFormat& kDefaultOutput = kFormats[0];
static_assert(kDefaultOutput.code == kFormatTga);
}  // namespace

std::span<const PictureFormat> PictureFormats() {
    return kFormats;
}

const PictureFormat* FormatOfNameToken(std::string_view token) {
    for (const PictureFormat& format : kFormats) {
        if (format.reader == nullptr) continue;
        for (const char* name : format.nameTokens) {
            if (name != nullptr && token == name) return &format;
        }
    }
    return nullptr;
}

const PictureFormat* FormatOfCode(int code) {
    for (const PictureFormat& format : kFormats) {
        if (format.code == code) return &format;
    }
    return nullptr;
}

const PictureFormat& FormatOfOutput(int outputFormat) {
    const PictureFormat* format = FormatOfCode(outputFormat);
    return format != nullptr && format->writer != nullptr ? *format : kDefaultOutput;
}
