// What a picture costs the host: the texture Direct3D 9's loader makes of the file (each side
// rounded up to a power of two, the full chain of mip levels) and the video memory it takes.
#pragma once

#include <cstdint>
#include <string>

// How the texels are stored in video memory.
enum class TextureStorage {
    kBgra32,  // four bytes a texel: TGA, BMP, PNG and JPEG files, and uncompressed DDS files
    kBc1,     // eight bytes a block of 4 x 4 texels (DXT1)
    kBc3,     // sixteen bytes a block of 4 x 4 texels (DXT5)
};

// Many cards load no texture with a side above this (their largest is 8192, or 4096 on older
// ones), so a texture beyond it deserves a warning.
constexpr int kWidelyLoadedTextureSide = 8192;

struct TextureCost {
    int width = 0;  // the texture's sides as the loader makes them
    int height = 0;
    int levels = 0;      // the full chain down to 1 x 1
    uint64_t bytes = 0;  // every level together
};

// The texture the loader makes of a width x height file (sides of 1 and above), or all zeros
// when a side is below 1 or rounds up beyond 2^30.
TextureCost HostTextureCost(int width, int height, TextureStorage storage);

// True when a side of the texture is larger than kWidelyLoadedTextureSide.
bool BeyondWidelyLoadedSide(const TextureCost& cost);

// "2048 x 1024, 10.7 MiB": the sides and the memory in MiB to one decimal (KiB to one decimal
// below 1 MiB, bytes below 1 KiB), the decimal point as the C locale writes it (the programs keep
// that locale).
std::string TextureCostText(const TextureCost& cost);
