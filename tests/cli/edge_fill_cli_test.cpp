// The edge fill end to end: the command line's PNG copy, read back by Pillow.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/edge_fill.h"
#include "engine/transparency_passes.h"
#include "image/tga_file.h"
#include "tests/image/pillow_reference.h"
#include "tests/support/test_support.h"

TEST(EdgeFillCommandLine, ThePngCopyKeepsAlphaAndCarriesTheEdgeColours) {
    TempDir dir;
    // A dark sign with an anti-aliased rim on a green background the colour key clears.
    constexpr int kWidth = 30;
    constexpr int kHeight = 20;
    Bytes pixels(kWidth * kHeight * 4);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            uint8_t* p = pixels.data() + (y * kWidth + x) * 4;
            const double coverage = std::clamp(7.5 - std::hypot(x - 14.0, y - 9.0), 0.0, 1.0);
            const bool background = coverage == 0;
            p[0] = background ? 0 : static_cast<uint8_t>(30 + 4 * x);
            p[1] = background ? 255 : 40;
            p[2] = background ? 0 : static_cast<uint8_t>(20 + 3 * y);
            p[3] = background ? 255 : static_cast<uint8_t>(std::lround(coverage * 255));
        }
    }
    Bytes expected = pixels;
    const uint8_t corner[3] = {0, 255, 0};
    ApplyColorKey(expected.data(), kWidth, kHeight, corner);
    ASSERT_TRUE(FillEdgeColours(expected.data(), kWidth, kHeight));
    Bytes scratch = pixels;
    ASSERT_EQ(SaveTga(kWidth, kHeight, scratch.data(), dir.File("sign.tga").c_str()), 0);

    const CommandResult run = RunCommand(
        "cd " + ShellQuote(dir.path().string()) + " && " + ShellQuote(VELLUMAR_CLI_PATH) +
        " --convert=png --color-key --edge-fill --no-accessory sign.tga");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const ReferencePicture copy = DecodeWithReference("png", dir.File("sign.png"));
    EXPECT_EQ(FirstDifference(kWidth, kHeight, expected.data(), copy), "");
    // No transparent white is left, and alpha is the keyed picture's.
    for (size_t i = 0; i < copy.rgba.size(); i += 4) {
        EXPECT_FALSE(copy.rgba[i] == 255 && copy.rgba[i + 1] == 255 && copy.rgba[i + 2] == 255);
        EXPECT_EQ(copy.rgba[i + 3], pixels[i + 1] == 255 && pixels[i] == 0 ? 0 : pixels[i + 3]);
    }
}
