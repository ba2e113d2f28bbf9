#include "engine/picture_formats.h"

#include "image/bmp_file.h"
#include "image/jpeg_file.h"
#include "image/png_file.h"
#include "image/tga_file.h"

namespace {
constexpr PictureFormat kFormats[] = {
    {1, "bmp", LoadBmp, SaveBmp},
    {2, "png", LoadPng, SavePng},
    {3, "jpg", LoadJpeg, SaveJpeg},
    {4, "tga", LoadTga, SaveTga},
};
constexpr int kTgaIndex = 3;
}  // namespace

const PictureFormat* FormatOfPictureKind(int pictureKind) {
    for (const PictureFormat& format : kFormats) {
        if (format.code == pictureKind) return &format;
    }
    return nullptr;
}

const PictureFormat& FormatOfOutput(int outputFormat) {
    const PictureFormat* format = FormatOfPictureKind(outputFormat);
    return format != nullptr ? *format : kFormats[kTgaIndex];
}
