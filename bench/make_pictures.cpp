// Writes the benchmark pictures into a folder: a side x side gradient with noise (so that it
// compresses like a photograph), the same every run, as an RGBA PNG with a band of
// semi-transparent pixels, a JPEG, a 32-bit TGA and a 24-bit BMP.
//   vellumar_bench_pictures FOLDER [SIDE]
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "image/jpeg_file.h"
#include "image/png_file.h"
#include "image/rgba_image.h"
#include "image/tga_file.h"

namespace {

// xorshift32: a fixed sequence, so every run writes the same bytes.
uint32_t NextNoise(uint32_t* state) {
    uint32_t x = *state;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    *state = x;
    return x;
}

uint8_t Clamp(int value) {
    return static_cast<uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value);
}

std::vector<uint8_t> MakePicture(int side) {
    std::vector<uint8_t> rgba(static_cast<size_t>(side) * side * 4);
    uint32_t state = 0x2545F491u;
    const int span = side > 1 ? side - 1 : 1;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            uint8_t* p = &rgba[(static_cast<size_t>(y) * side + x) * 4];
            const uint32_t noise = NextNoise(&state);
            const int n0 = static_cast<int>(noise & 15) - 8;
            const int n1 = static_cast<int>((noise >> 4) & 15) - 8;
            const int n2 = static_cast<int>((noise >> 8) & 15) - 8;
            p[0] = Clamp(x * 255 / span + n0);
            p[1] = Clamp(y * 255 / span + n1);
            p[2] = Clamp((x + y) * 255 / (2 * span) + n2);
            // The bottom eighth fades out, so the semi-transparency pass has work to do.
            p[3] = y < side - side / 8 ? 255 : Clamp((side - 1 - y) * 255 / (side / 8 + 1));
        }
    }
    return rgba;
}

void PutLe(std::vector<uint8_t>* bytes, uint32_t value, int count) {
    for (int i = 0; i < count; ++i) bytes->push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// A plain 24-bit BMP, bottom row first, rows padded to four bytes.
bool WriteBmp24(const std::string& path, const std::vector<uint8_t>& rgba, int side) {
    const uint32_t rowBytes = (static_cast<uint32_t>(side) * 3 + 3) / 4 * 4;
    const uint32_t pixelBytes = rowBytes * static_cast<uint32_t>(side);
    std::vector<uint8_t> file;
    file.push_back('B');
    file.push_back('M');
    PutLe(&file, 54 + pixelBytes, 4);
    PutLe(&file, 0, 4);
    PutLe(&file, 54, 4);
    PutLe(&file, 40, 4);
    PutLe(&file, static_cast<uint32_t>(side), 4);
    PutLe(&file, static_cast<uint32_t>(side), 4);
    PutLe(&file, 1, 2);
    PutLe(&file, 24, 2);
    PutLe(&file, 0, 4);
    PutLe(&file, pixelBytes, 4);
    PutLe(&file, 2835, 4);
    PutLe(&file, 2835, 4);
    PutLe(&file, 0, 4);
    PutLe(&file, 0, 4);
    for (int y = side - 1; y >= 0; --y) {
        const uint8_t* row = &rgba[static_cast<size_t>(y) * side * 4];
        for (int x = 0; x < side; ++x) {
            file.push_back(row[x * 4 + 2]);
            file.push_back(row[x * 4 + 1]);
            file.push_back(row[x * 4 + 0]);
        }
        for (uint32_t pad = static_cast<uint32_t>(side) * 3; pad < rowBytes; ++pad)
            file.push_back(0);
    }
    FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) return false;
    const bool written = std::fwrite(file.data(), 1, file.size(), out) == file.size();
    return std::fclose(out) == 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: vellumar_bench_pictures FOLDER [SIDE]\n");
        return 2;
    }
    const std::string folder = argv[1];
    const int side = argc > 2 ? std::atoi(argv[2]) : 4096;
    const std::vector<uint8_t> picture = MakePicture(side);

    // The writers may rearrange the block they are given, so each gets its own copy.
    std::vector<uint8_t> copy = picture;
    if (SavePng(side, side, copy.data(), (folder + "/rgba.png").c_str()) != 0) return 1;
    copy = picture;
    if (SaveJpeg(side, side, copy.data(), (folder + "/photo.jpg").c_str()) != 0) return 1;
    copy = picture;
    if (SaveTga(side, side, copy.data(), (folder + "/rgba32.tga").c_str()) != 0) return 1;
    if (!WriteBmp24(folder + "/rgb24.bmp", picture, side)) return 1;
    return 0;
}
