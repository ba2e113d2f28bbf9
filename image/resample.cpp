/*
 * Resizes RGBA pictures through stb and works out the size that fits a picture within a side
 * limit. ResampleRgba checks the sizes, allocates the result and hands it over only when the
 * resizer succeeds; FitWithinSide is arithmetic alone.
 */
#include "image/resample.h"

#include <stb/stb_image_resize.h>

#include <cstdint>
#include <cstdlib>
#include <utility>

int ResampleRgba(const uint8_t* pixels, int width, int height, int newWidth, int newHeight,
                 PixelBlock* out) {
    // The old block is freed before the input is read, so `pixels` must not point into it.
    out->reset();
    if (width < 1 || height < 1 || newWidth < 1 || newHeight < 1) return kImageTooLarge;
    size_t inputRow = 0;
    size_t outputRow = 0;
    size_t outputBytes = 0;
    // The resizer takes its strides as int.
    if (!CheckedImageBytes(width, 1, 4, &inputRow) || inputRow > INT32_MAX ||
        !CheckedImageBytes(newWidth, 1, 4, &outputRow) || outputRow > INT32_MAX ||
        !CheckedImageBytes(newWidth, newHeight, 4, &outputBytes)) {
        return kImageTooLarge;
    }
    PixelBlock resampled = AllocateBlock(outputBytes);
    if (!resampled) return kImageNoMemory;
    // Four channels with alpha at index 3; flags of 0 leave the weighting by alpha on.
    const int done = stbir_resize_uint8_generic(
        pixels, width, height, static_cast<int>(inputRow), resampled.get(), newWidth, newHeight,
        static_cast<int>(outputRow), 4, 3, 0, STBIR_EDGE_CLAMP, STBIR_FILTER_DEFAULT,
        STBIR_COLORSPACE_LINEAR, nullptr);
    // With valid sizes the resizer fails only when its working memory cannot be had.
    if (done == 0) return kImageNoMemory;
    *out = std::move(resampled);
    return kImageOk;
}

PictureSize FitWithinSide(int width, int height, int largestSide) {
    PictureSize size{width, height};
    const int longer = width > height ? width : height;
    if (largestSide < 1 || longer <= largestSide) return size;
    const int shorter = width > height ? height : width;
    // Adding half the divisor rounds to nearest: 4096 x 3 within 2048 gives (12288 + 4096) / 8192
    // = 2, from 1.5.
    int64_t scaled = (int64_t{shorter} * largestSide * 2 + longer) / (int64_t{longer} * 2);
    if (scaled < 1) scaled = 1;
    if (width > height) {
        size = {largestSide, static_cast<int>(scaled)};
    } else {
        size = {static_cast<int>(scaled), largestSide};
    }
    return size;
}
