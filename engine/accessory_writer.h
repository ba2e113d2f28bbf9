// The MMD accessory: one textured rectangle in the DirectX text file format.
#pragma once

#include "engine/conversion_options.h"

// Writes the accessory for a picture of width x height pixels whose file is `picturePath`
// (its last component becomes the texture name) to `accessoryPath`, replacing the file.
// Write errors are not reported.
void WriteAccessoryFile(const char* accessoryPath, const char* picturePath, int width, int height,
                        const ConversionOptions& options);
