// Edge colours: transparent pixels take their visible neighbours' colours, and nothing else
// changes.
#include "engine/edge_fill.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "engine/convert_file.h"
#include "image/tga_file.h"
#include "tests/support/recording_host.h"
#include "tests/support/test_support.h"

namespace {

struct Picture {
    int width = 0;
    int height = 0;
    Bytes rgba;

    uint8_t* At(int x, int y) { return rgba.data() + (static_cast<size_t>(y) * width + x) * 4; }
    const uint8_t* At(int x, int y) const {
        return rgba.data() + (static_cast<size_t>(y) * width + x) * 4;
    }
};

// A picture drawn pixel by pixel: `paint` gives the colour and the coverage (0 to 1) of the
// pixel centre; an uncovered pixel is the transparent white the passes leave.
Picture Draw(int width, int height,
             const std::function<double(double x, double y, uint8_t* rgb)>& paint) {
    Picture picture{width, height, Bytes(static_cast<size_t>(width) * height * 4)};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t rgb[3] = {255, 255, 255};
            const double coverage = std::clamp(paint(x + 0.5, y + 0.5, rgb), 0.0, 1.0);
            const auto alpha = static_cast<uint8_t>(std::lround(coverage * 255));
            uint8_t* p = picture.At(x, y);
            const bool visible = alpha > 0;
            for (int c = 0; c < 3; ++c) p[c] = visible ? rgb[c] : 255;
            p[3] = alpha;
        }
    }
    return picture;
}

// A disc with a hard-to-miss colour gradient and an anti-aliased rim, in a wide transparent
// field.
Picture Disc() {
    return Draw(48, 40, [](double x, double y, uint8_t* rgb) {
        rgb[0] = static_cast<uint8_t>(40 + x * 3);
        rgb[1] = static_cast<uint8_t>(20 + y * 2);
        rgb[2] = 90;
        return 13.5 - std::hypot(x - 22, y - 19);  // a one-pixel soft rim
    });
}

double DistanceToSegment(double x, double y, double ax, double ay, double bx, double by) {
    const double dx = bx - ax;
    const double dy = by - ay;
    const double t = std::clamp(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    return std::hypot(x - (ax + t * dx), y - (ay + t * dy));
}

// Dark anti-aliased strokes a pixel and a half wide, like small text: "VA" and a bar, mostly
// edge.
Picture Text() {
    const double strokes[][4] = {{3, 3, 8, 17},     {8, 17, 13, 3},   {16, 17, 21, 3},
                                 {21, 3, 26, 17},   {18, 11, 24, 11}, {29, 4, 29, 17},
                                 {29.5, 17, 36, 17}};
    return Draw(40, 21, [&](double x, double y, uint8_t* rgb) {
        double nearest = 1e9;
        for (const auto& s : strokes) {
            nearest = std::min(nearest, DistanceToSegment(x, y, s[0], s[1], s[2], s[3]));
        }
        rgb[0] = 25;
        rgb[1] = 20;
        rgb[2] = static_cast<uint8_t>(40 + x);
        return 1.25 - nearest;
    });
}

// A hard-edged logo: a red ring around a transparent hole and a blue square with a square hole,
// holes of one pixel and wider.
Picture Logo() {
    return Draw(50, 30, [](double x, double y, uint8_t* rgb) {
        const double r = std::hypot(x - 14, y - 15);
        if (r < 12 && r > 5) {
            rgb[0] = 200;
            rgb[1] = 30;
            rgb[2] = 40;
            return 1.0;
        }
        const bool inSquare = x > 30 && x < 48 && y > 6 && y < 24;
        const bool inHole =
            (x > 35 && x < 43 && y > 11 && y < 19) || (x > 32 && x < 33 && y > 8 && y < 9);
        if (inSquare && !inHole) {
            rgb[0] = 30;
            rgb[1] = 60;
            rgb[2] = static_cast<uint8_t>(150 + y);
            return 1.0;
        }
        return 0.0;
    });
}

// One visible pixel in a field: everything takes its colour.
Picture Dot() {
    return Draw(9, 7, [](double x, double y, uint8_t* rgb) {
        rgb[0] = 12;
        rgb[1] = 34;
        rgb[2] = 56;
        return x > 6 && x < 7 && y > 1 && y < 2 ? 0.5 : 0.0;
    });
}

// The fill as its rule reads, pixel by pixel with every bound tested: the first ring averaged by
// alpha, then a forward and a backward raster pass in which a pixel takes distance and colour
// from the first of its four visited neighbours (before it in the row, then the row before:
// diagonal before, straight, diagonal after) that is nearer by more than a step.
Picture PlainFill(Picture picture) {
    const int w = picture.width;
    const int h = picture.height;
    std::vector<int> distance(static_cast<size_t>(w) * h);
    auto at = [&](int x, int y) -> int& { return distance[static_cast<size_t>(y) * w + x]; };
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) at(x, y) = picture.At(x, y)[3] != 0 ? 0 : 1 << 20;
    }
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint32_t weight = 0;
            uint32_t sum[3] = {0, 0, 0};
            for (int ny = std::max(0, y - 1); ny <= std::min(h - 1, y + 1); ++ny) {
                for (int nx = std::max(0, x - 1); nx <= std::min(w - 1, x + 1); ++nx) {
                    const uint8_t* n = picture.At(nx, ny);
                    for (int c = 0; c < 3; ++c) sum[c] += n[3] * n[c];
                    weight += n[3];
                }
            }
            if (at(x, y) == 0 || weight == 0) continue;
            at(x, y) = 1;
            uint8_t* p = picture.At(x, y);
            for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>((sum[c] + weight / 2) / weight);
        }
    }
    for (const int step : {1, -1}) {
        for (int i = 0; i < h; ++i) {
            const int y = step > 0 ? i : h - 1 - i;
            for (int j = 0; j < w; ++j) {
                const int x = step > 0 ? j : w - 1 - j;
                if (at(x, y) <= 1) continue;
                const int neighbours[4][2] = {
                    {x - step, y}, {x - step, y - step}, {x, y - step}, {x + step, y - step}};
                int best = at(x, y);
                const uint8_t* from = nullptr;
                for (const auto& n : neighbours) {
                    if (n[0] < 0 || n[0] >= w || n[1] < 0 || n[1] >= h) continue;
                    if (at(n[0], n[1]) + 1 < best) {
                        best = at(n[0], n[1]) + 1;
                        from = picture.At(n[0], n[1]);
                    }
                }
                if (from == nullptr) continue;
                at(x, y) = best;
                std::copy(from, from + 3, picture.At(x, y));
            }
        }
    }
    return picture;
}

// Shapes that reach the picture's sides and corners, rows and columns of one pixel, pockets,
// wide empty bands above and below and speckle: every way a row starts, ends and is skipped.
Picture Awkward(int width, int height, int seed) {
    uint32_t state = static_cast<uint32_t>(seed) * 2654435761u + 1;
    auto next = [&] {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    return Draw(width, height, [&](double x, double y, uint8_t* rgb) {
        rgb[0] = static_cast<uint8_t>(next());
        rgb[1] = static_cast<uint8_t>(x * 7);
        rgb[2] = static_cast<uint8_t>(y * 5);
        const bool band = y > height * 0.3 && y < height * 0.55;
        const bool edge = x < 1 || y > height - 1 || (x > width - 2 && y < height * 0.2);
        const bool speck = next() % 97 == 0;
        const bool pocket = band && static_cast<int>(x) % 9 > 2;
        return (edge || speck || pocket) ? 0.2 + (next() % 80) / 100.0 : 0.0;
    });
}

struct Case {
    const char* name;
    Picture (*make)();
};
const Case kCases[] = {{"disc", Disc}, {"text", Text}, {"logo", Logo}, {"dot", Dot}};

// Per channel, the lowest and highest colour of the visible pixels from (left, top) to
// (right, bottom) inclusive, clipped to the picture. False when there is none.
bool VisibleRange(const Picture& picture, int left, int top, int right, int bottom, uint8_t* low,
                  uint8_t* high) {
    bool any = false;
    for (int c = 0; c < 3; ++c) {
        low[c] = 255;
        high[c] = 0;
    }
    for (int ny = std::max(0, top); ny <= std::min(picture.height - 1, bottom); ++ny) {
        for (int nx = std::max(0, left); nx <= std::min(picture.width - 1, right); ++nx) {
            const uint8_t* p = picture.At(nx, ny);
            if (p[3] == 0) continue;
            any = true;
            for (int c = 0; c < 3; ++c) {
                low[c] = std::min(low[c], p[c]);
                high[c] = std::max(high[c], p[c]);
            }
        }
    }
    return any;
}

// What the host shows four times smaller: each 4 x 4 block's colours and alphas averaged, as a
// mip level is made from straight (not premultiplied) colours. Returns the first block whose
// colour leaves the range of the visible colours that can reach it (those within three pixels of
// the block, the furthest the nearest visible pixel of any of its pixels can be), or "".
std::string PaleMipBlock(const Picture& picture) {
    for (int by = 0; by + 4 <= picture.height; by += 4) {
        for (int bx = 0; bx + 4 <= picture.width; bx += 4) {
            uint32_t sum[4] = {0, 0, 0, 0};
            for (int y = by; y < by + 4; ++y) {
                for (int x = bx; x < bx + 4; ++x) {
                    for (int c = 0; c < 4; ++c) sum[c] += picture.At(x, y)[c];
                }
            }
            if (sum[3] == 0) continue;  // nothing shows
            uint8_t low[3];
            uint8_t high[3];
            if (!VisibleRange(picture, bx - 3, by - 3, bx + 6, by + 6, low, high)) continue;
            for (int c = 0; c < 3; ++c) {
                const double mean = sum[c] / 16.0;
                if (mean > high[c] + 0.5 || mean < low[c] - 0.5) {
                    return "block (" + std::to_string(bx) + ", " + std::to_string(by) +
                           ") channel " + std::to_string(c) + " is " + std::to_string(mean) +
                           ", visible " + std::to_string(low[c]) + " to " + std::to_string(high[c]);
                }
            }
        }
    }
    return "";
}

}  // namespace

TEST(FillEdgeColours, KeepsAlphaAndVisiblePixelsAndColoursEveryTransparentOne) {
    for (const Case& row : kCases) {
        SCOPED_TRACE(row.name);
        const Picture before = row.make();
        Picture after = before;
        ASSERT_TRUE(FillEdgeColours(after.rgba.data(), after.width, after.height));
        uint8_t allLow[3];
        uint8_t allHigh[3];
        ASSERT_TRUE(
            VisibleRange(before, 0, 0, before.width - 1, before.height - 1, allLow, allHigh));
        int borderPixels = 0;
        for (int y = 0; y < before.height; ++y) {
            for (int x = 0; x < before.width; ++x) {
                const uint8_t* was = before.At(x, y);
                const uint8_t* now = after.At(x, y);
                ASSERT_EQ(now[3], was[3]) << "alpha at " << x << ", " << y;
                if (was[3] != 0) {
                    ASSERT_TRUE(std::equal(was, was + 3, now)) << "visible " << x << ", " << y;
                    continue;
                }
                // Beside visible pixels: within their colours. Further out: within the colours
                // of the picture, so never the white that was there.
                uint8_t low[3];
                uint8_t high[3];
                const bool beside = VisibleRange(before, x - 1, y - 1, x + 1, y + 1, low, high);
                borderPixels += beside ? 1 : 0;
                for (int c = 0; c < 3; ++c) {
                    ASSERT_GE(now[c], beside ? low[c] : allLow[c]) << x << ", " << y << " " << c;
                    ASSERT_LE(now[c], beside ? high[c] : allHigh[c]) << x << ", " << y << " " << c;
                }
            }
        }
        EXPECT_GT(borderPixels, 0);
    }
}

TEST(FillEdgeColours, AFourTimesSmallerCopyIsNoPalerAtTheEdgesThanTheVisibleColours) {
    for (const Case& row : kCases) {
        SCOPED_TRACE(row.name);
        Picture picture = row.make();
        // The fixture shows the fault: without the fill the white comes back in the mip level.
        EXPECT_NE(PaleMipBlock(picture), "");
        ASSERT_TRUE(FillEdgeColours(picture.rgba.data(), picture.width, picture.height));
        EXPECT_EQ(PaleMipBlock(picture), "");
    }
}

TEST(FillEdgeColours, MatchesThePlainPixelByPixelTransform) {
    std::vector<Picture> pictures;
    for (const Case& row : kCases) pictures.push_back(row.make());
    const int sizes[][2] = {{1, 1},  {1, 37},  {41, 1},   {2, 2},   {5, 64},
                            {64, 5}, {33, 29}, {128, 96}, {97, 131}};
    for (size_t i = 0; i < std::size(sizes); ++i) {
        pictures.push_back(Awkward(sizes[i][0], sizes[i][1], static_cast<int>(i)));
    }
    for (const Picture& before : pictures) {
        SCOPED_TRACE(std::to_string(before.width) + " x " + std::to_string(before.height));
        Picture filled = before;
        ASSERT_TRUE(FillEdgeColours(filled.rgba.data(), filled.width, filled.height));
        const Picture expected = PlainFill(before);
        for (int y = 0; y < before.height; ++y) {
            for (int x = 0; x < before.width; ++x) {
                ASSERT_TRUE(std::equal(filled.At(x, y), filled.At(x, y) + 4, expected.At(x, y)))
                    << "first difference at " << x << ", " << y;
            }
        }
    }
}

TEST(FillEdgeColours, LeavesPicturesWithNothingToSpreadAsTheyAre) {
    const Bytes empty = {255, 255, 255, 0, 1, 2, 3, 0, 9, 9, 9, 0, 255, 255, 255, 0};
    const Bytes opaque = PatternRgba(3, 5, false);
    for (const Bytes& pixels : {empty, opaque}) {
        Bytes filled = pixels;
        const int width = pixels == empty ? 2 : 3;
        ASSERT_TRUE(
            FillEdgeColours(filled.data(), width, static_cast<int>(pixels.size()) / 4 / width));
        EXPECT_EQ(filled, pixels);
    }
    EXPECT_TRUE(FillEdgeColours(nullptr, 0, 0));
}

// The fill runs after the passes, on the converted copy only, when asked.
TEST(FillEdgeColours, RunsAfterThePassesOnTheConvertedCopy) {
    TempDir dir;
    // A keyed green background, an opaque pixel and two semi-transparent ones the cut clears.
    const Bytes pixels = {0, 255, 0, 255, 0,  255, 0,  255, 0,  255, 0,  255, 0, 255, 0, 255,
                          0, 255, 0, 255, 10, 20,  30, 255, 50, 60,  70, 200, 9, 9,   9, 1};
    ConversionOptions options;
    options.convertImage = 1;
    options.outputFormat = kFormatTga;
    options.colorKeyCorner = 1;
    options.alphaCutThreshold = kAlphaCutSemiTransparent;
    options.edgeFill = 1;
    const std::string picture = dir.File("sign.tga");
    ASSERT_EQ(SaveTga(4, 2, Bytes(pixels).data(), picture.c_str()), 0);
    RecordingHost host;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(IsConverted(ConvertOneFile(picture.c_str(), options, host)));
    testing::internal::GetCapturedStdout();
    PictureResult read = LoadTga(picture.c_str());
    ASSERT_EQ(read.code, 0);
    const Bytes written(read.pixels.get(), read.pixels.get() + 4 * 2 * 4);
    // The key clears the green and the cut every semi-transparent pixel, so the one opaque pixel
    // is left as the only source: every other pixel takes its colour, alpha stays 0.
    EXPECT_EQ(written, (Bytes{10, 20, 30, 0, 10, 20, 30, 0,   10, 20, 30, 0, 10, 20, 30, 0,  //
                              10, 20, 30, 0, 10, 20, 30, 255, 10, 20, 30, 0, 10, 20, 30, 0}));

    // Without the option the passes leave transparent white.
    options.edgeFill = 0;
    ASSERT_EQ(SaveTga(4, 2, Bytes(pixels).data(), picture.c_str()), 0);
    testing::internal::CaptureStdout();
    ASSERT_TRUE(IsConverted(ConvertOneFile(picture.c_str(), options, host)));
    testing::internal::GetCapturedStdout();
    read = LoadTga(picture.c_str());
    ASSERT_EQ(read.code, 0);
    EXPECT_EQ(read.pixels[0 * 4 + 0], 255);
    EXPECT_EQ(read.pixels[0 * 4 + 3], 0);
}
