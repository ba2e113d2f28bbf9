// The drop batch: every dropped path whose name marks a picture goes to the per-file
// conversion, and the successes are counted.
#pragma once

#include <functional>
#include <vector>

#include "engine/conversion_options.h"
#include "engine/convert_file.h"
#include "engine/platform.h"

// Told about every path of a batch: converted (result 0 or more), refused by name (`accepted`
// false), or failed (negative result, with the report).
using FileOutcomeListener = std::function<void(const char* path, bool accepted, int result,
                                               const ConversionReport& report)>;

// Runs one batch over the paths in order and returns the number of successes.
int ConvertDroppedFiles(const std::vector<const char*>& paths, const ConversionOptions& options,
                        ModuleHandle module, const FileOutcomeListener& listener = nullptr);
