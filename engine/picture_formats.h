// The one table of picture formats: a row per format with its code, its name, the tokens that
// name it in a file name, the extension of a converted copy, its reader and its writer. The name
// rules, the converted copy, the command-line program's choices and texts all come from here,
// so a new format is one row plus its module.
#pragma once

#include <span>
#include <string_view>

#include "image/rgba_image.h"

struct PictureFormat {
    int code;                     // OutputImageFormat
    const char* name;             // for texts: "TGA"
    const char* nameTokens[4];    // lower case, after a dot in a file name; null-terminated
    const char* extension;        // of a converted copy: lower case, without the dot
    PictureReader reader;         // null when the format is never read
    PictureWriter writer;         // null when no converted copy is written in it
};

// Every format, in the option panel's order (TGA, BMP, PNG, JPG).
std::span<const PictureFormat> PictureFormats();

// The readable format that `token` (lower case) names, or null.
const PictureFormat* FormatOfNameToken(std::string_view token);

// The format with this code, or null.
const PictureFormat* FormatOfCode(int code);

// The format of a converted copy: the writable format with this code, and TGA for every other
// value.
const PictureFormat& FormatOfOutput(int outputFormat);
