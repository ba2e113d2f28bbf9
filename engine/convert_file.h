// Per-file conversion: one dropped path in, up to four files out beside it (the
// converted copy, the accessory, the PMX model, the effect file). A conversion is planned first,
// from the path and the options alone, then run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/animated_picture.h"
#include "engine/conversion_options.h"
#include "engine/conversion_report.h"
#include "engine/outline_mesh.h"
#include "engine/output_file.h"
#include "engine/picture_formats.h"
#include "engine/plane_mesh.h"
#include "image/texture_shape.h"

class ConversionHost;

// Everything a conversion will do, worked out from the path and the options before anything is
// read or written.
struct ConversionPlan {
    std::string path;                            // the picture, as dropped (UTF-8)
    FailureCause refusal = FailureCause::kNone;  // set: nothing is read or written
    std::string refusedFor;  // refusal kCollision: the earlier picture of the drop, as dropped
    const PictureFormat* readFormat = nullptr;
    bool turnUpright = false;  // a JPEG copied is stored upright, as viewers show it
    const PictureFormat* copyFormat = nullptr;  // null: no converted copy
    bool colorKey = false;
    int alphaCutThreshold = 255;  // below 255: alpha at most this becomes 0
    bool edgeFill = false;        // after the passes: see FillEdgeColours (not for JPEG)
    bool fitOutline = false;      // the accessory and the model follow the visible pixels' outline
                                  // (not on JPEG)
    bool animated = false;        // the picture plays as an animation (PlaysAsAnimation)
    int sheetLargestSide = kSpriteSheetLargestSide;  // an animation's sheet's
    // The copy's texture shape, after the passes; set (`shapesTexture`) when a side limit or
    // power-of-two sides are asked for, or the copy's format stores power-of-two sides only.
    bool shapesTexture = false;
    TextureShape shape;
    DdsEncoding ddsEncoding = DdsEncoding::kBgra32;  // a DDS copy's
    // The names, worked out once for every output.
    std::string basePath;         // every output's path is this followed by its extension
    std::string baseName;         // the picture's base name as written: the model's name
    std::string texturePath;      // the file the accessory and the model show: the copy, or the
                                  // picture
    std::string textureFileName;  // its last component, which the model names (UTF-8)
    std::string accessoryTextureName;   // the same in the system code page, which the accessory
                                        // names; set when an accessory is asked for
    std::vector<OutputTarget> targets;  // the outputs asked for, in the output table's order
    ConversionOptions options;
};

// A picture read and passed as a plan asks, which the outputs' writers take.
struct DecodedPicture {
    PixelBlock pixels;  // the picture, or once shaped, the texture (`texture`'s sides)
    int width = 0;      // the picture's sides, which the plane keeps
    int height = 0;
    TextureMapping texture;  // how the shaped texture lies on the plane; the default: unshaped
    uint8_t corner[3] = {0, 0, 0};   // blue, green, red of the top-left pixel
    std::vector<PixelRect> outline;  // empty: the plane is the whole rectangle
    // Set (its path not null) when the copy is the picture file's own rows, copied as they are
    // stored; the pixels are then not decoded.
    BottomUpBgraRows storedRows;
    PictureAnimation animation;  // present when the picture plays as an animation; its pixels
                                 // are then the sprite sheet
};

// The cause of a reader's ImageResult other than kImageOk.
FailureCause ReadFailureOf(int imageResult);

// The report of reading the plan's picture with `imageResult` and the reader's lines: a failure
// of the read stage unless the result is kImageOk; a picture that cannot be opened because
// another program holds it is held, not missing.
ConversionReport ReadReport(const ConversionPlan& plan, int imageResult, CapturedOutput lines,
                            const OversizedPicture& oversized);

// The sides of the texture the copy writes: the shaped texture's, or the picture's.
int TextureWidth(const DecodedPicture& picture);
int TextureHeight(const DecodedPicture& picture);

// The plan for one dropped path. `contentsFormat` is the format the picture's first bytes show
// (FormatOfContents), which chooses the reader over the name; null when they show none.
ConversionPlan PlanConversion(const char* path, const ConversionOptions& options,
                              const PictureFormat* contentsFormat);

// The plan with the contents' format read from the file's first bytes.
ConversionPlan PlanConversion(const char* path, const ConversionOptions& options);

// Runs a plan. Every target is probed and written to its temporary file before the first is
// replaced, so a target held or not writable leaves every output of the picture as it was. A
// target held by another program is told to `host` when it is found.
ConversionReport RunConversion(const ConversionPlan& plan, ConversionHost& host);

// Plans and runs one dropped path (UTF-8) as the options say.
ConversionReport ConvertOneFile(const char* path, const ConversionOptions& options,
                                ConversionHost& host);
