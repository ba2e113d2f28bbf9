#include "image/png_frames.h"

#include <libdeflate.h>
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "image/frame_reading.h"
#include "image/png_library.h"

namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr size_t kIhdrBytes = 13;
constexpr size_t kActlBytes = 8;
constexpr size_t kFctlBytes = 26;
constexpr size_t kSequenceBytes = 4;
// A chunk's length, its type and its CRC around its data.
constexpr size_t kChunkFrameBytes = 12;
constexpr uint32_t kMaxChunkLength = 0x7FFFFFFF;

enum DisposeOp : uint8_t { kDisposeNone = 0, kDisposeBackground = 1, kDisposePrevious = 2 };
enum BlendOp : uint8_t { kBlendSource = 0, kBlendOver = 1 };

uint32_t Be32(const uint8_t* b) {
    return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | uint32_t(b[3]);
}
uint16_t Be16(const uint8_t* b) {
    return static_cast<uint16_t>(b[0] << 8 | b[1]);
}
void PutBe32(uint32_t value, uint8_t* b) {
    b[0] = static_cast<uint8_t>(value >> 24);
    b[1] = static_cast<uint8_t>(value >> 16);
    b[2] = static_cast<uint8_t>(value >> 8);
    b[3] = static_cast<uint8_t>(value);
}

struct ByteRange {
    const uint8_t* data = nullptr;
    size_t size = 0;
};

// One frame as its fcTL declares it, with the pieces of its zlib stream.
struct FrameControl {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t x = 0;
    uint32_t y = 0;
    uint16_t delayNumerator = 0;
    uint16_t delayDenominator = 0;
    uint8_t dispose = kDisposeNone;
    uint8_t blend = kBlendSource;
    std::vector<ByteRange> data;
};

// What the chunks say, before any image data is decoded.
struct PngLayout {
    const uint8_t* header = nullptr;  // IHDR's data
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<ByteRange> colourChunks;  // PLTE and tRNS, whole (length to CRC)
    std::vector<ByteRange> defaultImage;  // the IDAT chunks' data
    bool animated = false;
    bool defaultIsFrame = false;  // an fcTL came before the image data
    uint32_t declaredFrames = 0;
    uint32_t plays = 0;
    std::vector<FrameControl> frames;  // the animation; the picture alone without acTL
};

bool IsType(const uint8_t* type, const char* name) {
    return std::memcmp(type, name, 4) == 0;
}

// A frame's fcTL, checked against the canvas: inside it, a disposal and a blending the format
// knows. False when it is not.
bool ReadFrameControl(const uint8_t* data, const PngLayout& layout, FrameControl* frame) {
    frame->width = Be32(data + 4);
    frame->height = Be32(data + 8);
    frame->x = Be32(data + 12);
    frame->y = Be32(data + 16);
    frame->delayNumerator = Be16(data + 20);
    frame->delayDenominator = Be16(data + 22);
    frame->dispose = data[24];
    frame->blend = data[25];
    return frame->width > 0 && frame->height > 0 &&
           uint64_t(frame->x) + frame->width <= layout.width &&
           uint64_t(frame->y) + frame->height <= layout.height && frame->dispose <= 2 &&
           frame->blend <= 1;
}

// Walks the chunks and gathers the frames. False when the file is damaged: a chunk cut short or
// with a wrong CRC among those read, frames out of sequence or not adding up to acTL's count.
bool ReadLayout(const uint8_t* file, size_t size, PngLayout* layout) {
    if (size < sizeof kSignature || std::memcmp(file, kSignature, sizeof kSignature) != 0) {
        return false;
    }
    uint32_t nextSequence = 0;
    bool imageDataSeen = false;
    bool imageDataEnded = false;  // a chunk other than IDAT came after the IDAT chunks
    for (size_t at = sizeof kSignature; at < size;) {
        if (size - at < kChunkFrameBytes) return false;
        const uint32_t length = Be32(file + at);
        if (length > kMaxChunkLength || size - at - kChunkFrameBytes < length) return false;
        const uint8_t* type = file + at + 4;
        const uint8_t* data = type + 4;
        const ByteRange whole{file + at, kChunkFrameBytes + length};
        at += kChunkFrameBytes + length;
        if (layout->header == nullptr && !IsType(type, "IHDR")) return false;
        const bool read = IsType(type, "IHDR") || IsType(type, "PLTE") || IsType(type, "tRNS") ||
                          IsType(type, "IDAT") || IsType(type, "acTL") || IsType(type, "fcTL") ||
                          IsType(type, "fdAT");
        if (read && libdeflate_crc32(0, type, length + 4) != Be32(data + length)) return false;
        if (IsType(type, "IEND")) break;
        if (imageDataSeen && !IsType(type, "IDAT")) imageDataEnded = true;
        if (IsType(type, "IHDR")) {
            if (layout->header != nullptr || length != kIhdrBytes) return false;
            layout->header = data;
            layout->width = Be32(data);
            layout->height = Be32(data + 4);
        } else if (IsType(type, "PLTE") || IsType(type, "tRNS")) {
            if (!imageDataSeen) layout->colourChunks.push_back(whole);
        } else if (IsType(type, "acTL")) {
            // After the image data the file is a still picture, as browsers show it.
            if (imageDataSeen || layout->animated || length != kActlBytes) continue;
            layout->animated = true;
            layout->declaredFrames = Be32(data);
            layout->plays = Be32(data + 4);
            if (layout->declaredFrames == 0) return false;
        } else if (IsType(type, "IDAT")) {
            if (imageDataEnded) return false;
            imageDataSeen = true;
            layout->defaultImage.push_back({data, length});
            // An fcTL before the image data makes the default image the first frame.
            if (layout->defaultIsFrame) layout->frames[0].data.push_back({data, length});
        } else if (layout->animated && IsType(type, "fcTL")) {
            if (length != kFctlBytes || Be32(data) != nextSequence++) return false;
            if (!layout->frames.empty() && layout->frames.back().data.empty()) return false;
            if (layout->frames.size() >= layout->declaredFrames) return false;
            FrameControl frame;
            if (!ReadFrameControl(data, *layout, &frame)) return false;
            // The default image as a frame covers the canvas.
            if (!imageDataSeen &&
                (!layout->frames.empty() || frame.width != layout->width ||
                 frame.height != layout->height || frame.x != 0 || frame.y != 0)) {
                return false;
            }
            layout->defaultIsFrame = layout->defaultIsFrame || !imageDataSeen;
            layout->frames.push_back(std::move(frame));
        } else if (layout->animated && IsType(type, "fdAT")) {
            if (length < kSequenceBytes || Be32(data) != nextSequence++) return false;
            // fdAT belongs to a frame whose fcTL follows the image data.
            if (layout->frames.empty() || !imageDataSeen) return false;
            if (layout->defaultIsFrame && layout->frames.size() == 1) return false;
            layout->frames.back().data.push_back({data + kSequenceBytes, length - kSequenceBytes});
        }
    }
    if (layout->header == nullptr || layout->defaultImage.empty()) return false;
    if (!layout->animated) {
        FrameControl picture;
        picture.width = layout->width;
        picture.height = layout->height;
        picture.data = layout->defaultImage;
        layout->frames.push_back(std::move(picture));
        return true;
    }
    return layout->frames.size() == layout->declaredFrames && !layout->frames.back().data.empty();
}

// Appends a chunk of `type` holding `pieces` one after another, with its CRC.
uint8_t* PutChunk(const char* type, const ByteRange* pieces, size_t count, uint8_t* to) {
    size_t length = 0;
    for (size_t i = 0; i < count; ++i) length += pieces[i].size;
    PutBe32(static_cast<uint32_t>(length), to);
    std::memcpy(to + 4, type, 4);
    uint8_t* data = to + 8;
    for (size_t i = 0; i < count; ++i) {
        if (pieces[i].size != 0) std::memcpy(data, pieces[i].data, pieces[i].size);
        data += pieces[i].size;
    }
    PutBe32(libdeflate_crc32(0, to + 4, length + 4), data);
    return data + 4;
}

// A PNG file holding one frame: the signature, an IHDR of the frame's size with the file's bit
// depth, colour type and interlacing, the file's PLTE and tRNS, the frame's image data as IDAT
// chunks and IEND. False when its size does not fit or the memory is not there.
bool AssembleFramePng(const PngLayout& layout, const FrameControl& frame, PixelBlock* png,
                      size_t* size) {
    size_t bytes = sizeof kSignature + 3 * kChunkFrameBytes + kIhdrBytes;
    for (const ByteRange& chunk : layout.colourChunks) bytes += chunk.size;
    for (const ByteRange& piece : frame.data) {
        if (piece.size > kMaxChunkLength) return false;
        bytes += kChunkFrameBytes + piece.size;
    }
    *png = AllocateBlock(bytes);
    if (!*png) return false;
    uint8_t* to = png->get();
    std::memcpy(to, kSignature, sizeof kSignature);
    to += sizeof kSignature;
    uint8_t header[kIhdrBytes];
    std::memcpy(header, layout.header, kIhdrBytes);
    PutBe32(frame.width, header);
    PutBe32(frame.height, header + 4);
    const ByteRange headerPiece{header, kIhdrBytes};
    to = PutChunk("IHDR", &headerPiece, 1, to);
    for (const ByteRange& chunk : layout.colourChunks) {
        std::memcpy(to, chunk.data, chunk.size);
        to += chunk.size;
    }
    for (const ByteRange& piece : frame.data) to = PutChunk("IDAT", &piece, 1, to);
    to = PutChunk("IEND", nullptr, 0, to);
    *size = static_cast<size_t>(to - png->get());
    return true;
}

struct MemoryInput {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
};

void ReadFromMemory(png_structp png, png_bytep bytes, size_t length) {
    MemoryInput* input = static_cast<MemoryInput*>(png_get_io_ptr(png));
    if (input->size - input->at < length) png_error(png, "frame data ends early");
    std::memcpy(bytes, input->data + input->at, length);
    input->at += length;
}

// libpng's state for one frame, destroyed on every return; it lives in the caller of the
// function that sets the recovery point, so a jump back never skips a destructor.
struct FrameReadState {
    MemoryInput input{nullptr, 0};
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::unique_ptr<png_bytep[]> rows;

    ~FrameReadState() {
        if (png != nullptr)
            png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
    }
};

// Decodes the frame's PNG into `pixels`, width x height 8-bit RGBA: palette entries become
// colours with the palette's transparency as alpha, tRNS gives alpha to grey and truecolour,
// grey becomes R,G,B, 16-bit samples are cut to their high byte. Nothing here owns memory.
int DecodeFrameRows(FrameReadState* state, uint32_t width, uint32_t height) {
    if (setjmp(png_jmpbuf(state->png))) return kImageBadData;
    png_set_read_fn(state->png, &state->input, ReadFromMemory);
    png_read_info(state->png, state->info);
    png_uint_32 fileWidth = 0;
    png_uint_32 fileHeight = 0;
    int bitDepth = 0;
    int colorType = 0;
    png_get_IHDR(state->png, state->info, &fileWidth, &fileHeight, &bitDepth, &colorType, nullptr,
                 nullptr, nullptr);
    if (fileWidth != width || fileHeight != height) png_error(state->png, "frame size changed");
    const bool transparency = png_get_valid(state->png, state->info, PNG_INFO_tRNS) != 0;
    if (colorType == PNG_COLOR_TYPE_PALETTE || transparency) png_set_expand(state->png);
    if ((colorType & PNG_COLOR_MASK_COLOR) == 0) {
        if (bitDepth < 8) png_set_expand_gray_1_2_4_to_8(state->png);
        png_set_gray_to_rgb(state->png);
    }
    if (bitDepth == 16) png_set_strip_16(state->png);
    if ((colorType & PNG_COLOR_MASK_ALPHA) == 0 && !transparency) {
        png_set_add_alpha(state->png, 0xFF, PNG_FILLER_AFTER);
    }
    png_set_interlace_handling(state->png);
    png_read_update_info(state->png, state->info);
    if (png_get_rowbytes(state->png, state->info) != size_t(width) * 4 ||
        png_get_bit_depth(state->png, state->info) != 8) {
        png_error(state->png, "rows are not 8-bit RGBA");
    }
    png_read_image(state->png, state->rows.get());
    return kImageOk;
}

int DecodeFrame(const PngLayout& layout, const FrameControl& frame, uint8_t* pixels) {
    PixelBlock png;
    size_t size = 0;
    if (!AssembleFramePng(layout, frame, &png, &size)) return kImageNoMemory;
    FrameReadState state;
    state.input = {png.get(), size};
    state.rows.reset(new (std::nothrow) png_bytep[frame.height]);
    if (!state.rows) return kImageNoMemory;
    for (size_t y = 0; y < frame.height; ++y) {
        state.rows[y] = pixels + y * size_t(frame.width) * 4;
    }
    state.png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngLibraryError, PngLibraryWarning);
    if (state.png != nullptr) state.info = png_create_info_struct(state.png);
    if (state.png == nullptr || state.info == nullptr) return kImageNoMemory;
    return DecodeFrameRows(&state, frame.width, frame.height);
}

// Draws the decoded frame on the canvas: `source` replaces the rectangle, alpha too; `over`
// lays it over what is there, straight alpha on straight alpha.
void BlendFrame(const FrameControl& frame, const uint8_t* pixels, int canvasWidth,
                uint8_t* canvas) {
    const size_t canvasRow = size_t(canvasWidth) * 4;
    const size_t frameRow = size_t(frame.width) * 4;
    for (size_t y = 0; y < frame.height; ++y) {
        const uint8_t* from = pixels + y * frameRow;
        uint8_t* to = canvas + (frame.y + y) * canvasRow + size_t(frame.x) * 4;
        if (frame.blend == kBlendSource) {
            std::memcpy(to, from, frameRow);
            continue;
        }
        for (size_t x = 0; x < frame.width; ++x, from += 4, to += 4) {
            const uint32_t sourceAlpha = from[3];
            if (sourceAlpha == 0) continue;
            if (sourceAlpha == 255 || to[3] == 0) {
                std::memcpy(to, from, 4);
                continue;
            }
            const uint32_t sourceWeight = sourceAlpha * 255;
            const uint32_t targetWeight = (255 - sourceAlpha) * to[3];
            const uint32_t alpha = sourceWeight + targetWeight;
            for (int c = 0; c < 3; ++c) {
                to[c] =
                    static_cast<uint8_t>((from[c] * sourceWeight + to[c] * targetWeight) / alpha);
            }
            to[3] = static_cast<uint8_t>(alpha / 255);
        }
    }
}

// Puts `from`'s pixels of the frame's rectangle into `to`; with `from` null, transparent black.
void RestoreRect(const FrameControl& frame, int canvasWidth, const uint8_t* from, uint8_t* to) {
    const size_t canvasRow = size_t(canvasWidth) * 4;
    for (size_t y = frame.y; y < size_t(frame.y) + frame.height; ++y) {
        const size_t at = y * canvasRow + size_t(frame.x) * 4;
        if (from == nullptr) {
            std::memset(to + at, 0, size_t(frame.width) * 4);
        } else {
            std::memcpy(to + at, from + at, size_t(frame.width) * 4);
        }
    }
}

// The delay num/den seconds in milliseconds, rounded; a denominator of 0 means 100.
int DelayMs(const FrameControl& frame) {
    const uint32_t denominator = frame.delayDenominator == 0 ? 100 : frame.delayDenominator;
    return static_cast<int>((uint32_t(frame.delayNumerator) * 1000 + denominator / 2) /
                            denominator);
}

int DecodePngFrames(const char* path, uint64_t pixelBudget, AnimationFrames* frames) {
    PixelBlock data;
    size_t size = 0;
    if (const int read = ReadWholeFile(path, &data, &size); read != kImageOk) return read;
    PngLayout layout;
    if (!ReadLayout(data.get(), size, &layout)) {
        return FailFrames(kFramesBroken, path, kImageBadData);
    }
    if (layout.width > PNG_USER_WIDTH_MAX || layout.height > PNG_USER_HEIGHT_MAX) {
        const int limit =
            layout.width > PNG_USER_WIDTH_MAX ? PNG_USER_WIDTH_MAX : PNG_USER_HEIGHT_MAX;
        return FailSideTooLarge(path, static_cast<int>(std::min<uint32_t>(layout.width, INT32_MAX)),
                                static_cast<int>(std::min<uint32_t>(layout.height, INT32_MAX)),
                                limit);
    }
    frames->width = static_cast<int>(layout.width);
    frames->height = static_cast<int>(layout.height);
    const int frameCount = static_cast<int>(layout.frames.size());
    if (const int made = AllocateFrames(path, frameCount, pixelBudget, frames); made != kImageOk) {
        return made;
    }
    frames->plays =
        layout.animated ? static_cast<int>(std::min<uint32_t>(layout.plays, INT32_MAX)) : 1;
    const size_t canvasBytes = CanvasBytes(*frames);
    PixelBlock canvas = AllocateBlock(canvasBytes);
    PixelBlock previous = AllocateBlock(canvasBytes);
    PixelBlock decoded = AllocateBlock(canvasBytes);
    if (!canvas || !previous || !decoded) {
        return FailFrames(kFramesNoMemory, path, kImageNoMemory);
    }
    std::memset(canvas.get(), 0, canvasBytes);
    for (int i = 0; i < frameCount; ++i) {
        const FrameControl& frame = layout.frames[size_t(i)];
        const int decodedFrame = DecodeFrame(layout, frame, decoded.get());
        if (decodedFrame == kImageNoMemory) {
            return FailFrames(kFramesNoMemory, path, kImageNoMemory);
        }
        if (decodedFrame != kImageOk) return FailFrames(kFramesBroken, path, kImageBadData);
        // Disposal to previous on the first frame clears to the transparent canvas it began on.
        const uint8_t dispose = i == 0 && frame.dispose == kDisposePrevious
                                    ? uint8_t{kDisposeBackground}
                                    : frame.dispose;
        if (dispose == kDisposePrevious) std::memcpy(previous.get(), canvas.get(), canvasBytes);
        BlendFrame(frame, decoded.get(), frames->width, canvas.get());
        std::memcpy(frames->pixels.get() + size_t(i) * canvasBytes, canvas.get(), canvasBytes);
        if (layout.animated) frames->delaysMs[size_t(i)] = PlayedDelayMs(DelayMs(frame));
        if (dispose == kDisposeBackground) {
            RestoreRect(frame, frames->width, nullptr, canvas.get());
        } else if (dispose == kDisposePrevious) {
            RestoreRect(frame, frames->width, previous.get(), canvas.get());
        }
    }
    return kImageOk;
}

}  // namespace

AnimationFrames ReadPngFrames(const char* path, uint64_t pixelBudget) {
    return ReadFrames(path, pixelBudget, DecodePngFrames);
}
