#include "image/png_file.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <iterator>
#include <new>

#include "image/diagnostics.h"
#include "image/file_handle.h"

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
    FileHandle file;
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    std::unique_ptr<PixelBlock[]> rows;  // one buffer of width * 4 bytes per row
    std::unique_ptr<png_bytep[]> rowTable;

    ~PngReadState() {
        if (png != nullptr)
            png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
    }
};

struct PngWriteState {
    FileHandle file;
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::unique_ptr<png_bytep[]> rowTable;

    ~PngWriteState() {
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
// can declare 60000 x 60000 pixels; the row buffers would be obtained before the first row is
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

// Reads up to the image data and settles the layout of the rows. Nothing here owns memory, so
// the library may jump back to the recovery point from any call.
int ReadPngHeader(PngReadState* state) {
    if (setjmp(png_jmpbuf(state->png))) return Fail(kLibraryError, kImageBadData);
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
    if (!ImageDataCanFit(state, bitDepth)) png_error(state->png, "image data cannot fit in file");
    if (RequestRgbaRows(state->png, colorType, bitDepth)) {
        // Interlaced pictures are delivered as whole rows; asked for before the update so that
        // the library does not warn about it.
        png_set_interlace_handling(state->png);
        png_read_update_info(state->png, state->info);
        png_get_IHDR(state->png, state->info, &state->width, &state->height, &bitDepth, &colorType,
                     &interlace, nullptr, nullptr);
    }
    // The library must never write more than width * 4 bytes into a row buffer.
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

// Obtains the row table and one buffer of width * 4 bytes for every row.
bool ObtainPngRows(PngReadState* state) {
    const size_t height = state->height;
    const size_t rowBytes = static_cast<size_t>(state->width) * 4;
    state->rows.reset(new (std::nothrow) PixelBlock[height]);
    state->rowTable.reset(new (std::nothrow) png_bytep[height]);
    if (!state->rows || !state->rowTable) return false;
    for (size_t i = 0; i < height; ++i) {
        state->rows[i] = AllocateBlock(rowBytes);
        if (!state->rows[i]) return false;
        state->rowTable[i] = state->rows[i].get();
    }
    return true;
}

int WritePngHeader(PngWriteState* state, int width, int height) {
    if (setjmp(png_jmpbuf(state->png))) return Fail(kLibraryError, kImageBadData);
    png_init_io(state->png, state->file.get());
    png_set_IHDR(state->png, state->info, static_cast<png_uint_32>(width),
                 static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    return kImageOk;
}

int WritePngRows(PngWriteState* state) {
    if (setjmp(png_jmpbuf(state->png))) return Fail(kLibraryError, kImageBadData);
    png_write_info(state->png, state->info);
    png_write_image(state->png, state->rowTable.get());
    png_write_end(state->png, state->info);
    return kImageOk;
}

}  // namespace

int LoadPng(const char* path, PixelBlock* pixels, int* width, int* height, uint8_t* corner) {
    if (pixels == nullptr) return kImageCannotOpen;
    pixels->reset();
    PngReadState state;
    state.file = OpenFile(path, "rb");
    if (!state.file) return kImageCannotOpen;
    state.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (state.png != nullptr) state.info = png_create_info_struct(state.png);
    if (state.png == nullptr || state.info == nullptr) {
        return Fail(kLibraryNoMemory, kImageNoMemory);
    }

    int result = ReadPngHeader(&state);
    if (result != kImageOk) return result;
    if (!ObtainPngRows(&state)) return Fail(kNoMemory, kImageNoMemory);
    result = DecodePngRows(&state);
    if (result != kImageOk) return result;
    state.file.reset();

    const size_t rowBytes = static_cast<size_t>(state.width) * 4;
    size_t bytes = 0;
    PixelBlock block;
    if (CheckedImageBytes(state.width, state.height, 4, &bytes)) block = AllocateBlock(bytes);
    if (!block) return Fail(kNoMemory, kImageNoMemory);
    for (size_t i = 0; i < state.height; ++i) {
        std::memcpy(block.get() + i * rowBytes, state.rows[i].get(), rowBytes);
    }
    StoreCornerColor(block.get(), corner);
    if (width != nullptr) *width = static_cast<int>(state.width);
    if (height != nullptr) *height = static_cast<int>(state.height);
    *pixels = std::move(block);
    return kImageOk;
}

int SavePng(int width, int height, uint8_t* pixels, const char* path) {
    PngWriteState state;
    state.file = OpenFile(path, "wb");
    if (!state.file) return kImageCannotOpen;
    state.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (state.png != nullptr) state.info = png_create_info_struct(state.png);
    if (state.png == nullptr || state.info == nullptr) {
        return Fail(kLibraryNoMemory, kImageNoMemory);
    }

    int result = WritePngHeader(&state, width, height);
    if (result != kImageOk) return result;
    // The header was accepted, so width and height are between 1 and the library's limit.
    const size_t rows = static_cast<size_t>(height);
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    state.rowTable.reset(new (std::nothrow) png_bytep[rows]);
    if (!state.rowTable) return Fail(kNoMemory, kImageNoMemory);
    for (size_t i = 0; i < rows; ++i) state.rowTable[i] = pixels + i * rowBytes;
    result = WritePngRows(&state);
    if (result != kImageOk) return result;
    png_destroy_write_struct(&state.png, &state.info);
    // Bytes still buffered in the stream that cannot be written make the file short.
    if (std::fclose(state.file.release()) != 0) return kImageBadData;
    return kImageOk;
}
