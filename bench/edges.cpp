// Times the edge fill and the outline on a 4096 x 4096 cut-out sprite, beside the whole
// conversion they belong to (TGA in, TGA copy and accessory out), and prints the outline's
// triangle count. Usage: vellumar_bench_edges FOLDER [RUNS] [SIDE]. Not a test: run it on a quiet
// machine.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_timing.h"
#include "engine/conversion_host.h"
#include "engine/convert_file.h"
#include "engine/edge_fill.h"
#include "engine/outline_mesh.h"
#include "image/tga_file.h"

namespace {

class QuietHost : public ConversionHost {
  public:
    bool TargetInUse(const char*) override { return false; }
};

// A disc with a ring cut out of it and a row of bars below, anti-aliased, on transparent white:
// the kind of sign the options are for, scaled to the side.
std::vector<uint8_t> Sprite(int side) {
    std::vector<uint8_t> rgba(static_cast<size_t>(side) * side * 4);
    const double s = side / 4096.0;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const double r = std::hypot(x + 0.5 - 2048 * s, y + 0.5 - 1700 * s);
            double cover = std::clamp(1400 * s - r, 0.0, 1.0);
            cover = std::min(cover, std::clamp(std::fabs(r - 900 * s) - 100 * s, 0.0, 1.0));
            const bool barRow = y > 3300 * s && y < 3800 * s;
            if (barRow && static_cast<int>(x / (160 * s)) % 2 == 0 && x > 400 * s && x < 3700 * s) {
                cover = 1;
            }
            uint8_t* p = rgba.data() + (static_cast<size_t>(y) * side + x) * 4;
            const auto alpha = static_cast<uint8_t>(std::lround(cover * 255));
            p[0] = static_cast<uint8_t>(alpha ? x * 255 / side : 255);
            p[1] = alpha ? 60 : 255;
            p[2] = static_cast<uint8_t>(alpha ? y * 255 / side : 255);
            p[3] = alpha;
        }
    }
    return rgba;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: vellumar_bench_edges FOLDER [RUNS] [SIDE]\n");
        return 2;
    }
    const std::string folder = argv[1];
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    const int side = argc > 3 ? std::max(16, std::atoi(argv[3])) : 4096;
    const std::vector<uint8_t> sprite = Sprite(side);

    size_t pieces = 0;
    int cellSize = 0;
    const Timing outline = TimeRuns(runs, [&] {
        const OutlineMesh mesh = TraceOutline(sprite.data(), side, side);
        pieces = mesh.pieces.size();
        cellSize = mesh.cellSize;
    });
    std::vector<uint8_t> filled;
    const Timing fill = TimeRuns(runs, [&] {
        filled = sprite;
        FillEdgeColours(filled.data(), side, side);
    });
    const Timing copy = TimeRuns(runs, [&] { filled = sprite; });

    // The copy replaces the picture (keeping a backup): the picture is written again, and the
    // backup removed, before every run, outside the time.
    const std::string picture = folder + "/sprite.tga";
    auto prepare = [&] {
        std::vector<uint8_t> again = sprite;
        SaveTga(side, side, again.data(), picture.c_str());
        std::remove((picture + ".org").c_str());
    };
    QuietHost host;
    auto convert = [&](int edges) {
        ConversionOptions options;
        options.convertImage = 1;
        options.outputFormat = kFormatTga;
        options.edgeFill = edges;
        options.fitOutline = edges;
        if (!IsConverted(ConvertOneFile(picture.c_str(), options, host))) std::exit(1);
    };
    const Timing plain = TimeRuns(
        runs, [&] { convert(0); }, prepare);
    const Timing edges = TimeRuns(
        runs, [&] { convert(1); }, prepare);
    prepare();

    std::printf("picture %d x %d, %d runs, fastest / median in ms\n", side, side, runs);
    std::printf("outline: %.1f / %.1f, %u pieces (%u triangles), cells of %d pixels\n",
                outline.minMs, outline.medianMs, static_cast<unsigned>(pieces),
                static_cast<unsigned>(pieces * 2), cellSize);
    std::printf("edge fill: %.1f / %.1f (of which %.1f / %.1f copying the picture)\n", fill.minMs,
                fill.medianMs, copy.minMs, copy.medianMs);
    std::printf(
        "conversion (read TGA, TGA copy, accessory): %.1f / %.1f plain, %.1f / %.1f with "
        "--edge-fill --fit-outline\n",
        plain.minMs, plain.medianMs, edges.minMs, edges.medianMs);
    std::printf("outline %.0f %%, edge fill %.0f %% of the plain conversion (medians)\n",
                100 * outline.medianMs / plain.medianMs,
                100 * (fill.medianMs - copy.medianMs) / plain.medianMs);
    return 0;
}
