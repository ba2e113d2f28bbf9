#include "image/gif_file.h"

#include <gif_lib.h>

#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>

#include "base/diagnostics.h"
#include "image/file_handle.h"

namespace {

// The reader's messages; "%s" is the file's path.
enum Message { kNotGif, kBroken, kNoMemory, kMessageCount };
constexpr const char* kMessages[] = {
    "File [%s] is not GIF.\n",
    "File [%s] data is broken.\n",
    "GIFFile memory allocate error.\n",
};
static_assert(std::size(kMessages) == kMessageCount);

int Fail(Message message, const char* path, int result) {
    PrintMessage(kMessages[message], path);
    return result;
}

// A logical screen or a frame wider or taller than the reader takes.
int FailTooLarge(const char* path, int width, int height) {
    ReportOversizedPicture(path, {static_cast<uint64_t>(width), static_cast<uint64_t>(height),
                                  static_cast<uint64_t>(kGifMaxSide), false});
    return kImageTooLarge;
}

// The stream giflib reads through ReadFromStream. Old GIFs often end inside the first frame's
// last data sub-block, or lack the sub-block that ends the frame, after every pixel is there.
// giflib asks for the whole rest of the frame's data once the last pixel is decoded and refuses
// the frame when the file cannot give it. So, inside the frame's data, the stream hands giflib a
// sub-block cut short as a shorter sub-block and the end of the file as the end of the frame's
// data. Pixels are never made up: a frame whose codes end before its last pixel still fails in
// giflib, as it should.
struct GifStream {
    FILE* file = nullptr;
    bool inFrameData = false;  // between the frame's LZW code size and the end of its sub-blocks
    GifByteType block[255] = {};
    size_t blockBytes = 0;  // the bytes of the current sub-block that the file holds
    size_t blockAt = 0;     // how many of them giflib has read
};

// The next byte giflib reads inside the frame's data.
GifByteType NextFrameDataByte(GifStream* stream) {
    if (stream->blockAt < stream->blockBytes) return stream->block[stream->blockAt++];
    // A sub-block's length comes next; its bytes are read at once, to learn how many there are.
    const int declared = std::fgetc(stream->file);
    const size_t present =
        declared == EOF ? 0
                        : std::fread(stream->block, 1, static_cast<size_t>(declared), stream->file);
    stream->blockBytes = present;
    stream->blockAt = 0;
    if (present == 0) stream->inFrameData = false;  // the end of the data, written or not
    return static_cast<GifByteType>(present);
}

int ReadFromStream(GifFileType* gif, GifByteType* bytes, int length) {
    GifStream* stream = static_cast<GifStream*>(gif->UserData);
    if (length <= 0) return 0;
    if (!stream->inFrameData) {
        return static_cast<int>(std::fread(bytes, 1, static_cast<size_t>(length), stream->file));
    }
    int given = 0;
    while (given < length && stream->inFrameData) bytes[given++] = NextFrameDataByte(stream);
    // After the end of the frame's data the file goes on as it is.
    if (given < length) {
        given += static_cast<int>(
            std::fread(bytes + given, 1, static_cast<size_t>(length - given), stream->file));
    }
    return given;
}

struct GifCloser {
    void operator()(GifFileType* gif) const {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};
using GifHandle = std::unique_ptr<GifFileType, GifCloser>;

constexpr int kNoTransparency = -1;

// The transparent index of a graphic control extension, or kNoTransparency.
int TransparentIndexOf(const GifByteType* extension) {
    GraphicsControlBlock control;
    if (DGifExtensionToGCB(extension[0], extension + 1, &control) != GIF_OK) return kNoTransparency;
    return control.TransparentColor;
}

// Skips the rest of an extension's sub-blocks, keeping a graphic control block's transparency.
bool ReadExtension(GifFileType* gif, int* transparentIndex) {
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(gif, &code, &block) != GIF_OK) return false;
    if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr && block[0] >= 4) {
        *transparentIndex = TransparentIndexOf(block);
    }
    while (block != nullptr) {
        if (DGifGetExtensionNext(gif, &block) != GIF_OK) return false;
    }
    return true;
}

// The frame's rows in the order an interlaced frame stores them: every 8th from 0, every 8th
// from 4, every 4th from 2, every 2nd from 1.
int StoredRowToFrameRow(int stored, int height, bool interlaced) {
    if (!interlaced) return stored;
    constexpr int kStart[4] = {0, 4, 2, 1};
    constexpr int kStep[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass) {
        const int rows =
            kStart[pass] < height ? (height - kStart[pass] + kStep[pass] - 1) / kStep[pass] : 0;
        if (stored < rows) return kStart[pass] + stored * kStep[pass];
        stored -= rows;
    }
    return height;  // not reached for stored < height
}

// Decodes the first frame's indices row by row into the screen's RGBA block (transparent black
// where the frame does not reach).
int ReadFirstFrame(GifFileType* gif, const char* path, int transparentIndex, uint8_t* block) {
    const GifImageDesc& frame = gif->Image;
    const ColorMapObject* map = frame.ColorMap != nullptr ? frame.ColorMap : gif->SColorMap;
    uint8_t colors[256][4] = {};
    for (int i = 0; i < 256; ++i) colors[i][3] = 255;  // indices beyond the map: opaque black
    for (int i = 0; i < map->ColorCount && i < 256; ++i) {
        colors[i][0] = map->Colors[i].Red;
        colors[i][1] = map->Colors[i].Green;
        colors[i][2] = map->Colors[i].Blue;
    }
    if (transparentIndex >= 0 && transparentIndex < 256) colors[transparentIndex][3] = 0;

    std::unique_ptr<GifPixelType[]> row(new (std::nothrow)
                                            GifPixelType[static_cast<size_t>(frame.Width)]);
    if (!row) return Fail(kNoMemory, path, kImageNoMemory);
    const size_t screenRow = static_cast<size_t>(gif->SWidth) * 4;
    for (int stored = 0; stored < frame.Height; ++stored) {
        if (DGifGetLine(gif, row.get(), frame.Width) != GIF_OK) {
            return Fail(kBroken, path, kImageBadData);
        }
        const int y = frame.Top + StoredRowToFrameRow(stored, frame.Height, frame.Interlace);
        if (y >= gif->SHeight) continue;
        uint8_t* target = block + static_cast<size_t>(y) * screenRow;
        for (int x = 0; x < frame.Width && frame.Left + x < gif->SWidth; ++x) {
            std::memcpy(target + static_cast<size_t>(frame.Left + x) * 4, colors[row[x]], 4);
        }
    }
    return kImageOk;
}

}  // namespace

namespace {

int DecodeGif(const char* path, PictureResult* read) {
    StdioFile file = OpenFile(path, "rb");
    if (!file) return kImageCannotOpen;

    GifStream stream;
    stream.file = file.get();
    int error = 0;
    GifHandle gif(DGifOpen(&stream, ReadFromStream, &error));
    if (!gif) {
        if (error == D_GIF_ERR_NOT_ENOUGH_MEM) return Fail(kNoMemory, path, kImageNoMemory);
        if (error == D_GIF_ERR_NOT_GIF_FILE) return Fail(kNotGif, path, kImageBadData);
        return Fail(kBroken, path, kImageBadData);  // the screen or its colour map cut short
    }
    if (gif->SWidth < 1 || gif->SHeight < 1) return Fail(kBroken, path, kImageBadData);
    if (gif->SWidth > kGifMaxSide || gif->SHeight > kGifMaxSide) {
        return FailTooLarge(path, gif->SWidth, gif->SHeight);
    }

    // Up to the first frame: extensions before it may name its transparent colour.
    int transparentIndex = kNoTransparency;
    while (true) {
        GifRecordType record = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif.get(), &record) != GIF_OK) {
            return Fail(kBroken, path, kImageBadData);
        }
        if (record == IMAGE_DESC_RECORD_TYPE) break;
        if (record == EXTENSION_RECORD_TYPE) {
            if (!ReadExtension(gif.get(), &transparentIndex)) {
                return Fail(kBroken, path, kImageBadData);
            }
            continue;
        }
        // The end of the file, or a record giflib does not know, before any frame.
        return Fail(kBroken, path, kImageBadData);
    }
    if (DGifGetImageDesc(gif.get()) != GIF_OK) return Fail(kBroken, path, kImageBadData);
    // giflib has read the LZW code size; the frame's sub-blocks follow.
    stream.inFrameData = true;
    // A frame without colours or pixels is refused before the screen's block is obtained.
    const GifImageDesc& frame = gif->Image;
    if ((frame.ColorMap == nullptr && gif->SColorMap == nullptr) || frame.Width < 1 ||
        frame.Height < 1) {
        return Fail(kBroken, path, kImageBadData);
    }
    if (frame.Width > kGifMaxSide || frame.Height > kGifMaxSide) {
        return FailTooLarge(path, frame.Width, frame.Height);
    }

    size_t bytes = 0;
    PixelBlock block;
    if (CheckedImageBytes(gif->SWidth, gif->SHeight, 4, &bytes)) block = AllocateBlock(bytes);
    if (!block) return Fail(kNoMemory, path, kImageNoMemory);
    std::memset(block.get(), 0, bytes);
    const int result = ReadFirstFrame(gif.get(), path, transparentIndex, block.get());
    if (result != kImageOk) return result;

    read->width = gif->SWidth;
    read->height = gif->SHeight;
    read->pixels = std::move(block);
    return kImageOk;
}

}  // namespace

PictureResult LoadGif(const char* path) {
    return ReadPicture(path, DecodeGif);
}
