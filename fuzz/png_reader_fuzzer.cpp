// Fuzz target for LoadPng: any bytes as a PNG file.
#include <cstddef>
#include <cstdint>

#include "fuzz/reader_target.h"
#include "image/png_file.h"

namespace {
constexpr int kAllowedResults[] = {kImageOk, kImageBadData, kImageNoMemory};
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    QuietPictureLibraries();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzPictureReader(LoadPng, kAllowedResults, sizeof kAllowedResults / sizeof kAllowedResults[0],
                      data, size);
    return 0;
}
