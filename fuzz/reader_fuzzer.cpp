// Fuzz target for one picture reader: any bytes as a file of its format. The build compiles it
// once per reader, naming the reader, its header, whether it may report an unsupported variant
// (the TGA and BMP readers do) and the header layout the pixel budget reads.
#include <cstddef>
#include <cstdint>

#include "fuzz/pixel_budget.h"
#include "fuzz/reader_target.h"
#include VELLUMAR_FUZZ_READER_HEADER

namespace {
// Every reader may find a picture larger than it takes (TGA's header cannot pass its limit, so
// it never does).
constexpr int kAllowedResults[] = {
    kImageOk, kImageBadData, kImageNoMemory, kImageTooLarge,
    VELLUMAR_FUZZ_READER_NOT_SUPPORTED ? kImageNotSupported : kImageNoMemory};
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    QuietPictureLibraries();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (DeclaredPixels(VELLUMAR_FUZZ_HEADER_FORMAT, data, size) > kFuzzPixelBudget) return 0;
    FuzzPictureReader(VELLUMAR_FUZZ_READER, kAllowedResults,
                      sizeof kAllowedResults / sizeof kAllowedResults[0], data, size);
    return 0;
}
