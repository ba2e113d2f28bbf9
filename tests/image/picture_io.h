// Calling a picture module's reader or writer in a test, with its diagnostic lines captured.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>

#include "base/diagnostics.h"
#include "image/rgba_image.h"
#include "tests/support/test_support.h"

struct LoadResult {
    int result = 0;
    PixelBlock pixels;
    int width = -1;
    int height = -1;
    uint8_t corner[3] = {0, 0, 0};
    std::string output;       // the lines the reader gives for standard output
    std::string errorOutput;  // and for standard error (its library's)
    OversizedPicture oversized;

    // Needs a successful load: the length comes from width and height, and a refused picture has
    // no block to copy from.
    Bytes Block() const {
        return Bytes(pixels.get(), pixels.get() + static_cast<size_t>(width) * height * 4);
    }
};

// The lines a reader's result carries for standard output, its last line finished when
// `finishLine` (as a front end finishes it before its own line).
inline std::string StandardOutputText(const CapturedOutput& lines, bool finishLine = true) {
    std::string text;
    for (const CapturedOutput::Piece& piece : lines.pieces) {
        if (!piece.toStandardError) text += piece.text;
    }
    if (finishLine && lines.lineOpen) text += "\n";
    return text;
}

// Reads a picture; nothing may reach standard output, where a reader prints nothing.
inline LoadResult LoadPicture(PictureReader reader, const std::string& path) {
    LoadResult load;
    testing::internal::CaptureStdout();
    PictureResult read = reader(path.c_str());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "a reader prints nothing";
    load.result = read.code;
    load.pixels = std::move(read.pixels);
    if (load.result == kImageOk) {
        load.width = read.width;
        load.height = read.height;
        StoreCornerColor(load.pixels.get(), load.corner);
    }
    load.output = StandardOutputText(read.detail);
    for (const CapturedOutput::Piece& piece : read.detail.pieces) {
        if (piece.toStandardError) load.errorOutput += piece.text;
    }
    load.oversized = read.oversized;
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
