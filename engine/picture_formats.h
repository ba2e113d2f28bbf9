// The table that plugs the picture modules into the engine: one row per format, with the
// extension of a converted copy, its reader and its writer.
#pragma once

#include "image/rgba_image.h"

struct PictureFormat {
    int code;               // PictureKind and OutputImageFormat share these codes
    const char* extension;  // without the dot, lower case
    PictureReader reader;
    PictureWriter writer;
};

// The format of a picture kind (1 BMP, 2 PNG, 3 JPG, 4 TGA), or null for any other code.
const PictureFormat* FormatOfPictureKind(int pictureKind);

// The format of a converted copy: 1 BMP, 2 PNG, 3 JPG, and TGA for 4 and every other value.
const PictureFormat& FormatOfOutput(int outputFormat);
