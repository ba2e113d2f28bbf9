/*
 * Turns animated GIF and WebP files into one block of RGBA pixels holding a full canvas per frame,
 * stored one after another, plus a delay per frame and a number of plays. ReadFrames runs one of
 * the two decoders while capturing what it reports, and empties the result if the decoder fails.
 * Both decoders load the file into memory, learn the canvas and frame count without decoding
 * pixels, refuse oversized input, and then let AllocateFrames make the block. They must set the
 * width and height before that call, because the budget check, the allocation and the stride
 * between frames are all worked out from them.
 */
#include "image/animation_frames.h"

#include <gif_lib.h>
#include <webp/decode.h>
#include <webp/demux.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>

#include "base/diagnostics.h"
#include "image/file_handle.h"
#include "image/frame_reading.h"
#include "image/gif_file.h"
#include "image/webp_file.h"

// The reader's messages; "%s" is the file's path.
constexpr const char* kMessages[] = {
    "File [%s] data is broken.\n",
    "Animation memory allocate error.\n",
    "File [%s] has more animation frames than the reader keeps.\n",
};
// The table is indexed by FramesMessage, so its order must follow the enum. The assertion catches
// a missing or extra text, but not two that are swapped.
static_assert(std::size(kMessages) == kFramesMessageCount);

// Hands `result` straight back, so a caller can report and leave in one statement.
int FailFrames(FramesMessage message, const char* path, int result) {
    PrintMessage(kMessages[message], path);
    return result;
}

// The last field is false for a limit on a side; the refusals over the pixel budget pass true.
int FailSideTooLarge(const char* path, int width, int height, int limit) {
    ReportOversizedPicture(path, {static_cast<uint64_t>(width), static_cast<uint64_t>(height),
                                  static_cast<uint64_t>(limit), false});
    return kImageTooLarge;
}

// The frames' pixels, refused before anything is allocated when frameCount canvases pass the
// budget: the size given is the canvas's width by its height times the frames, as a strip.
int AllocateFrames(const char* path, int frameCount, uint64_t pixelBudget,
                   AnimationFrames* frames) {
    // Both factors are widened before multiplying, since the product of two ints could overflow.
    const uint64_t canvasPixels = uint64_t(frames->width) * uint64_t(frames->height);
    const uint64_t stripHeight = uint64_t(frames->height) * uint64_t(frameCount);
    // This has to come before the division below, which would otherwise divide by a frame count of
    // zero.
    if (frameCount < 1 || canvasPixels == 0) return FailFrames(kFramesBroken, path, kImageBadData);
    // Dividing the budget avoids a product that could overflow, and rounding down loses nothing
    // for whole pixels. With a budget of 1,000,000 and 3 frames a canvas may have 333,333 pixels,
    // so 640 x 480 (307,200) passes; with 4 frames the share is 250,000 and it is refused.
    if (canvasPixels > pixelBudget / uint64_t(frameCount)) {
        PrintMessage(kMessages[kFramesOverBudget], path);
        ReportOversizedPicture(path, {uint64_t(frames->width), stripHeight, pixelBudget, true});
        return kImageTooLarge;
    }
    size_t bytes = 0;
    if (!CheckedImageBytes(frames->width, int64_t(stripHeight), 4, &bytes)) {
        return FailFrames(kFramesNoMemory, path, kImageNoMemory);
    }
    frames->pixels = AllocateBlock(bytes);
    if (!frames->pixels) return FailFrames(kFramesNoMemory, path, kImageNoMemory);
    frames->frameCount = frameCount;
    // Gives the vector its full length, because the decoders assign delays by index rather than
    // appending.
    frames->delaysMs.assign(static_cast<size_t>(frameCount), kShortDelayPlaysAsMs);
    return kImageOk;
}

// Also the distance from one frame to the next in `pixels`. The decoders' copies and FramePixels
// both rely on it, so they have to agree on this value.
size_t CanvasBytes(const AnimationFrames& frames) {
    return size_t(frames.width) * size_t(frames.height) * 4;
}

// The whole file in memory: both libraries take their input at once.
int ReadWholeFile(const char* path, PixelBlock* data, size_t* size) {
    // A file that does not open returns its code without one of the messages above; the later
    // failures print one.
    StdioFile file = OpenFile(path, "rb");
    if (!file) return kImageCannotOpen;
    uint64_t remaining = 0;
    // An empty file counts as broken data, so no block of zero bytes is requested.
    if (!RemainingBytes(file.get(), &remaining) || remaining == 0) {
        return FailFrames(kFramesBroken, path, kImageBadData);
    }
    // Matters where size_t is narrower than 64 bits: the cast below would cut the length short.
    if (remaining > SIZE_MAX) return FailFrames(kFramesNoMemory, path, kImageNoMemory);
    *size = static_cast<size_t>(remaining);
    *data = AllocateBlock(*size);
    if (!*data) return FailFrames(kFramesNoMemory, path, kImageNoMemory);
    // The length was measured earlier, so a file that shrinks in between or fails to read ends
    // here instead of leaving part of the block unfilled.
    if (std::fread(data->get(), 1, *size, file.get()) != *size) {
        return FailFrames(kFramesBroken, path, kImageBadData);
    }
    return kImageOk;
}

namespace {

// --- GIF ---------------------------------------------------------------------------------------

struct MemoryStream {
    // Borrowed from the decoder's file block, which must outlive the stream.
    const uint8_t* data;
    size_t size;
    // Stays at or below `size`, so the subtraction in ReadFromMemory cannot wrap.
    size_t at = 0;
};

// giflib's read callback. Near the end it gives fewer bytes than asked, which giflib takes as a
// failed read: with 10 bytes, `at` 8 and a request for 5, it copies 2 and returns 2.
int ReadFromMemory(GifFileType* gif, GifByteType* bytes, int length) {
    MemoryStream* stream = static_cast<MemoryStream*>(gif->UserData);
    if (length <= 0) return 0;
    const size_t given = std::min(static_cast<size_t>(length), stream->size - stream->at);
    std::memcpy(bytes, stream->data + stream->at, given);
    stream->at += given;
    return static_cast<int>(given);
}

// Closing also frees the saved images that DGifSlurp attached, so pointers into them end with the
// handle.
struct GifCloser {
    void operator()(GifFileType* gif) const {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};
using GifHandle = std::unique_ptr<GifFileType, GifCloser>;

// DGifOpen reads the signature and the screen descriptor at once, so a null handle can mean bad
// data, and the screen's size is known on return. The handle keeps the pointer to `stream`, which
// must stay in place until it closes.
GifHandle OpenGifInMemory(MemoryStream* stream) {
    int error = 0;
    return GifHandle(DGifOpen(stream, ReadFromMemory, &error));
}

// What the frames take before they are decoded: how many there are and the indices giflib holds
// for them all.
struct GifFramesSize {
    int frameCount = 0;
    // Summed over the frames' own rectangles, not the canvas, as giflib stores an index for each
    // pixel of a frame even where it lies off the screen.
    uint64_t indexPixels = 0;
    int tooLargeWidth = 0;  // the first frame with a side over kGifMaxSide, if any
    int tooLargeHeight = 0;
};

// Sizes the frames without decoding them, so the budget is checked before giflib holds the
// frames' indices. False when the records do not read.
bool SizeGifFrames(GifFileType* gif, GifFramesSize* size) {
    // Walks the records until the trailer. A file that stops before its trailer fails in
    // DGifGetRecordType and is treated as broken, even if its frames were whole.
    while (true) {
        GifRecordType record = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &record) != GIF_OK) return false;
        GifByteType* block = nullptr;
        if (record == TERMINATE_RECORD_TYPE) return true;
        if (record == IMAGE_DESC_RECORD_TYPE) {
            int codeSize = 0;
            if (DGifGetImageDesc(gif) != GIF_OK) return false;
            size->indexPixels += uint64_t(gif->Image.Width) * uint64_t(gif->Image.Height);
            // Remembers the first oversized frame but keeps walking, so a file that is also broken
            // further on is reported as broken.
            if (size->tooLargeWidth == 0 &&
                (gif->Image.Width > kGifMaxSide || gif->Image.Height > kGifMaxSide)) {
                size->tooLargeWidth = gif->Image.Width;
                size->tooLargeHeight = gif->Image.Height;
            }
            // DGifGetCode and DGifGetCodeNext step over the compressed blocks without unpacking
            // them; a null block marks the end of the image's data.
            if (DGifGetCode(gif, &codeSize, &block) != GIF_OK) return false;
            while (block != nullptr) {
                if (DGifGetCodeNext(gif, &block) != GIF_OK) return false;
            }
            ++size->frameCount;
        } else if (record == EXTENSION_RECORD_TYPE) {
            int code = 0;
            if (DGifGetExtension(gif, &code, &block) != GIF_OK) return false;
            while (block != nullptr) {
                if (DGifGetExtensionNext(gif, &block) != GIF_OK) return false;
            }
        } else {
            return false;
        }
    }
}

// The plays a NETSCAPE2.0 (or ANIMEXTS1.0) block among `blocks` gives: its loop count is the
// repeats after the first play, 0 without end. 1 without such a block.
bool FindLoopExtension(const ExtensionBlock* blocks, int count, int* plays) {
    // Looks at neighbouring pairs, because the loop count sits in the sub-block after the
    // application name. A name in the last place has no partner and is not considered.
    for (int i = 0; i + 1 < count; ++i) {
        const ExtensionBlock& application = blocks[i];
        // The length is tested first, so memcmp does not read past a shorter name.
        if (application.Function != APPLICATION_EXT_FUNC_CODE || application.ByteCount != 11 ||
            (std::memcmp(application.Bytes, "NETSCAPE2.0", 11) != 0 &&
             std::memcmp(application.Bytes, "ANIMEXTS1.0", 11) != 0)) {
            continue;
        }
        const ExtensionBlock& data = blocks[i + 1];
        // giflib files later sub-blocks of an extension under the continuation code. The loop
        // count needs three bytes: the identifier 1, then a 16-bit number, low byte first.
        if (data.Function != CONTINUE_EXT_FUNC_CODE || data.ByteCount < 3 || data.Bytes[0] != 1) {
            continue;
        }
        // Bytes 1, 2, 0 give 2 repeats and so 3 plays; 1, 0x2C, 0x01 give 300 repeats and 301
        // plays; 1, 0, 0 stays 0 for endless.
        const int repeats = data.Bytes[1] | data.Bytes[2] << 8;
        *plays = repeats == 0 ? 0 : repeats + 1;
        return true;
    }
    // `*plays` is untouched here, so the default of 1 comes from GifPlays.
    return false;
}

// Needs DGifSlurp to have run. giflib attaches extensions to the image that follows them, and
// those after the last image to the file itself, hence the second search. The first block found
// wins.
int GifPlays(const GifFileType* gif) {
    int plays = 1;
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& image = gif->SavedImages[i];
        if (FindLoopExtension(image.ExtensionBlocks, image.ExtensionBlockCount, &plays)) {
            return plays;
        }
    }
    FindLoopExtension(gif->ExtensionBlocks, gif->ExtensionBlockCount, &plays);
    return plays;
}

// Draws frame `index` on the canvas: its opaque indices replace what is below them.
void DrawGifFrame(const GifFileType* gif, int index, int transparentIndex, uint8_t* canvas) {
    const SavedImage& image = gif->SavedImages[index];
    const GifImageDesc& frame = image.ImageDesc;
    // A frame's own colour map takes precedence over the file's.
    const ColorMapObject* map = frame.ColorMap != nullptr ? frame.ColorMap : gif->SColorMap;
    // With 256 entries, any one-byte index lands inside the table, even when the map is shorter.
    uint8_t colors[256][4];
    for (int i = 0; i < 256; ++i) {
        // Without a colour map the indices are grey levels; beyond the map, opaque black.
        const uint8_t grey = map == nullptr ? static_cast<uint8_t>(i) : 0;
        colors[i][0] = colors[i][1] = colors[i][2] = grey;
        colors[i][3] = 255;
    }
    for (int i = 0; map != nullptr && i < map->ColorCount && i < 256; ++i) {
        colors[i][0] = map->Colors[i].Red;
        colors[i][1] = map->Colors[i].Green;
        colors[i][2] = map->Colors[i].Blue;
    }
    const size_t canvasRow = size_t(gif->SWidth) * 4;
    for (int y = 0; y < frame.Height && frame.Top + y < gif->SHeight; ++y) {
        // Rows are spaced by the frame's full width, although the loops stop at the canvas's
        // edges; using the clipped width here would skew the picture.
        const GifByteType* row = image.RasterBits + size_t(y) * size_t(frame.Width);
        uint8_t* target = canvas + size_t(frame.Top + y) * canvasRow + size_t(frame.Left) * 4;
        for (int x = 0; x < frame.Width && frame.Left + x < gif->SWidth; ++x) {
            // NO_TRANSPARENT_COLOR is negative and so matches no index: a frame without
            // transparency is copied whole.
            if (row[x] != transparentIndex) std::memcpy(target + size_t(x) * 4, colors[row[x]], 4);
        }
    }
}

// Puts `from`'s pixels of the frame's rectangle (cut at the canvas) into `to`; with `from`
// null, transparent black.
void RestoreRect(const GifFileType* gif, const GifImageDesc& frame, const uint8_t* from,
                 uint8_t* to) {
    const size_t canvasRow = size_t(gif->SWidth) * 4;
    // On a canvas 100 wide, a frame 30 wide at 90 gives 10 columns. Without the cut, the row would
    // run on into the next one, or past the block on the last row.
    const int width = std::min(frame.Width, gif->SWidth - frame.Left);
    if (width <= 0) return;
    for (int y = frame.Top; y < frame.Top + frame.Height && y < gif->SHeight; ++y) {
        const size_t at = size_t(y) * canvasRow + size_t(frame.Left) * 4;
        if (from == nullptr) {
            std::memset(to + at, 0, size_t(width) * 4);
        } else {
            std::memcpy(to + at, from + at, size_t(width) * 4);
        }
    }
}

// Reads the file twice from memory: one pass to count and size the frames, one to decode them. The
// frames are then composed in order on a single canvas, which is copied out after each one, so a
// stored frame can be shown without the ones before it.
int DecodeGifFrames(const char* path, uint64_t pixelBudget, AnimationFrames* frames) {
    PixelBlock data;
    size_t size = 0;
    if (const int read = ReadWholeFile(path, &data, &size); read != kImageOk) return read;

    // The streams and giflib handles point into `data`, which is declared before them and
    // therefore destroyed after them.
    MemoryStream counting{data.get(), size};
    GifHandle counted = OpenGifInMemory(&counting);
    if (!counted) return FailFrames(kFramesBroken, path, kImageBadData);
    if (counted->SWidth < 1 || counted->SHeight < 1)
        return FailFrames(kFramesBroken, path, kImageBadData);
    if (counted->SWidth > kGifMaxSide || counted->SHeight > kGifMaxSide) {
        return FailSideTooLarge(path, counted->SWidth, counted->SHeight, kGifMaxSide);
    }
    GifFramesSize framesSize;
    if (!SizeGifFrames(counted.get(), &framesSize) || framesSize.frameCount < 1) {
        return FailFrames(kFramesBroken, path, kImageBadData);
    }
    // Releases what the counting pass holds before the second handle starts to allocate.
    counted.reset();
    // A frame may declare itself larger than the screen; giflib would hold all of it.
    if (framesSize.tooLargeWidth != 0) {
        return FailSideTooLarge(path, framesSize.tooLargeWidth, framesSize.tooLargeHeight,
                                kGifMaxSide);
    }
    // Separate from the canvas budget in AllocateFrames: 100 frames of 1000 x 1000 on a 10 x 10
    // screen need just 10,000 canvas pixels, but 100,000,000 indices.
    if (framesSize.indexPixels > pixelBudget) {
        PrintMessage(kMessages[kFramesOverBudget], path);
        // Frames of different sizes have no common width, so the total is given as a strip one
        // pixel high.
        ReportOversizedPicture(path, {framesSize.indexPixels, 1, pixelBudget, true});
        return kImageTooLarge;
    }
    const int frameCount = framesSize.frameCount;
    // The first stream has been read to its end, so decoding starts again with a fresh one.
    MemoryStream stream{data.get(), size};
    GifHandle gif = OpenGifInMemory(&stream);
    if (!gif) return FailFrames(kFramesBroken, path, kImageBadData);
    frames->width = gif->SWidth;
    frames->height = gif->SHeight;
    if (const int made = AllocateFrames(path, frameCount, pixelBudget, frames); made != kImageOk) {
        return made;
    }
    // The block and the delays were sized from the first count; a different number here would make
    // the loop below run past the saved images or leave frames out.
    if (DGifSlurp(gif.get()) != GIF_OK || gif->ImageCount != frameCount) {
        return FailFrames(kFramesBroken, path, kImageBadData);
    }
    frames->plays = GifPlays(gif.get());

    const size_t canvasBytes = CanvasBytes(*frames);
    PixelBlock canvas = AllocateBlock(canvasBytes);
    PixelBlock previous = AllocateBlock(canvasBytes);
    if (!canvas || !previous) return FailFrames(kFramesNoMemory, path, kImageNoMemory);
    // The first frame is drawn over transparent black. `previous` needs no clearing, since it is
    // filled before it is read, under the same conditions.
    std::memset(canvas.get(), 0, canvasBytes);
    for (int i = 0; i < frameCount; ++i) {
        // A frame without a graphics control extension plays with these values: left in place
        // afterwards, no delay and no transparent index.
        GraphicsControlBlock control{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
        DGifSavedExtensionToGCB(gif.get(), i, &control);
        const GifImageDesc& rect = gif->SavedImages[i].ImageDesc;
        // A frame that starts outside the canvas still takes its place and its delay in the
        // result, as a repeat of the canvas so far.
        const bool onCanvas = rect.Left < gif->SWidth && rect.Top < gif->SHeight;
        // Has to be saved before drawing, as this disposal brings back what the frame covered.
        if (onCanvas && control.DisposalMode == DISPOSE_PREVIOUS) {
            std::memcpy(previous.get(), canvas.get(), canvasBytes);
        }
        if (onCanvas) DrawGifFrame(gif.get(), i, control.TransparentColor, canvas.get());
        // Copied after drawing and before disposal: disposal changes what the next frame is drawn
        // on, not how this one looks.
        std::memcpy(frames->pixels.get() + size_t(i) * canvasBytes, canvas.get(), canvasBytes);
        // GIF delays are in hundredths of a second, so 7 becomes 70 ms.
        frames->delaysMs[size_t(i)] = PlayedDelayMs(control.DelayTime * 10);
        if (!onCanvas) continue;
        // Clears the frame's rectangle to transparent black; the file's background colour is not
        // used.
        if (control.DisposalMode == DISPOSE_BACKGROUND) {
            RestoreRect(gif.get(), rect, nullptr, canvas.get());
        } else if (control.DisposalMode == DISPOSE_PREVIOUS) {
            RestoreRect(gif.get(), rect, previous.get(), canvas.get());
        }
    }
    return kImageOk;
}

// --- WebP --------------------------------------------------------------------------------------

struct AnimDecoderDeleter {
    void operator()(WebPAnimDecoder* decoder) const { WebPAnimDecoderDelete(decoder); }
};
using AnimDecoderHandle = std::unique_ptr<WebPAnimDecoder, AnimDecoderDeleter>;
struct DemuxDeleter {
    void operator()(WebPDemuxer* demux) const { WebPDemuxDelete(demux); }
};
using DemuxHandle = std::unique_ptr<WebPDemuxer, DemuxDeleter>;

// Sizes the animation with the demuxer, then decodes it with libwebp's animation decoder. That
// decoder does the blending and disposal itself and returns finished canvases, so there is no
// composing here as there is for GIF.
int DecodeWebpFrames(const char* path, uint64_t pixelBudget, AnimationFrames* frames) {
    PixelBlock data;
    size_t size = 0;
    if (const int read = ReadWholeFile(path, &data, &size); read != kImageOk) return read;
    WebPBitstreamFeatures features;
    if (WebPGetFeatures(data.get(), size, &features) != VP8_STATUS_OK) {
        return FailFrames(kFramesBroken, path, kImageBadData);
    }
    if (features.width > kWebpMaxSide || features.height > kWebpMaxSide) {
        return FailSideTooLarge(path, features.width, features.height, kWebpMaxSide);
    }
    // The canvas and the frames, from the demuxer, so the budget is checked before the animation
    // decoder takes a canvas of its own.
    const WebPData file{data.get(), size};
    {
        // The demuxer reads from `data` without copying it, and is released at the end of this
        // block, before the decoder is created.
        const DemuxHandle demux(WebPDemux(&file));
        if (!demux) return FailFrames(kFramesBroken, path, kImageBadData);
        const uint32_t frameCount = WebPDemuxGetI(demux.get(), WEBP_FF_FRAME_COUNT);
        frames->width = static_cast<int>(WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_WIDTH));
        frames->height = static_cast<int>(WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_HEIGHT));
        // The upper bound keeps the cast to int below from turning negative.
        if (frameCount < 1 || frameCount > static_cast<uint32_t>(INT32_MAX)) {
            return FailFrames(kFramesBroken, path, kImageBadData);
        }
        const int made = AllocateFrames(path, static_cast<int>(frameCount), pixelBudget, frames);
        if (made != kImageOk) return made;
    }
    WebPAnimDecoderOptions options;
    // Fails when the libwebp headers built against and the library in use do not match.
    if (!WebPAnimDecoderOptionsInit(&options))
        return FailFrames(kFramesBroken, path, kImageBadData);
    options.color_mode = MODE_RGBA;  // straight alpha, as every picture module keeps it
    options.use_threads = 0;
    const AnimDecoderHandle decoder(WebPAnimDecoderNew(&file, &options));
    if (!decoder) return FailFrames(kFramesBroken, path, kImageBadData);
    WebPAnimInfo info;
    const int frameCount = frames->frameCount;
    // The decoder must agree with the demuxer's numbers, which sized the block; a different canvas
    // would make the copies below read or place the wrong amount.
    if (!WebPAnimDecoderGetInfo(decoder.get(), &info) ||
        info.canvas_width != static_cast<uint32_t>(frames->width) ||
        info.canvas_height != static_cast<uint32_t>(frames->height) ||
        info.frame_count != static_cast<uint32_t>(frameCount)) {
        return FailFrames(kFramesBroken, path, kImageBadData);
    }
    // WebP already counts plays with 0 for endless, so unlike GIF nothing is added; the cap makes
    // the unsigned count fit an int.
    frames->plays = static_cast<int>(std::min<uint32_t>(info.loop_count, INT32_MAX));
    const size_t canvasBytes = CanvasBytes(*frames);
    int previousEnd = 0;
    for (int i = 0; i < frameCount; ++i) {
        uint8_t* canvas = nullptr;
        int end = 0;
        if (!WebPAnimDecoderHasMoreFrames(decoder.get()) ||
            !WebPAnimDecoderGetNext(decoder.get(), &canvas, &end)) {
            return FailFrames(kFramesBroken, path, kImageBadData);
        }
        // `canvas` belongs to the decoder and is reused by its next call, so the pixels are copied
        // out at once.
        std::memcpy(frames->pixels.get() + size_t(i) * canvasBytes, canvas, canvasBytes);
        // libwebp gives the time at which a frame ends, counted from the start. Ends of 100, 250
        // and 400 become delays of 100, 150 and 150.
        frames->delaysMs[size_t(i)] = PlayedDelayMs(end - previousEnd);
        previousEnd = end;
    }
    return kImageOk;
}

}  // namespace

AnimationFrames ReadFrames(const char* path, uint64_t pixelBudget, FramesDecoder decode) {
    AnimationFrames frames;
    {
        // The inner block ends the capture before the result is tidied and returned, since it
        // holds pointers to two of its members.
        const ScopedReaderCapture capture(&frames.detail, &frames.oversized);
        frames.code = decode(path, pixelBudget, &frames);
    }
    // A decoder can fail midway, with the size set and some frames filled. Clearing them keeps a
    // partial animation from reaching the caller, while the code and the captured `detail` and
    // `oversized` stay to explain the failure.
    if (frames.code != kImageOk) {
        frames.pixels.reset();
        frames.frameCount = 0;
        frames.delaysMs.clear();
        frames.width = 0;
        frames.height = 0;
    }
    return frames;
}

int PlayedDelayMs(int declaredMs) {
    // The limit is inclusive, and zero or negative delays are replaced too, so a WebP whose end
    // times do not advance still gets a usable delay.
    return declaredMs <= kShortDelayMs ? kShortDelayPlaysAsMs : declaredMs;
}

// `index` is not checked and must lie from 0 to frameCount - 1. The pointer is borrowed from
// `frames` and lasts as long as its block does; after a failed read there is no block to point
// into.
const uint8_t* FramePixels(const AnimationFrames& frames, int index) {
    return frames.pixels.get() + size_t(index) * CanvasBytes(frames);
}

AnimationFrames ReadGifFrames(const char* path, uint64_t pixelBudget) {
    return ReadFrames(path, pixelBudget, DecodeGifFrames);
}

AnimationFrames ReadWebpFrames(const char* path, uint64_t pixelBudget) {
    return ReadFrames(path, pixelBudget, DecodeWebpFrames);
}
