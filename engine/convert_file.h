// Per-file conversion: one accepted dropped path in, up to three files out beside it (the
// converted copy, the accessory, the effect file).
#pragma once

#include <cstdint>

#include "engine/conversion_options.h"
#include "image/diagnostics.h"

class ConversionHost;

// Which step stopped a conversion, for front ends that explain a failure in words.
enum ConversionFailure : int {
    kFailureNone = 0,
    kFailureNotPicture,       // no token names a picture format
    kFailureUnreadable,       // the reader refused the file (detail: its result)
    kFailureTargetLocked,     // the converted copy's target is in use (the host was told)
    kFailureBackup,           // the file to be replaced could not be backed up; left untouched
    kFailureWrite,            // the writer failed (detail: its result)
    kFailureAccessoryLocked,  // the accessory file cannot be opened (the host was told)
    kFailureTextureName,      // the accessory's texture name has no form in the system code
                              // page, so the host application could not open the texture;
                              // refused before anything is written
    kFailureTextureQuote,     // the accessory's texture name holds a double quote, which its
                              // quoted string cannot carry; refused before anything is written
};

struct ConversionReport {
    ConversionFailure failure = kFailureNone;
    int detail = 0;              // the reader's or writer's own result, where one applies
    OversizedPicture oversized;  // the size and the limit, when the reader found it too large
};

// Converts one dropped path (UTF-8) as the options say. Returns 0 when every asked-for step ran,
// -1 when the name, the read, a lock test or the backup failed, or the writer's negative
// result. A target in use is told to `host` when it is found. Fills `report` when given.
int ConvertOneFile(const char* path, const ConversionOptions& options, ConversionHost& host,
                   ConversionReport* report = nullptr);

// The transparency passes over an RGBA block, in place. `corner` is blue, green, red.
void ApplyColorKey(uint8_t* pixels, int width, int height, const uint8_t* corner);
void ApplyAlphaCut(uint8_t* pixels, int width, int height, int threshold);
