// The one table of picture formats: a row per format with its code, its name, the tokens that
// name it in a file name, the extension of a converted copy, its reader and its writer. The name
// rules, the converted copy, the command-line program's choices and texts all come from here,
// so a new format is one row plus its module. A format with a reader and no writer is one the
// host application cannot read: its pictures always get a converted copy.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "image/dds_file.h"
#include "image/rgba_image.h"

// Whether a file's first bytes (as many as it has, up to kSignatureBytes) are this format's.
using ContentsTest = bool (*)(const uint8_t* head, size_t size);
// A writer of a texture that holds its own mip levels, made as `options` say (DdsOptions).
using MipChainWriter = int (*)(int width, int height, const uint8_t* pixels,
                               const DdsOptions& options, FILE* stream);
constexpr size_t kSignatureBytes = 16;

struct PictureFormat {
    int code;                    // OutputImageFormat, or a code above them for read-only formats
    const char* name;            // for texts: "TGA"
    const char* nameTokens[5];   // lower case, after a dot in a file name; null-terminated
    const char* extension;       // of a converted copy: lower case, without the dot
    PictureReader reader;        // null when the format is never read
    PictureStreamWriter writer;  // null when no converted copy is written in it
    ContentsTest signature;      // null when the format has no signature (TGA)
    // Where a file holds its rows as the bytes a TGA or BMP file stores, and the writer of a copy
    // from such rows; null for the formats whose files never hold them or that write no copy.
    BgraRowsFinder storedRows;
    BgraRowsWriter writerFromRows;
    // For a format that stores its own mip levels: the writer the copy takes instead of
    // `writer`, and its sides, which must be powers of two. Null for the others.
    MipChainWriter mipChainWriter = nullptr;
};

// Every format: the option panel's order (TGA, BMP, PNG, JPG, DDS), then the formats only read.
std::span<const PictureFormat> PictureFormats();

// The readable format that `token` (lower case) names, or null.
const PictureFormat* FormatOfNameToken(std::string_view token);

// The format with this code, or null.
const PictureFormat* FormatOfCode(int code);

// The readable format whose signature the file at `path` starts with, or null when it starts
// with none (a TGA file, a file of no supported format, a file that cannot be read).
const PictureFormat* FormatOfContents(const char* path);

// The format of a converted copy: the writable format with this code, and TGA for every other
// value.
const PictureFormat& FormatOfOutput(int outputFormat);
