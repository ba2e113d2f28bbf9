// Shared body of the picture-reader fuzz targets: each input becomes a file, the reader reads
// it, and the reader's contract is checked on the outcome.
#pragma once

#include <cstddef>
#include <cstdint>

#include "image/rgba_image.h"

// Silences the readers' own lines on standard output and the libraries' lines on standard error
// unless VELLUMAR_FUZZ_VERBOSE is set. The fuzzer and the sanitizers keep their reports.
void QuietPictureLibraries();

// Writes the input to this process's scratch file and returns the file's path.
const char* WriteScratchFile(const uint8_t* data, size_t size);

// Traps with `what` on standard error: a contract the target checks is broken.
[[noreturn]] void ContractBroken(const char* what);

// Writes the input to this process's scratch file and runs `reader` on it. Traps when a result
// breaks the contract: a code outside `allowedResults`, a failure that hands back a block, or a
// success without a block, with a side below 1, or with a corner colour that is not pixel 0.
// Reads every byte of a returned block, so a block shorter than width * height * 4 is caught.
void FuzzPictureReader(PictureReader reader, const int* allowedResults, size_t allowedCount,
                       const uint8_t* data, size_t size);
