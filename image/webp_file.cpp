#include "image/webp_file.h"

#include <webp/decode.h>
#include <webp/demux.h>

#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>

#include "base/diagnostics.h"
#include "image/file_handle.h"
#include "image/little_endian.h"

namespace {

// The reader's messages; "%s" is the file's path.
enum Message { kNotWebp, kBroken, kNoMemory, kMessageCount };
constexpr const char* kMessages[] = {
    "File [%s] is not WebP.\n",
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

struct DemuxDeleter {
    void operator()(WebPDemuxer* demux) const { WebPDemuxDelete(demux); }
};
using DemuxHandle = std::unique_ptr<WebPDemuxer, DemuxDeleter>;

struct FrameIterator {
    WebPIterator iterator{};
    ~FrameIterator() { WebPDemuxReleaseIterator(&iterator); }
};

// The first frame of an animation on its canvas, as libwebp's animation decoder renders it: the
// canvas starts transparent (the background colour is only a hint, and GIF's reader does the
// same), and the first frame has nothing below it to blend with or to dispose of, so its pixels
// go straight onto the canvas at its offset. `block` is the zeroed canvas of `canvasWidth` x
// `canvasHeight` pixels.
bool DecodeFirstFrame(const uint8_t* data, size_t size, uint8_t* block, size_t blockBytes,
                      int canvasWidth, int canvasHeight) {
    const WebPData file{data, size};
    const DemuxHandle demux(WebPDemux(&file));
    if (!demux) return false;
    FrameIterator frame;
    if (!WebPDemuxGetFrame(demux.get(), 1, &frame.iterator)) return false;
    const WebPIterator& first = frame.iterator;
    // The demuxer keeps every frame on the canvas; checked again, as the writes below rely on it.
    if (first.x_offset < 0 || first.y_offset < 0 || first.width < 1 || first.height < 1 ||
        first.width > canvasWidth - first.x_offset ||
        first.height > canvasHeight - first.y_offset) {
        return false;
    }
    const size_t stride = static_cast<size_t>(canvasWidth) * 4;
    const size_t offset =
        static_cast<size_t>(first.y_offset) * stride + static_cast<size_t>(first.x_offset) * 4;
    return WebPDecodeRGBAInto(first.fragment.bytes, first.fragment.size, block + offset,
                              blockBytes - offset, static_cast<int>(stride)) != nullptr;
}

}  // namespace

namespace {

int DecodeWebp(const char* path, PictureResult* read) {
    StdioFile file = OpenFile(path, "rb");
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
    // For an animation these are the canvas's sides, which may be longer than a frame's.
    if (features.width < 1 || features.height < 1) return Fail(kBroken, path, kImageBadData);
    if (features.width > kWebpMaxSide || features.height > kWebpMaxSide) {
        ReportOversizedPicture(
            path, {static_cast<uint64_t>(features.width), static_cast<uint64_t>(features.height),
                   static_cast<uint64_t>(kWebpMaxSide), false});
        return kImageTooLarge;
    }
    size_t bytes = 0;
    PixelBlock block;
    if (CheckedImageBytes(features.width, features.height, 4, &bytes)) block = AllocateBlock(bytes);
    if (!block) return Fail(kNoMemory, path, kImageNoMemory);
    // Straight into the block: red, green, blue and unpremultiplied alpha, rows top to bottom.
    if (features.has_animation) {
        std::memset(block.get(), 0, bytes);
        if (!DecodeFirstFrame(data.get(), fileBytes, block.get(), bytes, features.width,
                              features.height)) {
            return Fail(kBroken, path, kImageBadData);
        }
    } else if (WebPDecodeRGBAInto(data.get(), fileBytes, block.get(), bytes, features.width * 4) ==
               nullptr) {
        return Fail(kBroken, path, kImageBadData);
    }

    read->width = features.width;
    read->height = features.height;
    read->pixels = std::move(block);
    return kImageOk;
}

}  // namespace

PictureResult LoadWebp(const char* path) {
    return ReadPicture(path, DecodeWebp);
}
