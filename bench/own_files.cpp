// The cost of telling this program's own files, which runs for every existing accessory and
// model on every drop: the check of a rectangle's accessory and model, and of an outline of the
// most pieces, against the writer's time for the same file; an animation's of 24 frames, whole
// and cut to an outline; and a file one digit off the writer's, which every way of reading it
// back is tried on. Median of 200 runs (20 for the slower ones), microseconds.
#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_timing.h"
#include "engine/accessory_writer.h"
#include "engine/pmx_writer.h"
#include "engine/text_sink.h"
#include "image/pow2.h"

namespace {

std::string AccessoryBytes(int side, const std::vector<PixelRect>& pieces,
                           const TextureMapping& texture = {}) {
    FILE* stream = std::tmpfile();
    if (stream == nullptr) return std::string();
    WriteAccessoryTextStream(stream, "sign.png", side, side, ConversionOptions(), pieces, texture);
    std::string bytes(static_cast<size_t>(std::ftell(stream)), '\0');
    std::rewind(stream);
    const size_t read = std::fread(bytes.data(), 1, bytes.size(), stream);
    std::fclose(stream);
    bytes.resize(read);
    return bytes;
}

// A write time of 0: not measured.
void Report(const char* what, size_t bytes, bool own, double checkMs, double writeMs) {
    std::printf("%-28s %8zu bytes  own %d  check %8.1f us", what, bytes, own ? 1 : 0,
                checkMs * 1000);
    if (writeMs > 0) std::printf("  write %8.1f us", writeMs * 1000);
    std::printf("\n");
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

    // An animation of 24 frames of 300 x 200, its sheet padded to powers of two.
    constexpr int kFrames = 24;
    SpriteSheetLayout sheet;
    if (!ChooseSpriteSheetLayout(300, 200, kFrames, 8192, &sheet)) return 1;
    const TextureMapping sheetTexture{double(sheet.sheetWidth) / NextPowerOfTwo(sheet.sheetWidth),
                                      double(sheet.sheetHeight) / NextPowerOfTwo(sheet.sheetHeight),
                                      NextPowerOfTwo(sheet.sheetWidth),
                                      NextPowerOfTwo(sheet.sheetHeight)};
    const PmxFrames frames = PmxFramesOfSheet(sheet, sheetTexture);
    // Two blocks of a frame's visible pixels, traced as the conversion traces them.
    std::vector<uint8_t> frame(size_t{300} * 200 * 4, 0);
    for (const PixelRect block : {PixelRect{40, 40, 120, 80}, PixelRect{160, 120, 280, 180}}) {
        for (int y = block.top; y < block.bottom; ++y) {
            for (int x = block.left; x < block.right; ++x)
                frame[(size_t(y) * 300 + x) * 4 + 3] = 255;
        }
    }
    const std::vector<PixelRect> blocks = TraceOutline(frame.data(), 300, 200).pieces;
    constexpr int kSlowRuns = 20;
    for (const auto& pieces : {std::vector<PixelRect>{}, blocks}) {
        const char* what = pieces.empty() ? "animation" : "animation, outline";
        FILE* stream = std::tmpfile();
        if (stream == nullptr) return 1;
        WriteAccessoryTextStream(stream, "sign.png", 300, 200, ConversionOptions(), pieces,
                                 frames.cells[0]);
        std::string accessory(static_cast<size_t>(std::ftell(stream)), '\0');
        std::rewind(stream);
        accessory.resize(std::fread(accessory.data(), 1, accessory.size(), stream));
        std::fclose(stream);
        bool own = false;
        const Timing check = TimeRuns(kSlowRuns, [&] { own = IsOwnAccessoryText(accessory); });
        Report((std::string(".x ") + what).c_str(), accessory.size(), own, check.medianMs, 0);
        const std::string model = PmxModelBytesNamed(
            "sign", "sign.png", 300, 200, ConversionOptions(), pieces, "1.0", {}, frames);
        const Timing checkModel = TimeRuns(kSlowRuns, [&] { own = IsOwnPmxContents(model); });
        const Timing writeModel = TimeRuns(kSlowRuns, [&] {
            PmxModelBytesNamed("sign", "sign.png", 300, 200, ConversionOptions(), pieces, "1.0", {},
                               frames);
        });
        Report((std::string(".pmx ") + what).c_str(), model.size(), own, checkModel.medianMs,
               writeModel.medianMs);
    }

    // A user's accessory: a rectangle's with one texture coordinate a digit off.
    std::string edited = AccessoryBytes(2048, {});
    const size_t coordinates = edited.find("MeshTextureCoords {");
    const size_t digit = edited.find(';', edited.find(';', coordinates) + 1) - 1;
    edited[digit] = edited[digit] == '1' ? '2' : '1';
    bool own = true;
    const Timing check = TimeRuns(kSlowRuns, [&] { own = IsOwnAccessoryText(edited); });
    Report(".x one digit off", edited.size(), own, check.medianMs, 0);
    return 0;
}
