#include "image/webp_file.h"

#include <webp/decode.h>

#include <cstdio>
#include <cstring>
#include <iterator>

#include "image/diagnostics.h"
#include "image/file_handle.h"
#include "image/little_endian.h"

namespace {

// The reader's messages; "%s" is the file's path.
enum Message { kNotWebp, kNotSupported, kBroken, kNoMemory, kMessageCount };
constexpr const char* kMessages[] = {
    "File [%s] is not WebP.\n",
    "File [%s] is not supported. Please use a still WebP picture.\n",
    "File [%s] data is broken.\n",
    "WebPFile memory allocate error.\n",
};
static_assert(std::size(kMessages) == kMessageCount);

int Fail(Message message, const char* path, int result) {
    PrintMessage(kMessages[message], path);
    return result;
}

// "RIFF", the size of the rest, "WEBP".
constexpr size_t kRiffHeaderBytes = 12;

}  // namespace

int LoadWebp(const char* path, PixelBlock* pixels, int* width, int* height, uint8_t* corner) {
    if (pixels == nullptr) return kImageCannotOpen;
    pixels->reset();
    FileHandle file = OpenFile(path, "rb");
    if (!file) return kImageCannotOpen;

    // The decoder takes the whole file at once; its RIFF header says how long that is, and the
    // file must hold it before it is read.
    uint8_t riff[kRiffHeaderBytes];
    if (std::fread(riff, 1, kRiffHeaderBytes, file.get()) != kRiffHeaderBytes ||
        std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WEBP", 4) != 0) {
        return Fail(kNotWebp, path, kImageBadData);
    }
    const uint64_t declared = uint64_t{Le32(riff + 4)} + 8;
    uint64_t remaining = 0;
    if (!RemainingBytes(file.get(), &remaining) || remaining + kRiffHeaderBytes < declared ||
        declared < kRiffHeaderBytes) {
        return Fail(kBroken, path, kImageBadData);
    }
    const size_t fileBytes = static_cast<size_t>(declared);
    PixelBlock data = AllocateBlock(fileBytes);
    if (!data) return Fail(kNoMemory, path, kImageNoMemory);
    std::memcpy(data.get(), riff, kRiffHeaderBytes);
    const size_t rest = fileBytes - kRiffHeaderBytes;
    if (std::fread(data.get() + kRiffHeaderBytes, 1, rest, file.get()) != rest) {
        return Fail(kBroken, path, kImageBadData);
    }
    file.reset();

    WebPBitstreamFeatures features;
    if (WebPGetFeatures(data.get(), fileBytes, &features) != VP8_STATUS_OK) {
        return Fail(kBroken, path, kImageBadData);
    }
    if (features.has_animation) return Fail(kNotSupported, path, kImageNotSupported);
    if (features.width < 1 || features.height < 1 || features.width > kWebpMaxSide ||
        features.height > kWebpMaxSide) {
        return Fail(kBroken, path, kImageBadData);
    }
    size_t bytes = 0;
    PixelBlock block;
    if (CheckedImageBytes(features.width, features.height, 4, &bytes)) block = AllocateBlock(bytes);
    if (!block) return Fail(kNoMemory, path, kImageNoMemory);
    // Straight into the block: red, green, blue and unpremultiplied alpha, rows top to bottom.
    if (WebPDecodeRGBAInto(data.get(), fileBytes, block.get(), bytes, features.width * 4) ==
        nullptr) {
        return Fail(kBroken, path, kImageBadData);
    }

    StoreCornerColor(block.get(), corner);
    if (width != nullptr) *width = features.width;
    if (height != nullptr) *height = features.height;
    *pixels = std::move(block);
    return kImageOk;
}
