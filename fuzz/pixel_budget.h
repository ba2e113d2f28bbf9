// The fuzz targets' pixel budget: a picture whose header declares more pixels than this is
// not handed to the reader. Decoding is linear in the pixels, and under the sanitizers a
// picture of hundreds of megapixels takes seconds, which the fuzzer would report as a
// time-out whenever the machine is busy; those pictures and the readers' own limits are
// covered by the unit tests instead. The budget is on the area, not on a side, so a thin
// picture still reaches every side limit the readers check.
#pragma once

#include <cstddef>
#include <cstdint>

// One megapixel (1024 x 1024, a 4 MiB block). The slowest reader in the fuzz build, TGA's
// run-length decoding, takes about 0.45 us of CPU a pixel there, so the largest picture within
// the budget takes under half a second: a twentieth of the fuzzer's time-out.
constexpr uint64_t kFuzzPixelBudget = uint64_t{1} << 20;

// The picture formats whose headers the budget reads.
enum class FuzzHeaderFormat { kTga, kBmp, kPng, kJpeg, kWebp, kGif };

// The number of pixels the file's header declares (the largest, where it declares several, as a
// JPEG with several frames may), or 0 when no size can be told from it: the reader then finds
// whatever is wrong with the header itself.
uint64_t DeclaredPixels(FuzzHeaderFormat format, const uint8_t* data, size_t size);
