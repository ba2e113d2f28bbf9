// Fuzz target for LoadTga: any bytes as a TGA file.
#include <cstddef>
#include <cstdint>

#include "fuzz/reader_target.h"
#include "image/tga_file.h"

namespace {
// FuzzPictureReader traps on any code absent from this list, kImageTooLarge included, so a new
// LoadTga result must be added here.
constexpr int kAllowedResults[] = {kImageOk, kImageBadData, kImageNoMemory, kImageNotSupported};
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    QuietPictureLibraries();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The array decays to a pointer, so its element count goes along.
    FuzzPictureReader(LoadTga, kAllowedResults, sizeof kAllowedResults / sizeof kAllowedResults[0],
                      data, size);
    return 0;
}
