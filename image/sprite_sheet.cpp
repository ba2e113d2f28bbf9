#include "image/sprite_sheet.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

// The cells of a grid of `columns` for the frames, scaled to fit `largestSide`; false when the
// grid does not fit even with cells of one pixel.
bool LayoutWithColumns(int frameWidth, int frameHeight, int frameCount, int largestSide,
                       int columns, SpriteSheetLayout* layout) {
    const int rows = (frameCount + columns - 1) / columns;
    if (columns > largestSide || rows > largestSide) return false;
    const double scale = std::min({1.0, double(largestSide / columns) / frameWidth,
                                   double(largestSide / rows) / frameHeight});
    layout->frameCount = frameCount;
    layout->columns = columns;
    layout->rows = rows;
    layout->cellWidth = std::clamp(int(std::floor(frameWidth * scale)), 1, largestSide / columns);
    layout->cellHeight = std::clamp(int(std::floor(frameHeight * scale)), 1, largestSide / rows);
    layout->sheetWidth = columns * layout->cellWidth;
    layout->sheetHeight = rows * layout->cellHeight;
    layout->scaled = layout->cellWidth < frameWidth || layout->cellHeight < frameHeight;
    return true;
}

// Whether `a` is the better layout of the two (see ChooseSpriteSheetLayout).
bool Better(const SpriteSheetLayout& a, const SpriteSheetLayout& b) {
    const int64_t cellA = int64_t(a.cellWidth) * a.cellHeight;
    const int64_t cellB = int64_t(b.cellWidth) * b.cellHeight;
    if (cellA != cellB) return cellA > cellB;
    const int longerA = std::max(a.sheetWidth, a.sheetHeight);
    const int longerB = std::max(b.sheetWidth, b.sheetHeight);
    if (longerA != longerB) return longerA < longerB;
    return a.columns * a.rows < b.columns * b.rows;
}

// One axis of the box filter: for each output position, the source positions it covers and how
// much of each (the weights of one output sum to 1).
struct Tap {
    int source;
    float weight;
};
struct AxisTaps {
    std::vector<size_t> first;  // output i uses taps[first[i]] to taps[first[i + 1]]
    std::vector<Tap> taps;
};

AxisTaps BoxTaps(int from, int to) {
    AxisTaps axis;
    axis.first.reserve(size_t(to) + 1);
    const double step = double(from) / to;
    for (int i = 0; i < to; ++i) {
        axis.first.push_back(axis.taps.size());
        const double begin = i * step;
        const double end = (i + 1) * step;
        for (int s = int(std::floor(begin)); s < from && s < end; ++s) {
            const double covered = std::min<double>(end, s + 1) - std::max<double>(begin, s);
            if (covered > 0) axis.taps.push_back({s, float(covered / step)});
        }
    }
    axis.first.push_back(axis.taps.size());
    return axis;
}

}  // namespace

bool ChooseSpriteSheetLayout(int frameWidth, int frameHeight, int frameCount, int largestSide,
                             SpriteSheetLayout* layout) {
    if (frameWidth < 1 || frameHeight < 1 || frameCount < 1 || largestSide < 1) return false;
    bool found = false;
    for (int columns = 1; columns <= frameCount && columns <= largestSide; ++columns) {
        SpriteSheetLayout candidate;
        if (!LayoutWithColumns(frameWidth, frameHeight, frameCount, largestSide, columns,
                               &candidate)) {
            continue;
        }
        if (!found || Better(candidate, *layout)) *layout = candidate;
        found = true;
    }
    return found;
}

TextureRect SpriteCellRect(const SpriteSheetLayout& layout, int index, int textureWidth,
                           int textureHeight) {
    const int column = index % layout.columns;
    const int row = index / layout.columns;
    const double width = textureWidth;
    const double height = textureHeight;
    return {column * layout.cellWidth / width, row * layout.cellHeight / height,
            (column + 1) * layout.cellWidth / width, (row + 1) * layout.cellHeight / height};
}

bool ScaleDownPremultiplied(const uint8_t* from, int fromWidth, int fromHeight, uint8_t* to,
                            int toWidth, int toHeight) {
    if (fromWidth < 1 || fromHeight < 1 || toWidth < 1 || toHeight < 1 || toWidth > fromWidth ||
        toHeight > fromHeight) {
        return false;
    }
    const AxisTaps across = BoxTaps(fromWidth, toWidth);
    const AxisTaps down = BoxTaps(fromHeight, toHeight);
    // Across first, into premultiplied red, green, blue and alpha of every source row.
    std::unique_ptr<float[]> rows(
        new (std::nothrow) float[size_t(toWidth) * size_t(fromHeight) * 4]);
    if (!rows) return false;
    for (int y = 0; y < fromHeight; ++y) {
        const uint8_t* source = from + size_t(y) * size_t(fromWidth) * 4;
        float* target = rows.get() + size_t(y) * size_t(toWidth) * 4;
        for (int x = 0; x < toWidth; ++x) {
            float sum[4] = {0, 0, 0, 0};
            for (size_t t = across.first[size_t(x)]; t < across.first[size_t(x) + 1]; ++t) {
                const uint8_t* pixel = source + size_t(across.taps[t].source) * 4;
                const float alpha = pixel[3] * across.taps[t].weight;
                sum[0] += pixel[0] * alpha;
                sum[1] += pixel[1] * alpha;
                sum[2] += pixel[2] * alpha;
                sum[3] += alpha;
            }
            std::memcpy(target + size_t(x) * 4, sum, sizeof sum);
        }
    }
    for (int y = 0; y < toHeight; ++y) {
        uint8_t* target = to + size_t(y) * size_t(toWidth) * 4;
        for (int x = 0; x < toWidth; ++x) {
            float sum[4] = {0, 0, 0, 0};
            for (size_t t = down.first[size_t(y)]; t < down.first[size_t(y) + 1]; ++t) {
                const float* pixel =
                    rows.get() + (size_t(down.taps[t].source) * size_t(toWidth) + size_t(x)) * 4;
                for (int c = 0; c < 4; ++c) sum[c] += pixel[c] * down.taps[t].weight;
            }
            uint8_t* out = target + size_t(x) * 4;
            out[3] = uint8_t(std::clamp(std::lround(sum[3]), 0L, 255L));
            for (int c = 0; c < 3; ++c) {
                out[c] =
                    sum[3] > 0 ? uint8_t(std::clamp(std::lround(sum[c] / sum[3]), 0L, 255L)) : 0;
            }
        }
    }
    return true;
}

SpriteSheet BuildSpriteSheet(const AnimationFrames& frames, int largestSide) {
    SpriteSheet sheet;
    if (!ChooseSpriteSheetLayout(frames.width, frames.height, frames.frameCount, largestSide,
                                 &sheet.layout)) {
        sheet.code = kImageTooLarge;
        return sheet;
    }
    const SpriteSheetLayout& layout = sheet.layout;
    size_t bytes = 0;
    size_t cellBytes = 0;
    if (!CheckedImageBytes(layout.sheetWidth, layout.sheetHeight, 4, &bytes) ||
        !CheckedImageBytes(layout.cellWidth, layout.cellHeight, 4, &cellBytes)) {
        sheet.code = kImageNoMemory;
        return sheet;
    }
    sheet.pixels = AllocateBlock(bytes);
    PixelBlock cell = layout.scaled ? AllocateBlock(cellBytes) : PixelBlock();
    if (!sheet.pixels || (layout.scaled && !cell)) {
        sheet.pixels.reset();
        sheet.code = kImageNoMemory;
        return sheet;
    }
    std::memset(sheet.pixels.get(), 0, bytes);
    const size_t sheetRow = size_t(layout.sheetWidth) * 4;
    const size_t cellRow = size_t(layout.cellWidth) * 4;
    for (int i = 0; i < frames.frameCount; ++i) {
        const uint8_t* frame = FramePixels(frames, i);
        if (layout.scaled && !ScaleDownPremultiplied(frame, frames.width, frames.height, cell.get(),
                                                     layout.cellWidth, layout.cellHeight)) {
            sheet.pixels.reset();
            sheet.code = kImageNoMemory;
            return sheet;
        }
        const uint8_t* source = layout.scaled ? cell.get() : frame;
        uint8_t* corner = sheet.pixels.get() +
                          size_t(i / layout.columns) * size_t(layout.cellHeight) * sheetRow +
                          size_t(i % layout.columns) * cellRow;
        for (int y = 0; y < layout.cellHeight; ++y) {
            std::memcpy(corner + size_t(y) * sheetRow, source + size_t(y) * cellRow, cellRow);
        }
    }
    return sheet;
}

PixelBlock VisibleUnionOfFrames(const AnimationFrames& frames) {
    size_t bytes = 0;
    if (frames.frameCount < 1 || !CheckedImageBytes(frames.width, frames.height, 4, &bytes)) {
        return PixelBlock();
    }
    PixelBlock visible = AllocateBlock(bytes);
    if (!visible) return visible;
    std::memcpy(visible.get(), FramePixels(frames, 0), bytes);
    for (int i = 1; i < frames.frameCount; ++i) {
        const uint8_t* frame = FramePixels(frames, i);
        for (size_t at = 0; at < bytes; at += 4) {
            if (frame[at + 3] > visible[at + 3]) std::memcpy(visible.get() + at, frame + at, 4);
        }
    }
    return visible;
}
