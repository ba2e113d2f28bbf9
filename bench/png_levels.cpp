// The PNG writer's compression levels side by side: every picture named is read, its rows
// filtered as the writer filters them (RGB when no pixel is transparent), and the filtered rows
// compressed with libdeflate at each level, several times. Prints, per level, the stream's bytes
// and the median CPU time of the compression, for each picture and for all of them together.
//   vellumar_bench_png_levels [--runs=N] PICTURE...
#include <libdeflate.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "image/bmp_file.h"
#include "image/jpeg_file.h"
#include "image/png_file.h"
#include "image/png_filter.h"
#include "image/tga_file.h"

namespace {

constexpr int kLevels[] = {5, 6, 7, 8, 9, 12};
// Sizes the arrays in Figures and bounds the level loops, so a level added to the table needs no
// other change.
constexpr size_t kLevelCount = std::size(kLevels);

// The match is case-sensitive, so "a.PNG" yields null and main skips it. Without a dot,
// find_last_of gives npos, npos + 1 wraps to 0, and the whole path is compared.
PictureReader ReaderFor(const std::string& path) {
    const std::string extension = path.substr(path.find_last_of('.') + 1);
    if (extension == "png") return LoadPng;
    if (extension == "jpg" || extension == "jpeg") return LoadJpeg;
    if (extension == "tga") return LoadTga;
    if (extension == "bmp") return LoadBmp;
    return nullptr;
}

// Processor time of the whole process, not wall time, so waiting for other programs is not
// counted. Only the difference of two calls means anything here.
double CpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The rows as the writer hands them to the compressor.
std::vector<uint8_t> FilteredRows(const uint8_t* rgba, int width, int height) {
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    // With 3, the copy below drops each pixel's alpha byte; the source still advances by 4.
    const size_t pixelBytes = AllPixelsOpaque(rgba, pixels) ? 3 : 4;
    const size_t rowBytes = static_cast<size_t>(width) * pixelBytes;
    // Each row has one byte more than its pixels, for PNG's filter type. An opaque 100 x 50
    // picture takes (300 + 1) * 50 = 15050 bytes.
    std::vector<uint8_t> filtered((rowBytes + 1) * static_cast<size_t>(height));
    // Two rows used in turn: even y fills the first half, odd y the second, so the unfiltered row
    // above is still intact when its successor is filtered.
    std::vector<uint8_t> rows(2 * rowBytes);
    // PNG filters treat the row above the first one as zeros.
    std::vector<uint8_t> zero(rowBytes);
    const uint8_t* above = zero.data();
    for (size_t y = 0; y < static_cast<size_t>(height); ++y) {
        uint8_t* row = rows.data() + (y % 2) * rowBytes;
        const uint8_t* source = rgba + y * static_cast<size_t>(width) * 4;
        for (size_t x = 0; x < static_cast<size_t>(width); ++x)
            std::memcpy(row + x * pixelBytes, source + x * 4, pixelBytes);
        FilterPngRow(row, above, rowBytes, pixelBytes, filtered.data() + y * (rowBytes + 1));
        above = row;
    }
    return filtered;
}

// Sums over the pictures, indexed like kLevels; they must start at zero because main only adds to
// them.
struct Figures {
    double bytes[kLevelCount] = {};
    double seconds[kLevelCount] = {};
};

}  // namespace

int main(int argc, char** argv) {
    int runs = 3;
    std::vector<std::string> paths;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument.rfind("--runs=", 0) == 0) {
            // The 7 skips "--runs=". Text that is no number gives 0, raised to 1 because the
            // median needs at least one time.
            runs = std::max(1, std::atoi(argument.c_str() + 7));
        } else {
            paths.push_back(argument);
        }
    }
    std::printf("%-40s %10s", "picture", "filtered");
    for (const int level : kLevels) std::printf(" %10s%-2d %7s", "bytes@", level, "ms");
    std::printf("\n");
    Figures total;
    double totalFiltered = 0;
    for (const std::string& path : paths) {
        const PictureReader reader = ReaderFor(path);
        // A picture with no reader or a failed read is left out of the totals too, without a
        // message.
        if (reader == nullptr) continue;
        const PictureResult read = reader(path.c_str());
        if (read.code != 0) continue;
        const PixelBlock& pixels = read.pixels;
        const int width = read.width;
        const int height = read.height;
        const std::vector<uint8_t> filtered = FilteredRows(pixels.get(), width, height);
        // Keeps the end of a long path, where the file name is, so the columns stay aligned.
        std::string name = path.size() > 40 ? path.substr(path.size() - 40) : path;
        std::printf("%-40s %10zu", name.c_str(), filtered.size());
        totalFiltered += static_cast<double>(filtered.size());
        for (size_t l = 0; l < kLevelCount; ++l) {
            libdeflate_compressor* compressor = libdeflate_alloc_compressor(kLevels[l]);
            // The worst-case size for this compressor, so the stream always fits. Allocating it
            // here also keeps that work out of the timed part.
            const size_t bound = libdeflate_zlib_compress_bound(compressor, filtered.size());
            std::vector<uint8_t> stream(bound);
            std::vector<double> times;
            size_t bytes = 0;
            for (int run = 0; run < runs; ++run) {
                const double start = CpuSeconds();
                bytes = libdeflate_zlib_compress(compressor, filtered.data(), filtered.size(),
                                                 stream.data(), bound);
                times.push_back(CpuSeconds() - start);
            }
            libdeflate_free_compressor(compressor);
            std::sort(times.begin(), times.end());
            // With 3 runs this is the second smallest time; with an even count, the upper of the
            // middle two, such as the third of 4.
            const double median = times[times.size() / 2];
            total.bytes[l] += static_cast<double>(bytes);
            // The "all" line therefore shows a sum of per-picture medians, not the median of whole
            // passes.
            total.seconds[l] += median;
            std::printf(" %12zu %7.1f", bytes, median * 1000);
        }
        std::printf("\n");
    }
    std::printf("%-40s %10.0f", "all", totalFiltered);
    for (size_t l = 0; l < kLevelCount; ++l)
        std::printf(" %12.0f %7.1f", total.bytes[l], total.seconds[l] * 1000);
    std::printf("\n");
    return 0;
}
