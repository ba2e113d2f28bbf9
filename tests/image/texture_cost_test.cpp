/*
 * Runs HostTextureCost over a table of picture sizes and storage kinds and hands the cost it
 * returns to TextureCostText and BeyondWidelyLoadedSide, so sizes, level counts, byte totals,
 * wording and the limit flag are checked on one result.
 */
#include "image/texture_cost.h"

#include <gtest/gtest.h>

TEST(HostTextureCost, RoundsUpAndCountsTheWholeChain) {
    // The sides are rounded up to powers of two, then halved from level to level, a side that
    // reaches 1 staying there until the other does too. So 160 x 64 becomes 256 x 64 with nine
    // levels: 16384 + 4096 + 1024 + 256 + 64 + 16 + 4 + 2 + 1 = 21847 texels, 87388 bytes at four
    // each.
    const struct {
        int width;
        int height;
        TextureStorage storage;
        int textureWidth;
        int textureHeight;
        int levels;
        uint64_t bytes;
        const char* text;
        // Judged on the texture's side, not the picture's: 4097 becomes 8192 and passes, 8193
        // becomes 16384 and does not.
        bool beyondWidelyLoaded;
    } cases[] = {
        // 4 * (4^13 - 1) / 3 bytes: 4096 x 4096 texels and every level below.
        {4096, 4096, TextureStorage::kBgra32, 4096, 4096, 13, 89478484, "4096 x 4096, 85.3 MiB",
         false},
        {2048, 1024, TextureStorage::kBgra32, 2048, 1024, 12, 11184812, "2048 x 1024, 10.7 MiB",
         false},
        {1500, 900, TextureStorage::kBgra32, 2048, 1024, 12, 11184812, "2048 x 1024, 10.7 MiB",
         false},
        {160, 64, TextureStorage::kBgra32, 256, 64, 9, 87388, "256 x 64, 85.3 KiB", false},
        {1, 1, TextureStorage::kBgra32, 1, 1, 1, 4, "1 x 1, 4 bytes", false},
        {4097, 3, TextureStorage::kBgra32, 8192, 4, 14, 180220, "8192 x 4, 176.0 KiB", false},
        {8193, 10, TextureStorage::kBgra32, 16384, 16, 15, 1400828, "16384 x 16, 1.3 MiB", true},
        // (4^11 - 1) / 3 blocks down to 4 x 4, one block each for 2 x 2 and 1 x 1.
        {4096, 4096, TextureStorage::kBc1, 4096, 4096, 13, 11184824, "4096 x 4096, 10.7 MiB",
         false},
        {4096, 4096, TextureStorage::kBc3, 4096, 4096, 13, 22369648, "4096 x 4096, 21.3 MiB",
         false},
        {0, 5, TextureStorage::kBgra32, 0, 0, 0, 0, "0 x 0, 0 bytes", false},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.text);
        const TextureCost cost = HostTextureCost(entry.width, entry.height, entry.storage);
        EXPECT_EQ(cost.width, entry.textureWidth);
        EXPECT_EQ(cost.height, entry.textureHeight);
        EXPECT_EQ(cost.levels, entry.levels);
        EXPECT_EQ(cost.bytes, entry.bytes);
        EXPECT_EQ(TextureCostText(cost), entry.text);
        EXPECT_EQ(BeyondWidelyLoadedSide(cost), entry.beyondWidelyLoaded);
    }
}
