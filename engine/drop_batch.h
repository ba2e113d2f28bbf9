// The drop batch: every dropped path whose name marks a picture goes to the per-file
// conversion, and the successes are counted.
#pragma once

#include <vector>

#include "engine/conversion_host.h"
#include "engine/conversion_options.h"

// Runs one batch over the paths in order, tells `host` when each begins and its outcome, stops
// early when `host` asks to, and returns the number of successes.
int ConvertDroppedFiles(const std::vector<const char*>& paths, const ConversionOptions& options,
                        ConversionHost& host);
