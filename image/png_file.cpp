#include "image/png_file.h"

#include <libdeflate.h>
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <new>

#include "base/diagnostics.h"
#include "image/file_handle.h"
#include "image/png_filter.h"
#include "image/png_image_data.h"
#include "image/png_library.h"

namespace {

// The module's messages; none names the file.
enum Message { kLibraryError, kLibraryNoMemory, kNoMemory, kMessageCount };
constexpr const char* kMessages[] = {
    "Libpng error is occured.\n",
    "Libpng memory allocate error.\n",
    "PNGFile memory allocate error.\n",
};
static_assert(std::size(kMessages) == kMessageCount);

// Prints `message` and gives back `result`, the code to return.
int Fail(Message message, int result) {
    PrintMessage(kMessages[message], nullptr);
    return result;
}

// The library state of one call, destroyed on every return. It lives in the caller of the
// functions that set the library's recovery point, so a jump back never skips a destructor.
struct PngReadState {
    StdioFile file;
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    bool mayDecodeFast = false;             // whether the image data may be read without libpng
    PngImageDataLayout fastLayout;          // set when the picture is one the fast path reads
    PixelBlock block;                       // the picture, decoded straight into place
    std::unique_ptr<png_bytep[]> rowTable;  // where each row of the block starts

    ~PngReadState() {
        if (png != nullptr)
            png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
    }
};

struct PngWriteState {
    StdioFile file;
    png_structp png = nullptr;
    png_infop info = nullptr;
    libdeflate_compressor* compressor = nullptr;
    PixelBlock compressed;  // the image data as one zlib stream
    size_t compressedBytes = 0;

    ~PngWriteState() {
        if (compressor != nullptr) libdeflate_free_compressor(compressor);
        if (png != nullptr) png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
    }
};

// Asks the library for rows of 8-bit R,G,B,A whatever the file stores. Palette entries become
// colours, with the palette's transparency as alpha; grey becomes R,G,B; low-bit grey is widened
// and 16-bit samples are cut to their high byte; pictures without alpha get 255. The
// transparency chunk of a grey or truecolour picture is not applied.
bool RequestRgbaRows(png_structp png, int colorType, int bitDepth) {
    bool requested = false;
    if (colorType == PNG_COLOR_TYPE_PALETTE) {
        png_set_palette_to_rgb(png);
        requested = true;
    }
    if ((colorType & PNG_COLOR_MASK_COLOR) == 0) {
        if (bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
        png_set_gray_to_rgb(png);
        requested = true;
    }
    if (bitDepth == 16) {
        png_set_strip_16(png);
        requested = true;
    }
    if ((colorType & PNG_COLOR_MASK_ALPHA) == 0) {
        png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
        requested = true;
    }
    return requested;
}

// Ancillary chunks that do not change the pixels the reader hands back, as a libpng chunk list
// (four letters and a NUL each).
constexpr png_byte kUnusedChunks[] =
    "bKGD\0cHRM\0eXIf\0gAMA\0hIST\0iCCP\0iTXt\0oFFs\0pCAL\0pHYs\0sBIT\0sCAL\0sPLT\0sRGB\0"
    "tEXt\0tIME\0zTXt";

// Deflate turns at most 1032 bytes into one compressed byte.
constexpr uint64_t kDeflateMaxRatio = 1032;

// Whether the rest of the file can hold the compressed rows the header declares. A header alone
// can declare 60000 x 60000 pixels; the block would be obtained before the first row is
// decoded, gigabytes for a file of a few dozen bytes.
bool ImageDataCanFit(PngReadState* state, int bitDepth) {
    uint64_t remaining = 0;
    if (!RemainingBytes(state->file.get(), &remaining)) return true;
    const uint64_t rowBits = static_cast<uint64_t>(state->width) *
                             png_get_channels(state->png, state->info) *
                             static_cast<uint64_t>(bitDepth);
    // Each row starts with its filter byte; interlacing only adds to this.
    const uint64_t filteredBytes = static_cast<uint64_t>(state->height) * (1 + (rowBits + 7) / 8);
    return filteredBytes / kDeflateMaxRatio <= remaining;
}

// After the library refused the header: a side beyond the library's limit (a million pixels
// unless the build says otherwise) is told with the size; the library keeps the header's sides
// before it checks them.
int RefuseHeader(const PngReadState& state, const char* path) {
    const uint64_t width = png_get_image_width(state.png, state.info);
    const uint64_t height = png_get_image_height(state.png, state.info);
    const uint64_t maxWidth = png_get_user_width_max(state.png);
    const uint64_t maxHeight = png_get_user_height_max(state.png);
    if (width > maxWidth || height > maxHeight) {
        ReportOversizedPicture(path,
                               {width, height, width > maxWidth ? maxWidth : maxHeight, false});
        return kImageTooLarge;
    }
    return Fail(kLibraryError, kImageBadData);
}

// Reads up to the image data and settles the layout of the rows. Nothing here owns memory, so
// the library may jump back to the recovery point from any call.
int ReadPngHeader(PngReadState* state, const char* path) {
    if (setjmp(png_jmpbuf(state->png))) return RefuseHeader(*state, path);
    png_init_io(state->png, state->file.get());
    // The pixels depend on no ancillary chunk but tRNS, yet the library would obtain and fill
    // whatever size such a chunk declares (a 76-byte file claiming 760 MB of text cost 760 MB
    // and seconds). Skipped unread, they cost nothing.
    png_set_keep_unknown_chunks(state->png, PNG_HANDLE_CHUNK_NEVER, kUnusedChunks,
                                static_cast<int>(sizeof kUnusedChunks / 5));
    png_read_info(state->png, state->info);
    int bitDepth = 0;
    int colorType = 0;
    int interlace = 0;
    png_get_IHDR(state->png, state->info, &state->width, &state->height, &bitDepth, &colorType,
                 &interlace, nullptr, nullptr);
    if (ExceedsPixelBudget(path, state->width, state->height)) return kImageTooLarge;
    if (!ImageDataCanFit(state, bitDepth)) png_error(state->png, "image data cannot fit in file");
    const size_t filePixelBytes = colorType == PNG_COLOR_TYPE_RGB         ? 3
                                  : colorType == PNG_COLOR_TYPE_RGB_ALPHA ? 4
                                                                          : 0;
    if (!state->mayDecodeFast || bitDepth != 8 || interlace != PNG_INTERLACE_NONE ||
        !PlanPngImageData(state->width, state->height, filePixelBytes, &state->fastLayout)) {
        state->fastLayout = {};
    }
    if (RequestRgbaRows(state->png, colorType, bitDepth)) {
        // Interlaced pictures are delivered as whole rows; asked for before the update so that
        // the library does not warn about it.
        png_set_interlace_handling(state->png);
        png_read_update_info(state->png, state->info);
        png_get_IHDR(state->png, state->info, &state->width, &state->height, &bitDepth, &colorType,
                     &interlace, nullptr, nullptr);
    }
    // The library must never write more than width * 4 bytes into a row of the block.
    size_t rowBytes = 0;
    if (!CheckedImageBytes(state->width, 1, 4, &rowBytes) ||
        png_get_rowbytes(state->png, state->info) != rowBytes || bitDepth != 8) {
        png_error(state->png, "rows are not 8-bit RGBA");
    }
    return kImageOk;
}

int DecodePngRows(PngReadState* state) {
    if (setjmp(png_jmpbuf(state->png))) return Fail(kLibraryError, kImageBadData);
    png_read_image(state->png, state->rowTable.get());
    return kImageOk;
}

// Obtains the block and a table of where each of its rows starts, so the library decodes every
// row in its place: no second copy of the picture is held or copied. A picture the fast path
// reads gets the room its layout asks for.
bool ObtainPngBlock(PngReadState* state) {
    const size_t height = state->height;
    const size_t rowBytes = static_cast<size_t>(state->width) * 4;
    size_t bytes = 0;
    if (!CheckedImageBytes(state->width, state->height, 4, &bytes)) return false;
    state->block = AllocateBlock(std::max(bytes, state->fastLayout.blockBytes));
    state->rowTable.reset(new (std::nothrow) png_bytep[height]);
    if (!state->block || !state->rowTable) return false;
    for (size_t i = 0; i < height; ++i) state->rowTable[i] = state->block.get() + i * rowBytes;
    return true;
}

int WritePngHeader(PngWriteState* state, int width, int height, int colorType) {
    if (setjmp(png_jmpbuf(state->png))) return Fail(kLibraryError, kImageBadData);
    png_set_IHDR(state->png, state->info, static_cast<png_uint_32>(width),
                 static_cast<png_uint_32>(height), 8, colorType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    return kImageOk;
}

// libdeflate's compression levels. Measured against libpng's default (zlib level 6 with its
// filtered-data strategy) on photographs and on gradients with noise, level 7 writes streams
// within 2 % of zlib's size in a third to two thirds of its time on large pictures (level 6 is
// faster still but up to 6 % larger on noisy gradients). Small pictures take the slowest, most
// thorough level, which costs little at their size and keeps their files no larger than before.
constexpr int kDeflateLevel = 7;
constexpr int kSmallPictureDeflateLevel = 12;
constexpr size_t kSmallPictureBytes = size_t{256} << 10;

// The image data is written in chunks of at most this many bytes.
constexpr size_t kImageDataChunkBytes = size_t{1} << 20;

constexpr size_t kRgbaPixelBytes = 4;
constexpr size_t kRgbPixelBytes = 3;

// Packs `count` four-byte pixels into three bytes each, leaving alpha out.
void PackRgb(const uint8_t* rgba, size_t count, uint8_t* rgb) {
    for (size_t i = 0; i < count; ++i, rgba += 4, rgb += 3) {
        rgb[0] = rgba[0];
        rgb[1] = rgba[1];
        rgb[2] = rgba[2];
    }
}

// Filters every row and compresses them as one zlib stream with libdeflate, which takes a
// fraction of zlib's time for a stream of about the same size. libdeflate has no interface to
// continue a stream: it needs the whole filtered picture in one buffer (zlib, which can take it
// in strips, takes two to three times as long). Three-byte rows with their filter bytes fit in
// the block of four-byte pixels, so those are filtered into the block itself, each row packed
// into a row buffer first and written where no row still to be packed lies (row y's filtered
// bytes end at (y + 1) * (3 * width + 1), row y + 1's pixels start at (y + 1) * 4 * width): the
// peak is the block and the stream. Four-byte rows are a filter byte a row longer than the
// block, and get a buffer of their own. Everything is obtained before the block is touched.
int CompressImageData(PngWriteState* state, int width, int height, size_t pixelBytes,
                      uint8_t* pixels) {
    const size_t rows = static_cast<size_t>(height);
    const size_t rgbaRowBytes = static_cast<size_t>(width) * kRgbaPixelBytes;
    const size_t rowBytes = static_cast<size_t>(width) * pixelBytes;
    size_t filteredBytes = 0;
    if (!CheckedImageBytes(rowBytes + 1, height, 1, &filteredBytes)) {
        return Fail(kNoMemory, kImageNoMemory);
    }
    const bool packed = pixelBytes != kRgbaPixelBytes;
    PixelBlock ownFiltered = packed ? PixelBlock() : AllocateBlock(filteredBytes);
    uint8_t* filtered = packed ? pixels : ownFiltered.get();
    // The row above the first (zero) and, for packed pixels, the packed row and the one above.
    PixelBlock rowBuffers = AllocateBlock(3 * rowBytes);
    state->compressor = libdeflate_alloc_compressor(
        filteredBytes < kSmallPictureBytes ? kSmallPictureDeflateLevel : kDeflateLevel);
    if (filtered == nullptr || !rowBuffers || state->compressor == nullptr) {
        return Fail(kNoMemory, kImageNoMemory);
    }
    const size_t bound = libdeflate_zlib_compress_bound(state->compressor, filteredBytes);
    state->compressed = AllocateBlock(bound);
    if (!state->compressed) return Fail(kNoMemory, kImageNoMemory);

    uint8_t* packedRows[2] = {rowBuffers.get() + rowBytes, rowBuffers.get() + 2 * rowBytes};
    const uint8_t* above = rowBuffers.get();
    std::memset(rowBuffers.get(), 0, rowBytes);
    for (size_t y = 0; y < rows; ++y) {
        const uint8_t* row = pixels + y * rgbaRowBytes;
        if (packed) {
            PackRgb(row, static_cast<size_t>(width), packedRows[y % 2]);
            row = packedRows[y % 2];
        }
        FilterPngRow(row, above, rowBytes, pixelBytes, filtered + y * (rowBytes + 1));
        above = row;
    }
    rowBuffers.reset();
    state->compressedBytes = libdeflate_zlib_compress(state->compressor, filtered, filteredBytes,
                                                      state->compressed.get(), bound);
    if (state->compressedBytes == 0) return Fail(kLibraryError, kImageBadData);
    return kImageOk;
}

// The library writes the signature, the header, the image data chunks and the end chunk; the
// data is handed over already compressed.
int WritePngChunks(PngWriteState* state) {
    if (setjmp(png_jmpbuf(state->png))) return Fail(kLibraryError, kImageBadData);
    png_write_info(state->png, state->info);
    for (size_t at = 0; at < state->compressedBytes; at += kImageDataChunkBytes) {
        const size_t bytes = std::min(kImageDataChunkBytes, state->compressedBytes - at);
        png_write_chunk(state->png, reinterpret_cast<png_const_bytep>("IDAT"),
                        state->compressed.get() + at, bytes);
    }
    png_write_chunk(state->png, reinterpret_cast<png_const_bytep>("IEND"), nullptr, 0);
    return kImageOk;
}

// Decodes the picture; `mayDecodeFast` lets image/png_image_data.h read the image data of the
// pictures it reads.
int DecodePngFile(const char* path, bool mayDecodeFast, PictureResult* read) {
    PngReadState state;
    state.mayDecodeFast = mayDecodeFast;
    state.file = OpenPictureFile(path, "rb");
    if (!state.file) return kImageCannotOpen;
    state.png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngLibraryError, PngLibraryWarning);
    if (state.png != nullptr) state.info = png_create_info_struct(state.png);
    if (state.png == nullptr || state.info == nullptr) {
        return Fail(kLibraryNoMemory, kImageNoMemory);
    }

    int result = ReadPngHeader(&state, path);
    if (result != kImageOk) return result;
    if (!ObtainPngBlock(&state)) return Fail(kNoMemory, kImageNoMemory);
    // libpng reads what the fast path leaves, from where it stood, with its own checks.
    const bool decodedFast =
        state.fastLayout.pixelBytes != 0 &&
        DecodePngImageData(state.file.get(), state.fastLayout, state.block.get());
    if (!decodedFast) {
        result = DecodePngRows(&state);
        if (result != kImageOk) return result;
    }
    state.file.reset();

    read->width = static_cast<int>(state.width);
    read->height = static_cast<int>(state.height);
    read->pixels = std::move(state.block);
    return kImageOk;
}

}  // namespace

void PngLibraryError(png_structp png, png_const_charp message) {
    PrintLibraryLine("libpng error: ", message != nullptr ? message : "undefined");
    png_longjmp(png, 1);
}

void PngLibraryWarning(png_structp, png_const_charp message) {
    PrintLibraryLine("libpng warning: ", message != nullptr ? message : "undefined");
}

PictureResult LoadPng(const char* path) {
    return ReadPicture(path, [](const char* file, PictureResult* read) {
        return DecodePngFile(file, true, read);
    });
}

PictureResult LoadPngThroughLibpng(const char* path) {
    return ReadPicture(path, [](const char* file, PictureResult* read) {
        return DecodePngFile(file, false, read);
    });
}

namespace {

// Writes to `stream` when given, else to a new file at `path`.
int WritePng(int width, int height, uint8_t* pixels, const char* path, FILE* stream) {
    PngWriteState state;
    state.png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngLibraryError, PngLibraryWarning);
    if (state.png != nullptr) state.info = png_create_info_struct(state.png);
    if (state.png == nullptr || state.info == nullptr) {
        return Fail(kLibraryNoMemory, kImageNoMemory);
    }

    // A picture without a transparent pixel is stored as RGB: its alpha says nothing, and a
    // quarter fewer bytes take the compressor half the time and make a smaller file.
    const bool opaque =
        width > 0 && height > 0 &&
        AllPixelsOpaque(pixels, static_cast<size_t>(width) * static_cast<size_t>(height));
    int result = WritePngHeader(&state, width, height,
                                opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA);
    if (result != kImageOk) return result;
    // The header was accepted, so width and height are between 1 and the library's limit.
    result =
        CompressImageData(&state, width, height, opaque ? kRgbPixelBytes : kRgbaPixelBytes, pixels);
    if (result != kImageOk) return result;
    // The file is opened only once everything that can fail without it is done, so a picture
    // the encoder refuses leaves an existing file as it was.
    if (stream == nullptr) {
        state.file = OpenPictureFile(path, "wb");
        if (!state.file) return kImageCannotOpen;
    }
    png_init_io(state.png, stream != nullptr ? stream : state.file.get());
    result = WritePngChunks(&state);
    if (result != kImageOk) return result;
    png_destroy_write_struct(&state.png, &state.info);
    // Bytes still buffered in the stream that cannot be written make the file short.
    if (stream != nullptr) return std::fflush(stream) == 0 ? kImageOk : kImageBadData;
    if (std::fclose(state.file.release()) != 0) return kImageBadData;
    return kImageOk;
}

}  // namespace

int SavePng(int width, int height, uint8_t* pixels, const char* path) {
    return WritePng(width, height, pixels, path, nullptr);
}

int SavePngStream(int width, int height, uint8_t* pixels, FILE* stream) {
    return WritePng(width, height, pixels, nullptr, stream);
}
