// Times the texture steps on a side x side picture (4096 by default): resampling (down to half
// the side, as a largest side does, and to an uneven 0.71 of it, as the nearest power of two can),
// the mip chain, BC1 and BC3 compression of level 0 through stb's encoder in its high-quality
// mode (the DDS writer's) and its normal mode, beside libsquish's cluster and range fits in the
// native build, and whole DDS files. Also prints each encoder's error (PSNR against the picture,
// decoded by libsquish) and the resampler's round trip (there and back to the full side), and
// writes the opaque picture to FOLDER/textures_picture.png for bench/compare-resample.
// Usage: vellumar_bench_textures FOLDER [RUNS] [SIDE]. Not a test: run it on a quiet machine
// (libsquish's native build spreads over every core through OpenMP; OMP_NUM_THREADS=1 keeps it
// to one, as the others are).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_timing.h"
#include "image/dds_file.h"
#include "image/mip_levels.h"
#include "image/png_file.h"
#include "image/resample.h"

#ifdef VELLUMAR_BENCH_WITH_SQUISH
#include <squish.h>
#endif

// stb's encoder in its normal mode, beside the DDS writer's high-quality mode (the library is
// compiled into vellumar_image).
#include <stb/stb_dxt.h>

namespace {

uint8_t Clamp(double value) {
    return static_cast<uint8_t>(std::lround(std::clamp(value, 0.0, 255.0)));
}

// A photograph's mix: smooth gradients and waves of several sizes, fine noise, sharp edges of a
// few shapes; with `cutOut`, a soft-edged disc is all that shows.
std::vector<uint8_t> Picture(int side, bool cutOut) {
    std::vector<uint8_t> rgba(static_cast<size_t>(side) * side * 4);
    uint32_t state = 0x2545F491u;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            const double u = static_cast<double>(x) / side;
            const double v = static_cast<double>(y) / side;
            const double noise = static_cast<int>(state & 15) - 7.5;
            const double wave =
                40 * std::sin(u * 37) * std::cos(v * 23) + 20 * std::sin(u * 301 + v * 157);
            const bool stripe = (static_cast<int>(u * 24) + static_cast<int>(v * 16)) % 5 == 0;
            uint8_t* p = rgba.data() + (static_cast<size_t>(y) * side + x) * 4;
            p[0] = Clamp(220 * u + wave + noise + (stripe ? 60 : 0));
            p[1] = Clamp(60 + 150 * v - wave * 0.5 + noise);
            p[2] = Clamp(200 - 120 * u * v + noise * 0.7 - (stripe ? 80 : 0));
            const double r = std::hypot(u - 0.5, v - 0.5);
            p[3] = cutOut ? Clamp((0.45 - r) * side * 0.25 * 255 / 64) : 255;
        }
    }
    return rgba;
}

double Psnr(const uint8_t* a, const uint8_t* b, size_t texels, int channels) {
    double sum = 0;
    for (size_t i = 0; i < texels; ++i) {
        for (int c = 0; c < channels; ++c) {
            const double d = static_cast<double>(a[i * 4 + c]) - static_cast<double>(b[i * 4 + c]);
            sum += d * d;
        }
    }
    const double mse = sum / (static_cast<double>(texels) * channels);
    return mse == 0 ? INFINITY : 10 * std::log10(255.0 * 255.0 / mse);
}

void StbCompress(const uint8_t* rgba, int side, bool alpha, uint8_t* blocks) {
    uint8_t block[64];
    const int blockBytes = alpha ? 16 : 8;
    for (int by = 0; by < side / 4; ++by) {
        for (int bx = 0; bx < side / 4; ++bx) {
            for (int row = 0; row < 4; ++row) {
                std::copy_n(rgba + ((static_cast<size_t>(by) * 4 + row) * side + bx * 4) * 4, 16,
                            block + row * 16);
            }
            stb_compress_dxt_block(blocks, block, alpha ? 1 : 0, STB_DXT_NORMAL);
            blocks += blockBytes;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: vellumar_bench_textures FOLDER [RUNS] [SIDE]\n");
        return 2;
    }
    const std::string folder = argv[1];
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    const int side = argc > 3 ? std::atoi(argv[3]) : 4096;
    if (side < 16 || (side & (side - 1)) != 0) {
        std::fprintf(stderr, "vellumar_bench_textures: SIDE must be a power of two from 16\n");
        return 2;
    }
    const std::vector<uint8_t> opaque = Picture(side, false);
    const std::vector<uint8_t> cutOut = Picture(side, true);
    const size_t texels = static_cast<size_t>(side) * side;
    std::printf("picture %d x %d, %d runs, fastest / median in ms\n", side, side, runs);
    std::vector<uint8_t> written = opaque;
    SavePng(side, side, written.data(), (folder + "/textures_picture.png").c_str());

    // Resampling.
    PixelBlock half;
    PixelBlock uneven;
    PixelBlock back;
    const int unevenSide = static_cast<int>(std::lround(side / std::sqrt(2.0)));
    const Timing down =
        TimeRuns(runs, [&] { ResampleRgba(cutOut.data(), side, side, side / 2, side / 2, &half); });
    const Timing odd = TimeRuns(
        runs, [&] { ResampleRgba(opaque.data(), side, side, unevenSide, unevenSide, &uneven); });
    ResampleRgba(uneven.get(), unevenSide, unevenSide, side, side, &back);
    std::printf("resample to %d: %.1f / %.1f; to %d: %.1f / %.1f; round trip via %d: %.2f dB\n",
                side / 2, down.minMs, down.medianMs, unevenSide, odd.minMs, odd.medianMs,
                unevenSide, Psnr(opaque.data(), back.get(), texels, 3));

    // The mip chain below level 0.
    const Timing chain = TimeRuns(runs, [&] {
        MipLevel level;
        MipLevel next;
        const uint8_t* above = cutOut.data();
        int width = side;
        int height = side;
        while (width > 1 || height > 1) {
            MakeNextMipLevel(above, width, height, &next);
            level = std::move(next);
            above = level.pixels.get();
            width = level.width;
            height = level.height;
        }
    });
    std::printf("mip chain: %.1f / %.1f\n", chain.minMs, chain.medianMs);

    // The encoders on level 0: BC1 on the opaque picture (colour error), BC3 on the cut-out
    // (every channel).
    std::vector<uint8_t> blocks(texels);  // BC3's size; BC1 takes half
    std::vector<uint8_t> decoded(texels * 4);
    enum class Encoder { kWriter, kStbNormal, kSquishCluster, kSquishRange };
    const struct {
        const char* name;
        Encoder encoder;
    } encoders[] = {
        {"stb_dxt high quality (the DDS writer's)", Encoder::kWriter},
        {"stb_dxt normal", Encoder::kStbNormal},
#ifdef VELLUMAR_BENCH_WITH_SQUISH
        {"libsquish cluster fit", Encoder::kSquishCluster},
        {"libsquish range fit", Encoder::kSquishRange},
#endif
    };
    for (const auto& entry : encoders) {
        for (const bool alpha : {false, true}) {
            const std::vector<uint8_t>& picture = alpha ? cutOut : opaque;
            const TextureStorage storage = alpha ? TextureStorage::kBc3 : TextureStorage::kBc1;
            const Timing timing = TimeRuns(runs, [&] {
                switch (entry.encoder) {
                    case Encoder::kWriter:
                        CompressBcLevel(picture.data(), side, side, storage, blocks.data());
                        break;
                    case Encoder::kStbNormal:
                        StbCompress(picture.data(), side, alpha, blocks.data());
                        break;
#ifdef VELLUMAR_BENCH_WITH_SQUISH
                    case Encoder::kSquishCluster:
                    case Encoder::kSquishRange:
                        squish::CompressImage(picture.data(), side, side, blocks.data(),
                                              (alpha ? squish::kDxt5 : squish::kDxt1) |
                                                  (entry.encoder == Encoder::kSquishCluster
                                                       ? squish::kColourClusterFit
                                                       : squish::kColourRangeFit));
                        break;
#else
                    default:
                        break;
#endif
                }
            });
#ifdef VELLUMAR_BENCH_WITH_SQUISH
            squish::DecompressImage(decoded.data(), side, side, blocks.data(),
                                    alpha ? squish::kDxt5 : squish::kDxt1);
            std::printf("%s %s: %.1f / %.1f, %.2f dB\n", entry.name, alpha ? "BC3" : "BC1",
                        timing.minMs, timing.medianMs,
                        Psnr(picture.data(), decoded.data(), texels, alpha ? 4 : 3));
#else
            std::printf("%s %s: %.1f / %.1f\n", entry.name, alpha ? "BC3" : "BC1", timing.minMs,
                        timing.medianMs);
#endif
        }
    }

    // Whole files: level 0 and its chain, written.
    for (const DdsEncoding encoding : {DdsEncoding::kBgra32, DdsEncoding::kCompressed}) {
        const std::string path = folder + "/bench.dds";
        DdsOptions options;
        options.encoding = encoding;
        const Timing file =
            TimeRuns(runs, [&] { WriteDdsFile(cutOut.data(), side, side, options, path.c_str()); });
        std::printf("DDS file, %s: %.1f / %.1f\n",
                    encoding == DdsEncoding::kBgra32 ? "BGRA" : "BC3", file.minMs, file.medianMs);
        std::remove(path.c_str());
    }
    return 0;
}
