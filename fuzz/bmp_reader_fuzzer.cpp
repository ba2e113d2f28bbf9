// Fuzz target for LoadBmp: any bytes as a BMP file.
#include <cstddef>
#include <cstdint>

#include "fuzz/reader_target.h"
#include "image/bmp_file.h"

namespace {
constexpr int kAllowedResults[] = {kImageOk, kImageBadData, kImageNoMemory, kImageNotSupported};
}

// libFuzzer calls this once, before the first input.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    QuietPictureLibraries();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The count comes from the array, 4 here, so a result added above is passed on without another
    // change.
    FuzzPictureReader(LoadBmp, kAllowedResults, sizeof kAllowedResults / sizeof kAllowedResults[0],
                      data, size);
    return 0;
}
