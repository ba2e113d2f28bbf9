/*
 * Works out the texture a picture becomes and the memory it fills. HostTextureCost rounds the
 * sides up to powers of two, then walks the mip chain and adds up LevelBytes for each level. The
 * other two functions only read the finished TextureCost.
 */
#include "image/texture_cost.h"

#include <cstdio>

namespace {

// The largest power of two a 32-bit int holds, so the rounded sides can be stored in TextureCost.
constexpr int64_t kLargestRoundedSide = int64_t{1} << 30;

int64_t RoundUpToPowerOfTwo(int64_t side) {
    int64_t power = 1;
    while (power < side) power *= 2;
    return power;
}

uint64_t LevelBytes(uint64_t width, uint64_t height, TextureStorage storage) {
    switch (storage) {
        case TextureStorage::kBc1:
            // Blocks are stored whole, so a 2 x 1 level still takes one block, 8 bytes here.
            return ((width + 3) / 4) * ((height + 3) / 4) * 8;
        case TextureStorage::kBc3:
            return ((width + 3) / 4) * ((height + 3) / 4) * 16;
        case TextureStorage::kBgra32:
            break;
    }
    return width * height * 4;
}

}  // namespace

TextureCost HostTextureCost(int width, int height, TextureStorage storage) {
    TextureCost cost;
    if (width < 1 || height < 1) return cost;
    const int64_t textureWidth = RoundUpToPowerOfTwo(width);
    const int64_t textureHeight = RoundUpToPowerOfTwo(height);
    // The cost is still all zeros here, which is how a refused size is told.
    if (textureWidth > kLargestRoundedSide || textureHeight > kLargestRoundedSide) return cost;
    cost.width = static_cast<int>(textureWidth);
    cost.height = static_cast<int>(textureHeight);
    // Sides of at most 2^30 give at most 2^62 bytes at level 0 and less than 2^63 in all.
    uint64_t levelWidth = static_cast<uint64_t>(textureWidth);
    uint64_t levelHeight = static_cast<uint64_t>(textureHeight);
    for (;;) {
        cost.bytes += LevelBytes(levelWidth, levelHeight, storage);
        ++cost.levels;
        if (levelWidth == 1 && levelHeight == 1) break;
        // A side that reaches 1 stays there while the other goes on halving: 4 x 1 gives 4 x 1, 2
        // x 1 and 1 x 1, in kBgra32 16 + 8 + 4 = 28 bytes.
        levelWidth = levelWidth > 1 ? levelWidth / 2 : 1;
        levelHeight = levelHeight > 1 ? levelHeight / 2 : 1;
    }
    return cost;
}

bool BeyondWidelyLoadedSide(const TextureCost& cost) {
    return cost.width > kWidelyLoadedTextureSide || cost.height > kWidelyLoadedTextureSide;
}

std::string TextureCostText(const TextureCost& cost) {
    char text[80];
    constexpr double kMiB = 1024.0 * 1024.0;
    if (cost.bytes >= 1024 * 1024) {
        std::snprintf(text, sizeof text, "%d x %d, %.1f MiB", cost.width, cost.height,
                      static_cast<double>(cost.bytes) / kMiB);
    } else if (cost.bytes >= 1024) {
        std::snprintf(text, sizeof text, "%d x %d, %.1f KiB", cost.width, cost.height,
                      static_cast<double>(cost.bytes) / 1024.0);
    } else {
        // The count is below 1024 in this branch, so the narrowing loses nothing.
        std::snprintf(text, sizeof text, "%d x %d, %u bytes", cost.width, cost.height,
                      static_cast<unsigned>(cost.bytes));
    }
    return text;
}
