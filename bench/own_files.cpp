// The cost of telling this program's own files, which runs for every existing accessory and
// model on every drop: the check of a rectangle's accessory and model, and of an outline of the
// most pieces, against the writer's time for the same file. Median of 200 runs, microseconds.
#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_timing.h"
#include "engine/accessory_writer.h"
#include "engine/pmx_writer.h"
#include "engine/text_sink.h"

namespace {

std::string AccessoryBytes(int side, const std::vector<PixelRect>& pieces) {
    FILE* stream = std::tmpfile();
    if (stream == nullptr) return std::string();
    WriteAccessoryTextStream(stream, "sign.png", side, side, ConversionOptions(), pieces);
    std::string bytes(static_cast<size_t>(std::ftell(stream)), '\0');
    std::rewind(stream);
    const size_t read = std::fread(bytes.data(), 1, bytes.size(), stream);
    std::fclose(stream);
    bytes.resize(read);
    return bytes;
}

void Report(const char* what, size_t bytes, bool own, double checkMs, double writeMs) {
    std::printf("%-28s %8zu bytes  own %d  check %8.1f us  write %8.1f us\n", what, bytes,
                own ? 1 : 0, checkMs * 1000, writeMs * 1000);
}

}  // namespace

int main() {
    constexpr int kRuns = 200;
    // The most pieces: a 16 x 16 grid of cells of 8 pixels with gaps, for a 2048-pixel side.
    std::vector<PixelRect> outline;
    for (int i = 0; i < 256; ++i) {
        outline.push_back(
            PixelRect{i % 16 * 128, i / 16 * 128, i % 16 * 128 + 64, i / 16 * 128 + 64});
    }
    const struct {
        const char* what;
        std::vector<PixelRect> pieces;
    } cases[] = {{"rectangle", {}}, {"outline of 256 pieces", outline}};
    for (const auto& c : cases) {
        const std::string accessory = AccessoryBytes(2048, c.pieces);
        bool own = false;
        const Timing check = TimeRuns(kRuns, [&] { own = IsOwnAccessoryText(accessory); });
        const Timing write = TimeRuns(kRuns, [&] { AccessoryBytes(2048, c.pieces); });
        Report((std::string(".x ") + c.what).c_str(), accessory.size(), own, check.medianMs,
               write.medianMs);
        const std::string model = PmxModelBytesNamed("sign", "sign.png", 2048, 2048,
                                                     ConversionOptions(), c.pieces, "1.0");
        const Timing checkModel = TimeRuns(kRuns, [&] { own = IsOwnPmxContents(model); });
        const Timing writeModel = TimeRuns(kRuns, [&] {
            PmxModelBytesNamed("sign", "sign.png", 2048, 2048, ConversionOptions(), c.pieces,
                               "1.0");
        });
        Report((std::string(".pmx ") + c.what).c_str(), model.size(), own, checkModel.medianMs,
               writeModel.medianMs);
    }
    return 0;
}
