// Fuzz target for LoadJpeg: any bytes as a JPEG file.
#include <cstddef>
#include <cstdint>

#include "fuzz/reader_target.h"
#include "image/jpeg_file.h"

namespace {
// Unlike the BMP target's list, this one leaves out kImageNotSupported.
constexpr int kAllowedResults[] = {kImageOk, kImageBadData, kImageNoMemory};
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    QuietPictureLibraries();
    return 0;
}

// libFuzzer calls this for each input within one process, so nothing should carry over between
// calls.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzPictureReader(LoadJpeg, kAllowedResults, sizeof kAllowedResults / sizeof kAllowedResults[0],
                      data, size);
    return 0;
}
