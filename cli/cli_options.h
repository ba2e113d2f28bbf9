// The command line of the front end: options that fill a ConversionOptions record, then the
// pictures, converted like one drop.
#pragma once

#include <string>
#include <vector>

#include "engine/conversion_options.h"
#include "strings/ui_language.h"

struct CliRequest {
    ConversionOptions options;  // starts as the option panel's initial state
    std::vector<std::string> pictures;
    int jobs = 0;  // pictures converted at a time; 0: one per core
    bool showHelp = false;
    bool showVersion = false;
};

// Fills `request` from argv. Returns false with a message in `error` on bad usage: an unknown
// option, a bad value, or no picture.
bool ParseCommandLine(int argc, const char* const* argv, CliRequest* request, std::string* error);

// The largest --jobs value taken.
constexpr int kMaxJobs = 256;

// The number of pictures converted at a time for `request`: its --jobs, or the number of cores.
int JobsToRun(const CliRequest& request);

// The usage text printed by --help, in `language`.
std::string UsageText(UiLanguage language);

// The usage text's list of options, one per line, with its help in `language` from the 31st
// column on (README.md's command-line block shows the English lines).
std::string UsageOptionLines(UiLanguage language);

// The words joined, the last two by `lastSeparator`, the others by `separator`.
std::string JoinWords(const std::vector<std::string>& words, const char* separator,
                      const char* lastSeparator);

// The names of the formats read, in alphabetical order: "BMP, JPG, PNG or TGA".
std::string ReadableFormatNames(const char* separator, const char* lastSeparator);
