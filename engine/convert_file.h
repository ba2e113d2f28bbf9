// Per-file conversion: one accepted dropped path in, up to four files out beside it (the
// converted copy, the accessory, the PMX model, the effect file). A conversion is planned first,
// from the path and the options alone, then run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/conversion_options.h"
#include "engine/output_file.h"
#include "engine/picture_formats.h"
#include "image/diagnostics.h"

class ConversionHost;

// Which step stopped a conversion, for front ends that explain it in words (see
// engine/file_outcome.h for the reason each becomes).
enum ConversionFailure : int {
    kFailureNone = 0,
    kFailureNotPicture,     // no token names a picture format
    kFailureUnreadable,     // the reader refused the file (detail: its result)
    kFailureTextureName,    // the accessory's texture name has no form in the system code page,
                            // so the host application could not open the texture; refused
                            // before anything is read or written
    kFailureWrittenByDrop,  // another picture of the same drop writes its copy over this one,
                            // so it is not read (it would be read half-way through the drop)
    kFailureOutput,         // an output was not written: `output` and `cause` say which and why;
                            // no output of the picture was changed unless `cause` is one of a
                            // later output's move
    kFailureHeldPicture,    // the picture cannot be opened because another program holds it
    kFailureTextureQuote,   // the accessory's texture name holds a double quote, which its
                            // quoted string cannot carry; refused before anything is read or
                            // written
};

struct ConversionReport {
    ConversionFailure failure = kFailureNone;
    int detail = 0;              // the reader's or writer's own result, where one applies
    OversizedPicture oversized;  // the size and the limit, when the reader found it too large
    OutputKind output = OutputKind::kCopy;
    OutputFailure cause = OutputFailure::kNone;
};

// Everything a conversion will do, worked out from the path and the options before anything is
// read or written.
struct ConversionPlan {
    std::string path;                          // the picture, as dropped (UTF-8)
    ConversionFailure refusal = kFailureNone;  // set: nothing is read or written
    const PictureFormat* readFormat = nullptr;
    bool turnUpright = false;  // a JPEG copied is stored upright, as viewers show it
    const PictureFormat* copyFormat = nullptr;  // null: no converted copy
    bool colorKey = false;
    int alphaCutThreshold = 255;  // below 255: alpha at most this becomes 0
    bool edgeFill = false;        // after the passes: see FillEdgeColours (not for JPEG)
    bool fitOutline = false;      // the accessory and the model follow the visible pixels' outline
                                  // (not on JPEG)
    std::string texturePath;      // the file the accessory and the model show: the copy, or the
                                  // picture
    std::vector<OutputTarget> targets;  // copy, accessory, model, effect, those asked for, in
                                        // order
    ConversionOptions options;
};

// The plan for one dropped path. `contentsFormat` is the format the picture's first bytes show
// (FormatOfContents), which chooses the reader over the name; null when they show none.
ConversionPlan PlanConversion(const char* path, const ConversionOptions& options,
                              const PictureFormat* contentsFormat);

// The plan with the contents' format read from the file's first bytes.
ConversionPlan PlanConversion(const char* path, const ConversionOptions& options);

// Runs a plan. Every target is probed and written to its temporary file before the first is
// replaced, so a target held or not writable leaves every output of the picture as it was.
// Returns 0 when every asked-for step ran, else -1 (the copy writer's negative result when it
// failed). A target held by another program is told to `host` when it is found. Fills `report`
// when given.
int RunConversion(const ConversionPlan& plan, ConversionHost& host,
                  ConversionReport* report = nullptr);

// Plans and runs one dropped path (UTF-8) as the options say.
int ConvertOneFile(const char* path, const ConversionOptions& options, ConversionHost& host,
                   ConversionReport* report = nullptr);

// The transparency passes over an RGBA block, in place. `corner` is blue, green, red.
void ApplyColorKey(uint8_t* pixels, int width, int height, const uint8_t* corner);
void ApplyAlphaCut(uint8_t* pixels, int width, int height, int threshold);
