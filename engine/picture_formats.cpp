/*
 * Holds the constant table of picture formats and the lookups over it: by file-name token, by
 * code, by a file's first bytes and by the output asked for. The lookups scan the rows in table
 * order and hand back the first match as a pointer or reference into the table, so callers own
 * nothing and must not free it. The small signature tests serve the contents lookup, and the DDS
 * functions adapt one stream writer to the table's two writer types.
 */
#include "engine/picture_formats.h"

#include <cstring>

#include "engine/conversion_options.h"
#include "image/bmp_file.h"
#include "image/file_handle.h"
#include "image/gif_file.h"
#include "image/jpeg_file.h"
#include "image/png_file.h"
#include "image/tga_file.h"
#include "image/webp_file.h"

namespace {

// The size is checked first so that memcmp stays within the bytes really read: a 2-byte file fails
// the 3-byte JPEG test.
bool StartsWith(const uint8_t* head, size_t size, const char* signature, size_t length) {
    return size >= length && std::memcmp(head, signature, length) == 0;
}

bool IsBmp(const uint8_t* head, size_t size) {
    return StartsWith(head, size, "BM", 2);
}
bool IsPng(const uint8_t* head, size_t size) {
    return StartsWith(head, size, "\x89PNG\r\n\x1a\n", 8);
}
bool IsJpeg(const uint8_t* head, size_t size) {
    return StartsWith(head, size, "\xFF\xD8\xFF", 3);
}
// RIFF is a container that other formats such as WAV share, so the tag at bytes 8 to 11 decides;
// bytes 4 to 7 hold a length and are not compared.
bool IsWebp(const uint8_t* head, size_t size) {
    return StartsWith(head, size, "RIFF", 4) && size >= 12 && std::memcmp(head + 8, "WEBP", 4) == 0;
}
bool IsGif(const uint8_t* head, size_t size) {
    return StartsWith(head, size, "GIF87a", 6) || StartsWith(head, size, "GIF89a", 6);
}

// A DDS copy in its plain form: uncompressed, the levels as the program makes them.
int SaveDdsStreamPlain(int width, int height, uint8_t* pixels, FILE* stream) {
    return WriteDdsStream(pixels, width, height, DdsOptions(), stream);
}

int SaveDdsStreamWith(int width, int height, const uint8_t* pixels, const DdsOptions& options,
                      FILE* stream) {
    return WriteDdsStream(pixels, width, height, options, stream);
}

// clang-format off
constexpr PictureFormat kFormats[] = {
    {kFormatTga,  "TGA",  {"tga"},                         "tga",  LoadTga,  SaveTgaStream,  nullptr,
     FindTgaBottomUpBgraRows, SaveTgaStreamFromRows},
    {kFormatBmp,  "BMP",  {"bmp"},                         "bmp",  LoadBmp,  SaveBmpStream,  IsBmp,
     FindBmpBottomUpBgraRows, SaveBmpStreamFromRows},
    {kFormatPng,  "PNG",  {"png"},                         "png",  LoadPng,  SavePngStream,  IsPng,
     nullptr, nullptr},
    {kFormatJpg,  "JPG",  {"jpg", "jpeg", "jpe", "jfif"},  "jpg",  LoadJpeg, SaveJpegStream, IsJpeg,
     nullptr, nullptr},
    {kFormatDds,  "DDS",  {nullptr},                       "dds",  nullptr,  SaveDdsStreamPlain, nullptr,
     nullptr, nullptr, SaveDdsStreamWith},
    {kFormatWebp, "WebP", {"webp"},                        "webp", LoadWebp, nullptr,        IsWebp,
     nullptr, nullptr},
    {kFormatGif,  "GIF",  {"gif"},                         "gif",  LoadGif,  nullptr,        IsGif,
     nullptr, nullptr},
};
// clang-format on
constexpr const PictureFormat& kDefaultOutput = kFormats[0];
// The fallback row is picked by position, so reordering the table stops the build here.
static_assert(kDefaultOutput.code == kFormatTga);
}  // namespace

std::span<const PictureFormat> PictureFormats() {
    return kFormats;
}

const PictureFormat* FormatOfNameToken(std::string_view token) {
    for (const PictureFormat& format : kFormats) {
        // Skips the DDS row, which has no reader.
        if (format.reader == nullptr) continue;
        for (const char* name : format.nameTokens) {
            // Unused token slots are null and must not reach the comparison, which is exact:
            // "jpeg" matches, "JPEG" does not.
            if (name != nullptr && token == name) return &format;
        }
    }
    return nullptr;
}

const PictureFormat* FormatOfCode(int code) {
    for (const PictureFormat& format : kFormats) {
        if (format.code == code) return &format;
    }
    return nullptr;
}

const PictureFormat* FormatOfContents(const char* path) {
    StdioFile file = OpenFile(path, "rb");
    if (!file) return nullptr;
    uint8_t head[kSignatureBytes];
    // An empty file gives size 0, which fails every signature test.
    const size_t size = std::fread(head, 1, sizeof head, file.get());
    for (const PictureFormat& format : kFormats) {
        if (format.reader != nullptr && format.signature != nullptr &&
            format.signature(head, size)) {
            return &format;
        }
    }
    return nullptr;
}

const PictureFormat& FormatOfOutput(int outputFormat) {
    const PictureFormat* format = FormatOfCode(outputFormat);
    // WebP and GIF have rows but no writer, so their codes fall back just as unknown ones do.
    return format != nullptr && format->writer != nullptr ? *format : kDefaultOutput;
}
