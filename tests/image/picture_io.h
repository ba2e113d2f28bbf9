// Calling a picture module's reader or writer in a test, with its diagnostic lines captured.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "image/diagnostics.h"
#include "image/rgba_image.h"
#include "tests/support/test_support.h"

struct LoadResult {
    int result = 0;
    PixelBlock pixels;
    // Both sides start at -1, so a size the reader never stored stays visible to a check.
    int width = -1;
    int height = -1;
    uint8_t corner[3] = {0, 0, 0};
    std::string output;  // what the reader printed on standard output

    // Needs a successful load: the length comes from width and height, and a refused picture has
    // no block to copy from.
    Bytes Block() const {
        return Bytes(pixels.get(), pixels.get() + static_cast<size_t>(width) * height * 4);
    }
};

inline LoadResult LoadPicture(PictureReader reader, const std::string& path) {
    LoadResult load;
    testing::internal::CaptureStdout();
    load.result = reader(path.c_str(), &load.pixels, &load.width, &load.height, load.corner);
    // Runs while standard output is still captured, so that whatever it prints ends up in output
    // and not in the test log.
    FinishDiagnosticLine();
    load.output = testing::internal::GetCapturedStdout();
    return load;
}

inline int SavePicture(PictureWriter writer, int width, int height, uint8_t* pixels,
                       const std::string& path, std::string* output) {
    testing::internal::CaptureStdout();
    const int result = writer(width, height, pixels, path.c_str());
    FinishDiagnosticLine();
    *output = testing::internal::GetCapturedStdout();
    return result;
}
