// The floor of a conversion: decodes a picture and encodes it again with the same libraries
// and settings as the front end, and nothing else (no transparency passes, no accessory or
// effect file, no backup test). Errors end the program; the input is trusted.
//   vellumar_bench_floor png-tga|png-tga-libpng|jpg-png|jpg-png-rgba|jpg-png-zlib|tga-bmp|
//                        tga-bmp-turn|bmp-jpg INPUT OUTPUT
// Its blocks come from the front end's allocator. png-tga reads the PNG with the front end's
// reader (libpng for the header, libdeflate and the SSE2 unfilter for the image data);
// png-tga-libpng with libpng alone. jpg-png writes the PNG's image data with the front end's filter
// choice and libdeflate, as RGB when no pixel is transparent (always, from a JPEG); jpg-png-zlib
// with libpng and zlib at their defaults, for comparison; jpg-png-rgba as RGBA whatever the alpha,
// the floor of a copy that the passes make transparent. tga-bmp writes the BMP header and copies
// the TGA's rows, which are the BMP's bytes; tga-bmp-turn decodes and encodes them.
#include <cstddef>
#include <cstdio>

// jpeglib.h uses size_t and FILE without including their headers.
#include <jpeglib.h>
#include <libdeflate.h>
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "image/png_file.h"
#include "image/png_filter.h"
#include "image/rgba_image.h"

namespace {

// Rows are packed without padding, so row y starts at y * width * 4. ToBottomUpBgra rearranges the
// block in place, and after it the order given for rgba no longer holds.
struct Picture {
    uint32_t width = 0;
    uint32_t height = 0;
    PixelBlock rgba;  // rows top to bottom, R, G, B, A
};

// Exits with status 1 and does not return, so callers need no error path of their own. std::exit
// does not unwind the stack: destructors of the callers' locals do not run, and an output file
// already begun stays on disk.
[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "vellumar_bench_floor: %s\n", what);
    std::exit(1);
}

// Large buffers come from the front end's allocator, so that the floor and the front end pay the
// same for their memory and the difference between them is the work.
PixelBlock Block(size_t bytes) {
    PixelBlock block = AllocateBlock(bytes);
    // Readers and writers use the block without testing it, so a null one has to stop here.
    if (!block) Fail("out of memory");
    return block;
}

// The result is never null, and the caller closes it. Callers pass modes with "b", because text
// mode on Windows would alter bytes that look like line ends.
FILE* Open(const char* path, const char* mode) {
    FILE* file = std::fopen(path, mode);
    if (file == nullptr) Fail("cannot open a file");
    return file;
}

// Little-endian read, from the last byte down: bytes 00 10 with count 2 give 0x10, then 0x1000 =
// 4096. A count above 4 would push the last bytes out of the 32-bit result.
uint32_t Le(const uint8_t* bytes, int count) {
    uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i) value = value << 8 | bytes[i];
    return value;
}

// The reverse of Le: 4096 with count 2 is stored as 00 10. Bits of the value beyond count bytes
// are dropped.
void PutLe(uint8_t* bytes, uint32_t value, int count) {
    for (int i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
}

// The cast comes before the multiplication, so the product is formed in size_t and not in 32 bits,
// where 65536 x 65536 would wrap to 0.
size_t PixelCount(const Picture& p) {
    return static_cast<size_t>(p.width) * p.height;
}

// Bottom row first with blue and red exchanged: the order of TGA and BMP files.
void ToBottomUpBgra(Picture* p) {
    const size_t rowBytes = static_cast<size_t>(p->width) * 4;
    std::vector<uint8_t> scratch(rowBytes);
    // Half the height is enough, since each step places two rows. With height 5 rows 0 and 4, then
    // 1 and 3, change places and the middle row stays; running the full height would undo the
    // flip.
    for (uint32_t y = 0; y < p->height / 2; ++y) {
        uint8_t* top = p->rgba.get() + y * rowBytes;
        uint8_t* bottom = p->rgba.get() + (p->height - 1 - y) * rowBytes;
        std::memcpy(scratch.data(), top, rowBytes);
        std::memcpy(top, bottom, rowBytes);
        std::memcpy(bottom, scratch.data(), rowBytes);
    }
    uint8_t* pixel = p->rgba.get();
    // Green and alpha keep their places. Both steps are their own inverse, so calling the function
    // twice restores the picture.
    for (size_t i = 0; i < PixelCount(*p); ++i, pixel += 4) std::swap(pixel[0], pixel[2]);
}

Picture ReadPng(const char* path) {
    FILE* file = Open(path, "rb");
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // No error handler was given above, so libpng reports an error by jumping back to this point.
    // It must therefore be set before the reading calls below.
    if (setjmp(png_jmpbuf(png))) Fail("libpng error");
    png_init_io(png, file);
    png_read_info(png, info);
    // No transformations are requested, so libpng delivers the samples as the file stores them.
    // The rows below have room for exactly four bytes a pixel, which only this type and depth fill
    // correctly.
    if (png_get_color_type(png, info) != PNG_COLOR_TYPE_RGB_ALPHA ||
        png_get_bit_depth(png, info) != 8) {
        Fail("the floor reads 8-bit RGBA PNG only");
    }
    Picture p;
    p.width = png_get_image_width(png, info);
    p.height = png_get_image_height(png, info);
    p.rgba = Block(PixelCount(p) * 4);
    // png_read_image wants a pointer to each row. Having the whole picture at hand also lets it
    // make the several passes an interlaced file needs.
    std::vector<png_bytep> rows(p.height);
    for (uint32_t y = 0; y < p.height; ++y)
        rows[y] = p.rgba.get() + static_cast<size_t>(y) * p.width * 4;
    png_read_image(png, rows.data());
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return p;
}

// Sets neither filter nor compression level, so libpng's defaults apply. The pixels are only read;
// the pointer is not const because libpng's row pointers are not.
void WritePng(Picture* p, const char* path) {
    FILE* file = Open(path, "wb");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) Fail("libpng error");
    png_init_io(png, file);
    png_set_IHDR(png, info, p->width, p->height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    std::vector<png_bytep> rows(p->height);
    for (uint32_t y = 0; y < p->height; ++y)
        rows[y] = p->rgba.get() + static_cast<size_t>(y) * p->width * 4;
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    // Closing writes out what is still buffered, so a full disk may show up only here.
    if (std::fclose(file) != 0) Fail("write failed");
}

// High byte first, the order PNG uses for its numbers: 640 becomes 00 00 02 80.
void PutBe(uint8_t* bytes, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

void WriteChunk(FILE* file, const char* type, const uint8_t* data, size_t length) {
    uint8_t head[8];
    // The length field counts the data alone, not the type or the checksum.
    PutBe(head, static_cast<uint32_t>(length));
    std::memcpy(head + 4, type, 4);
    uint32_t crc = libdeflate_crc32(0, head + 4, 4);
    crc = libdeflate_crc32(crc, data, length);
    uint8_t tail[4];
    PutBe(tail, crc);
    std::fwrite(head, 1, 8, file);
    std::fwrite(data, 1, length, file);
    std::fwrite(tail, 1, 4, file);
}

// Filters the rows as the front end does and compresses them with libdeflate at the front end's
// level for large pictures; three bytes a pixel when no pixel is transparent.
void WritePngDeflate(Picture* p, const char* path, bool keepAlpha) {
    const bool opaque = !keepAlpha && AllPixelsOpaque(p->rgba.get(), PixelCount(*p));
    const size_t pixelBytes = opaque ? 3 : 4;
    const size_t n = static_cast<size_t>(p->width) * pixelBytes;
    const size_t filteredBytes = (n + 1) * p->height;
    PixelBlock filtered = Block(filteredBytes);
    std::vector<uint8_t> packed(2 * n);
    std::vector<uint8_t> zero(n, 0);
    const uint8_t* above = zero.data();
    for (uint32_t y = 0; y < p->height; ++y) {
        const uint8_t* row = p->rgba.get() + static_cast<size_t>(y) * p->width * 4;
        if (opaque) {
            uint8_t* rgb = packed.data() + (y % 2) * n;
            for (uint32_t x = 0; x < p->width; ++x) std::memcpy(rgb + 3 * x, row + 4 * x, 3);
            row = rgb;
        }
        FilterPngRow(row, above, n, pixelBytes, filtered.get() + y * (n + 1));
        above = row;
    }
    libdeflate_compressor* compressor = libdeflate_alloc_compressor(7);
    const size_t bound = libdeflate_zlib_compress_bound(compressor, filteredBytes);
    PixelBlock stream = Block(bound);
    const size_t size =
        libdeflate_zlib_compress(compressor, filtered.get(), filteredBytes, stream.get(), bound);
    libdeflate_free_compressor(compressor);
    if (size == 0) Fail("libdeflate failed");
    FILE* file = Open(path, "wb");
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::fwrite(kSignature, 1, 8, file);
    uint8_t header[13] = {};
    PutBe(header, p->width);
    PutBe(header + 4, p->height);
    header[8] = 8;
    header[9] = opaque ? 2 : 6;
    WriteChunk(file, "IHDR", header, 13);
    for (size_t at = 0; at < size; at += size_t{1} << 20) {
        WriteChunk(file, "IDAT", stream.get() + at, std::min(size - at, size_t{1} << 20));
    }
    WriteChunk(file, "IEND", nullptr, 0);
    if (std::fclose(file) != 0) Fail("write failed");
}

Picture ReadJpeg(const char* path) {
    FILE* file = Open(path, "rb");
    jpeg_decompress_struct info;
    jpeg_error_mgr error;
    // The standard error manager prints a message and exits the program, so the calls below need
    // no checks.
    info.err = jpeg_std_error(&error);
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
    // The output size is read from info only after this call, which settles it.
    jpeg_start_decompress(&info);
    Picture p;
    p.width = info.output_width;
    p.height = info.output_height;
    p.rgba = Block(PixelCount(p) * 4);
    // Room for three components a pixel, so the decoder has to deliver RGB rows.
    std::vector<uint8_t> row(static_cast<size_t>(p.width) * 3);
    JSAMPROW rowPointer = row.data();
    while (info.output_scanline < info.output_height) {
        // Taken before the read, because jpeg_read_scanlines advances output_scanline itself. That
        // also moves the loop on.
        const uint32_t y = info.output_scanline;
        jpeg_read_scanlines(&info, &rowPointer, 1);
        uint8_t* target = p.rgba.get() + static_cast<size_t>(y) * p.width * 4;
        for (uint32_t x = 0; x < p.width; ++x) {
            std::memcpy(target + x * 4, row.data() + x * 3, 3);
            // JPEG carries no alpha, so every pixel becomes opaque.
            target[x * 4 + 3] = 255;
        }
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    std::fclose(file);
    return p;
}

// Quality 100 and the library's defaults, as the front end writes.
void WriteJpegRgb(uint32_t width, uint32_t height, const uint8_t* rgb, const char* path) {
    FILE* file = Open(path, "wb");
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = width;
    info.image_height = height;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults depend on in_color_space, so that is set before. They also reset the quality,
    // so jpeg_set_quality has to come after.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 100, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // The library's row type is not const, but compression only reads the row. The write call
        // advances next_scanline.
        JSAMPROW row =
            const_cast<JSAMPROW>(rgb + static_cast<size_t>(info.next_scanline) * width * 3);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    if (std::fclose(file) != 0) Fail("write failed");
}

Picture ReadTga32(const char* path) {
    FILE* file = Open(path, "rb");
    uint8_t header[18];
    // Byte 2 is the image type, where 2 means uncompressed true colour, and byte 16 the bits per
    // pixel. The pixels are read directly after these 18 bytes.
    if (std::fread(header, 1, 18, file) != 18 || header[2] != 2 || header[16] != 32)
        Fail("the floor reads 32-bit TGA only");
    Picture p;
    p.width = Le(header + 12, 2);
    p.height = Le(header + 14, 2);
    p.rgba = Block(PixelCount(p) * 4);
    if (std::fread(p.rgba.get(), 4, PixelCount(p), file) != PixelCount(p)) Fail("short TGA");
    std::fclose(file);
    // Stored bottom row first as B, G, R, A: the same exchange turns it round.
    if ((header[17] & 0x20) == 0) ToBottomUpBgra(&p);
    return p;
}

// Turns the picture round in place, so the caller must not use it as top-down RGBA afterwards.
// Byte 17 of the header stays 0, which marks the bottom row as first and matches that order.
void WriteTga(Picture* p, const char* path) {
    ToBottomUpBgra(p);
    uint8_t header[18] = {};
    header[2] = 2;
    PutLe(header + 12, p->width, 2);
    PutLe(header + 14, p->height, 2);
    header[16] = 32;
    FILE* file = Open(path, "wb");
    std::fwrite(header, 1, 18, file);
    std::fwrite(p->rgba.get(), 4, PixelCount(*p), file);
    if (std::fclose(file) != 0) Fail("write failed");
}

// Reads a bottom-up 24-bit BMP straight into packed top-down R, G, B rows.
PixelBlock ReadBmp24Rgb(const char* path, uint32_t* width, uint32_t* height) {
    // Returns three bytes a pixel and not a Picture, so that WriteJpegRgb can take the rows as
    // they are, with no alpha to add and strip.
    FILE* file = Open(path, "rb");
    uint8_t header[54];
    if (std::fread(header, 1, 54, file) != 54 || Le(header + 28, 2) != 24)
        Fail("the floor reads 24-bit BMP only");
    *width = Le(header + 18, 4);
    *height = Le(header + 22, 4);
    // Rows in the file are padded to a multiple of four bytes: width 5 has 15 bytes and takes 16,
    // width 4 has 12 and takes 12.
    const size_t rowBytes = (static_cast<size_t>(*width) * 3 + 3) / 4 * 4;
    PixelBlock rgb = Block(static_cast<size_t>(*width) * *height * 3 + rowBytes);
    // The header says where the pixels start, so a header longer than 54 bytes is skipped too.
    std::fseek(file, static_cast<long>(Le(header + 10, 4)), SEEK_SET);
    std::vector<uint8_t> row(rowBytes);
    for (uint32_t y = 0; y < *height; ++y) {
        if (std::fread(row.data(), 1, rowBytes, file) != rowBytes) Fail("short BMP");
        // The first row in the file is the lowest: with height 3, file rows 0, 1, 2 go to picture
        // rows 2, 1, 0. The padding is read but not copied.
        uint8_t* target = rgb.get() + static_cast<size_t>(*height - 1 - y) * *width * 3;
        for (uint32_t x = 0; x < *width; ++x) {
            target[x * 3 + 0] = row[x * 3 + 2];
            target[x * 3 + 1] = row[x * 3 + 1];
            target[x * 3 + 2] = row[x * 3 + 0];
        }
    }
    std::fclose(file);
    return rgb;
}

// The BMP header of a 32-bit bottom-up picture.
void FormatBmp32Header(uint32_t width, uint32_t height, uint8_t* header) {
    const uint32_t pixelBytes = width * height * 4;
    std::memset(header, 0, 54);
    header[0] = 'B';
    header[1] = 'M';
    PutLe(header + 2, 54 + pixelBytes, 4);
    PutLe(header + 10, 54, 4);
    PutLe(header + 14, 40, 4);
    PutLe(header + 18, width, 4);
    PutLe(header + 22, height, 4);
    PutLe(header + 26, 1, 2);
    PutLe(header + 28, 32, 2);
    PutLe(header + 34, pixelBytes, 4);
}

// A bottom-up 32-bit TGA's rows are a 32-bit BMP's: the header, then the rows copied a chunk at a
// time.
void CopyTgaToBmp(const char* from, const char* to) {
    FILE* in = Open(from, "rb");
    uint8_t tga[18];
    if (std::fread(tga, 1, 18, in) != 18 || tga[2] != 2 || tga[16] != 32 || (tga[17] & 0x30) != 0)
        Fail("the floor copies bottom-up 32-bit TGA only");
    const uint32_t width = Le(tga + 12, 2);
    const uint32_t height = Le(tga + 14, 2);
    std::fseek(in, 18 + tga[0], SEEK_SET);
    uint8_t header[54];
    FormatBmp32Header(width, height, header);
    FILE* out = Open(to, "wb");
    std::fwrite(header, 1, 54, out);
    std::vector<uint8_t> chunk(size_t{256} << 10);
    for (size_t left = static_cast<size_t>(width) * height * 4; left > 0;) {
        const size_t bytes = std::min(left, chunk.size());
        if (std::fread(chunk.data(), 1, bytes, in) != bytes) Fail("short TGA");
        std::fwrite(chunk.data(), 1, bytes, out);
        left -= bytes;
    }
    std::fclose(in);
    if (std::fclose(out) != 0) Fail("write failed");
}

void WriteBmp32(Picture* p, const char* path) {
    ToBottomUpBgra(p);
    uint8_t header[54];
    FormatBmp32Header(p->width, p->height, header);
    FILE* file = Open(path, "wb");
    std::fwrite(header, 1, 54, file);
    std::fwrite(p->rgba.get(), 4, PixelCount(*p), file);
    if (std::fclose(file) != 0) Fail("write failed");
}

// The front end's PNG reader.
Picture LoadPngAsFrontEnd(const char* path) {
    PictureResult read = LoadPng(path);
    if (read.code != 0) Fail("the PNG reader failed");
    Picture p;
    p.rgba = std::move(read.pixels);
    p.width = static_cast<uint32_t>(read.width);
    p.height = static_cast<uint32_t>(read.height);
    return p;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4)
        Fail(
            "usage: vellumar_bench_floor "
            "png-tga|png-tga-libpng|jpg-png|jpg-png-zlib|tga-bmp|tga-bmp-turn|bmp-jpg INPUT "
            "OUTPUT");
    const std::string conversion = argv[1];
    if (conversion == "png-tga") {
        Picture p = LoadPngAsFrontEnd(argv[2]);
        WriteTga(&p, argv[3]);
    } else if (conversion == "png-tga-libpng") {
        Picture p = ReadPng(argv[2]);
        WriteTga(&p, argv[3]);
    } else if (conversion == "jpg-png") {
        Picture p = ReadJpeg(argv[2]);
        WritePngDeflate(&p, argv[3], false);
    } else if (conversion == "jpg-png-rgba") {
        Picture p = ReadJpeg(argv[2]);
        WritePngDeflate(&p, argv[3], true);
    } else if (conversion == "jpg-png-zlib") {
        Picture p = ReadJpeg(argv[2]);
        WritePng(&p, argv[3]);
    } else if (conversion == "tga-bmp") {
        CopyTgaToBmp(argv[2], argv[3]);
    } else if (conversion == "tga-bmp-turn") {
        Picture p = ReadTga32(argv[2]);
        WriteBmp32(&p, argv[3]);
    } else if (conversion == "bmp-jpg") {
        uint32_t width = 0;
        uint32_t height = 0;
        const PixelBlock rgb = ReadBmp24Rgb(argv[2], &width, &height);
        WriteJpegRgb(width, height, rgb.get(), argv[3]);
    } else {
        Fail("unknown conversion");
    }
    return 0;
}
