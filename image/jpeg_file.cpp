#include "image/jpeg_file.h"

#include <csetjmp>
#include <cstddef>
#include <cstdio>

// jpeglib.h uses size_t and FILE without including their headers, and jerror.h needs it.
#include <jpeglib.h>
// After jpeglib.h.
#include <jerror.h>

#include <algorithm>
#include <iterator>

#include "base/diagnostics.h"
#include "image/file_handle.h"

namespace {

// The library's error manager followed by the point a library error jumps back to.
struct JpegErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf recovery;
};

// The reader's error exit: prints the library's message, then our line, then jumps back to the
// recovery point of the JpegErrorManager that `common->err` points into.
[[noreturn]] void JpegErrorExit(j_common_ptr common);

// The module's messages; none names the file.
enum Message { kLibraryError, kNotCompleted, kLibraryNoMemory, kMessageCount };
constexpr const char* kMessages[] = {
    "Libjpeg error is occured.\n",
    "Libjpeg error is occured. Data is not completed.\n",
    "Libjpeg memory allocate error.\n",
};
static_assert(std::size(kMessages) == kMessageCount);

// Prints `message`; the library's error exit jumps back afterwards rather than return.
void Report(Message message) {
    PrintMessage(kMessages[message], nullptr);
}

// Prints `message` and gives back `result`, the code to return.
int Fail(Message message, int result) {
    Report(message);
    return result;
}

constexpr int kJpegQuality = 100;

// The library's own lines (an error, the first warning), as its default prints them, but through
// the diagnostics so that a batch on several threads keeps each file's lines together.
void JpegOutputMessage(j_common_ptr common) {
    char text[JMSG_LENGTH_MAX];
    (*common->err->format_message)(common, text);
    PrintLibraryLine("", text);
}

// The writer's error exit: prints the library's message and jumps back; the writer's recovery
// point prints our line.
[[noreturn]] void JpegWriteErrorExit(j_common_ptr common) {
    (*common->err->output_message)(common);
    std::longjmp(reinterpret_cast<JpegErrorManager*>(common->err)->recovery, 1);
}

// Everything one read owns, released on every return. It lives in the caller of the function
// that sets the recovery point, so a jump back never skips a destructor.
struct JpegReadState {
    JpegErrorManager error{};
    jpeg_decompress_struct info{};
    StdioFile file;
    PixelBlock block;

    ~JpegReadState() { jpeg_destroy_decompress(&info); }
};

struct JpegWriteState {
    JpegErrorManager error{};
    jpeg_compress_struct info{};
    StdioFile file;

    ~JpegWriteState() { jpeg_destroy_compress(&info); }
};

// x * y / 255, rounded, as Pillow computes it when it turns CMYK into RGB.
inline uint8_t MulDiv255(uint32_t x, uint32_t y) {
    const uint32_t product = x * y + 128;
    return static_cast<uint8_t>(((product >> 8) + product) >> 8);
}

// Turns one decoded row of `components` samples a pixel (grey; red, green, blue; or cyan,
// magenta, yellow, black) into RGBA. Adobe's CMYK and YCCK files store the inks inverted.
void RowToRgba(const uint8_t* source, uint8_t* target, JDIMENSION width, int components,
               bool invertedInks) {
    switch (components) {
        case 1:
            for (JDIMENSION x = 0; x < width; ++x) {
                target[0] = target[1] = target[2] = source[x];
                target[3] = 255;
                target += 4;
            }
            break;
        case 3:
            for (JDIMENSION x = 0; x < width; ++x) {
                target[0] = source[0];
                target[1] = source[1];
                target[2] = source[2];
                target[3] = 255;
                source += 3;
                target += 4;
            }
            break;
        default:
            for (JDIMENSION x = 0; x < width; ++x) {
                uint8_t ink[4];
                for (int c = 0; c < 4; ++c) {
                    ink[c] = invertedInks ? static_cast<uint8_t>(255 - source[c]) : source[c];
                }
                const uint32_t paper = 255u - ink[3];
                for (int c = 0; c < 3; ++c) {
                    target[c] = static_cast<uint8_t>(paper - MulDiv255(ink[c], paper));
                }
                target[3] = 255;
                source += 4;
                target += 4;
            }
            break;
    }
}

// Reads the rows one at a time into the block. A warning while they are decoded (a file cut
// short, damaged entropy-coded data) means the picture is not complete.
int ReadJpegRows(JpegReadState* state, long warnings) {
    jpeg_decompress_struct* info = &state->info;
    const int components = info->output_components;
    JSAMPARRAY row = (*info->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(info), JPOOL_IMAGE,
                                                info->output_width * components, 1);
    size_t bytes = 0;
    if (CheckedImageBytes(info->image_width, info->image_height, 4, &bytes)) {
        state->block = AllocateBlock(bytes);
    }
    if (!state->block) return Fail(kLibraryNoMemory, kImageNoMemory);
    const size_t imageRow = static_cast<size_t>(info->image_width) * 4;
    const bool invertedInks = components == 4 && info->saw_Adobe_marker;
    while (info->output_scanline < info->output_height) {
        jpeg_read_scanlines(info, row, 1);
        uint8_t* target = state->block.get() + (info->output_scanline - 1) * imageRow;
        RowToRgba(row[0], target, info->image_width, components, invertedInks);
        if (info->err->num_warnings != warnings) return Fail(kNotCompleted, kImageBadData);
    }
    jpeg_finish_decompress(info);
    return kImageOk;
}

// The library's own buffers while decoding: far above what a progressive photograph of 100
// megapixels needs, far below what a lying header can ask for.
constexpr long kJpegDecoderMemoryLimit = 1L << 30;

// The longest side the library decodes.
constexpr uint64_t kJpegMaxSide = JPEG_MAX_DIMENSION;

// The most pixels the reader takes: a block of 1 GB, as for the largest GIF or WebP picture
// (16383 a side). A header alone can declare 4 gigapixels, a 16 GB block.
constexpr uint64_t kJpegMaxPixels = uint64_t{1} << 28;

// The library's errors that mean the picture is larger than the reader takes: a side beyond
// the library's limit, or a picture of several scans whose coefficients do not fit in the
// decoder's memory (the library has nowhere else to keep them).
bool IsSizeError(int code) {
    return code == JERR_IMAGE_TOO_BIG || code == JERR_NO_BACKING_STORE;
}

// What the coefficients of a picture of several scans may take of the decoder's memory: the
// rest is kept for the library's rows and tables, a few megabytes even 65500 pixels wide.
constexpr uint64_t kJpegCoefficientLimit = kJpegDecoderMemoryLimit - (64L << 20);

// The picture of several scans that the library buffers whole, its coefficients two bytes each
// for every 8 x 8 block of every component (rounded up to whole sampling units, as the library
// does), against the decoder's memory. False when it fits; otherwise the limit in pixels for a
// picture of this sampling.
bool CoefficientsExceedLimit(const jpeg_decompress_struct& info, OversizedPicture* picture) {
    uint64_t bytes = 0;
    for (int c = 0; c < info.num_components; ++c) {
        const jpeg_component_info& component = info.comp_info[c];
        const uint64_t across = std::max(component.h_samp_factor, 1);
        const uint64_t down = std::max(component.v_samp_factor, 1);
        const uint64_t blocks = (component.width_in_blocks + across - 1) / across * across *
                                ((component.height_in_blocks + down - 1) / down * down);
        bytes += blocks * DCTSIZE2 * sizeof(JCOEF);
    }
    const uint64_t pixels = uint64_t{info.image_width} * info.image_height;
    if (bytes <= kJpegCoefficientLimit || pixels == 0) return false;
    // At most 65500 x 65500 pixels and 2^30 bytes, so the product stays below 2^64.
    *picture = {info.image_width, info.image_height, kJpegCoefficientLimit * pixels / bytes, true};
    return true;
}

// The size and the limit of a picture the library refused with a size error. The reader checks
// the coefficients before the library does, with room to spare, so the library's own refusal
// for them is not expected; it is told with the same limit.
OversizedPicture SizeErrorPicture(const jpeg_decompress_struct& info) {
    OversizedPicture picture{info.image_width, info.image_height, kJpegMaxSide, false};
    if (info.err->msg_code != JERR_IMAGE_TOO_BIG) CoefficientsExceedLimit(info, &picture);
    return picture;
}

// The colour space the rows are decoded into: grey stays grey, CMYK and YCCK come out as CMYK
// (converted to RGB here, as Pillow does), everything else of three components as RGB.
bool ChooseOutputSpace(jpeg_decompress_struct* info) {
    switch (info->num_components) {
        case 1:
            info->out_color_space = JCS_GRAYSCALE;
            return true;
        case 3:
            return true;
        case 4:
            info->out_color_space = JCS_CMYK;
            return info->jpeg_color_space == JCS_CMYK || info->jpeg_color_space == JCS_YCCK;
        default:
            return false;
    }
}

// A picture of one Huffman-coded scan is decoded row by row into a block obtained first, sized
// by the header alone. Every MCU of such a scan takes at least one bit, so data shorter than a
// bit per MCU runs out before the last row, which fails as a file cut short does; it fails here
// instead, before the block: a damaged file of a few hundred bytes declaring a quarter of a
// gigapixel would otherwise obtain 1 GB first. Pictures of several scans are bounded by the
// decoder's memory cap, and arithmetic coding can spend less than a bit on an MCU, so both are left
// to the decoder.
bool DataCanHoldOneScan(JpegReadState* state) {
    jpeg_decompress_struct* info = &state->info;
    if (info->arith_code || jpeg_has_multiple_scans(info)) return true;
    uint64_t remaining = 0;
    if (!RemainingBytes(state->file.get(), &remaining)) return true;
    const uint64_t mcuWidth = 8 * static_cast<uint64_t>(std::max(info->max_h_samp_factor, 1));
    const uint64_t mcuHeight = 8 * static_cast<uint64_t>(std::max(info->max_v_samp_factor, 1));
    const uint64_t mcus = (info->image_width + mcuWidth - 1) / mcuWidth *
                          ((info->image_height + mcuHeight - 1) / mcuHeight);
    const uint64_t bits = (remaining + info->src->bytes_in_buffer) * 8;
    return bits >= mcus;
}

// After the library jumped back: a size error is told with the picture's size and the limit.
int RecoverFromError(const JpegReadState& state, const char* path) {
    if (!IsSizeError(state.error.pub.msg_code)) return kImageBadData;
    ReportOversizedPicture(path, SizeErrorPicture(state.info));
    return kImageTooLarge;
}

int DecodeJpeg(JpegReadState* state, const char* path) {
    state->info.err = jpeg_std_error(&state->error.pub);
    state->error.pub.error_exit = JpegErrorExit;
    state->error.pub.output_message = JpegOutputMessage;
    if (setjmp(state->error.recovery)) return RecoverFromError(*state, path);
    jpeg_create_decompress(&state->info);
    // A multi-scan picture is buffered whole before its first row, sized by the header alone: a
    // damaged 613-byte file declaring 49157 x 27397 pixels took 3.5 GB and minutes before the
    // data ran out. Past this cap the library reports an error at once.
    state->info.mem->max_memory_to_use = kJpegDecoderMemoryLimit;
    jpeg_stdio_src(&state->info, state->file.get());
    jpeg_read_header(&state->info, TRUE);
    // Sizes first: a picture too large is told so even when its data is short or damaged too.
    OversizedPicture oversized{state->info.image_width, state->info.image_height, kJpegMaxPixels,
                               true};
    if (oversized.width * oversized.height > kJpegMaxPixels ||
        (jpeg_has_multiple_scans(&state->info) &&
         CoefficientsExceedLimit(state->info, &oversized))) {
        ReportOversizedPicture(path, oversized);
        return kImageTooLarge;
    }
    if (!ChooseOutputSpace(&state->info)) return kImageBadData;
    if (!DataCanHoldOneScan(state)) return Fail(kNotCompleted, kImageBadData);
    const int components = state->info.num_components;
    // A multi-scan picture is read whole while decompression starts: a warning there (the data
    // ended early, a scan is corrupt) leaves rows without their detail, as one while the rows
    // are decoded does.
    const long warnings = state->info.err->num_warnings;
    jpeg_start_decompress(&state->info);
    // Without scaling or quantizing, the rows come out with the file's components at the
    // picture's size.
    if (state->info.output_components != components ||
        state->info.output_width != state->info.image_width) {
        return kImageBadData;
    }
    return ReadJpegRows(state, warnings);
}

// Compresses width x height pixels of `bytesPerPixel` bytes (packed R,G,B, or R,G,B and a
// fourth byte the library skips), rows top to bottom. The library takes each row where it lies,
// so no copy of the picture is made.
int EncodeJpeg(JpegWriteState* state, int width, int height, const uint8_t* pixels,
               J_COLOR_SPACE colorSpace, int bytesPerPixel, const char* path, FILE* stream) {
    state->info.err = jpeg_std_error(&state->error.pub);
    state->error.pub.error_exit = JpegWriteErrorExit;
    state->error.pub.output_message = JpegOutputMessage;
    if (setjmp(state->error.recovery)) return Fail(kNotCompleted, kImageBadData);
    jpeg_create_compress(&state->info);
    // A side the format cannot hold is refused before the file is opened, so an existing file
    // stays as it was; the library would refuse it only once compression starts.
    if (width < 1 || height < 1 || width > JPEG_MAX_DIMENSION || height > JPEG_MAX_DIMENSION) {
        return Fail(kNotCompleted, kImageBadData);
    }
    if (stream == nullptr) {
        state->file = OpenPictureFile(path, "wb");
        if (!state->file) return Fail(kNotCompleted, kImageCannotOpen);
    }
    jpeg_stdio_dest(&state->info, stream != nullptr ? stream : state->file.get());
    state->info.image_width = static_cast<JDIMENSION>(width);
    state->info.image_height = static_cast<JDIMENSION>(height);
    state->info.input_components = bytesPerPixel;
    state->info.in_color_space = colorSpace;
    jpeg_set_defaults(&state->info);
    jpeg_set_quality(&state->info, kJpegQuality, TRUE);
    jpeg_start_compress(&state->info, TRUE);
    // The library checked the size when compression started, so the rows are within the block.
    const size_t rowBytes = static_cast<size_t>(width) * static_cast<size_t>(bytesPerPixel);
    while (state->info.next_scanline < state->info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(pixels + state->info.next_scanline * rowBytes);
        jpeg_write_scanlines(&state->info, &row, 1);
    }
    jpeg_finish_compress(&state->info);
    return kImageOk;
}

// Writes the file and closes it (a failing close means bytes lost on the way to the disk), or
// writes to `stream` when given and flushes it.
int WriteJpegFile(int width, int height, const uint8_t* pixels, J_COLOR_SPACE colorSpace,
                  int bytesPerPixel, const char* path, FILE* stream = nullptr) {
    JpegWriteState state;
    const int result =
        EncodeJpeg(&state, width, height, pixels, colorSpace, bytesPerPixel, path, stream);
    if (result != kImageOk) return result;
    const bool written =
        stream != nullptr ? std::fflush(stream) == 0 : std::fclose(state.file.release()) == 0;
    return written ? kImageOk : Fail(kNotCompleted, kImageBadData);
}

void JpegErrorExit(j_common_ptr common) {
    // A picture too large is told by the reader once back, with its size, instead.
    if (!common->is_decompressor || !IsSizeError(common->err->msg_code)) {
        (*common->err->output_message)(common);
        Report(kLibraryError);
    }
    std::longjmp(reinterpret_cast<JpegErrorManager*>(common->err)->recovery, 1);
}

int DecodeJpeg(const char* path, PictureResult* read) {
    JpegReadState state;
    state.file = OpenPictureFile(path, "rb");
    if (!state.file) return kImageCannotOpen;
    const int result = DecodeJpeg(&state, path);
    if (result != kImageOk) return result;

    read->width = static_cast<int>(state.info.image_width);
    read->height = static_cast<int>(state.info.image_height);
    read->pixels = std::move(state.block);
    return kImageOk;
}

}  // namespace

PictureResult LoadJpeg(const char* path) {
    return ReadPicture(path, DecodeJpeg);
}

int SaveJpeg(int width, int height, uint8_t* pixels, const char* path) {
    // The library reads R,G,B out of each four-byte pixel itself (libjpeg-turbo's extended
    // colour spaces), converting the same way as from packed rows.
    return WriteJpegFile(width, height, pixels, JCS_EXT_RGBX, 4, path);
}

int SaveJpegStream(int width, int height, uint8_t* pixels, FILE* stream) {
    return WriteJpegFile(width, height, pixels, JCS_EXT_RGBX, 4, nullptr, stream);
}
