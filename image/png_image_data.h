// The image data of the commonest PNG pictures, 8-bit RGB and RGBA without interlacing, read
// without libpng: the IDAT chunks gathered with their CRCs checked, inflated in one call with
// libdeflate and unfiltered with SSE2 (image/png_filter.h). libpng reads the header and every
// chunk before the image data, and reads the image data of every other picture; it is also what
// reads this data again whenever the data is anything but plainly sound, so that whatever it
// refuses, warns about or repairs stays as it is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// The layout of the block the image data is decoded into: four bytes a pixel, rows top to bottom,
// and room after them that the filtered rows borrow while they are decoded (`blockBytes` is at
// least width * height * 4).
struct PngImageDataLayout {
    uint32_t width = 0;
    uint32_t height = 0;
    size_t pixelBytes = 0;  // in the file: 3 (RGB) or 4 (RGBA)
    size_t blockBytes = 0;
};

// The layout for a picture of these sides, or false when its sizes do not fit in size_t.
bool PlanPngImageData(uint32_t width, uint32_t height, size_t pixelBytes,
                      PngImageDataLayout* layout);

// Decodes the image data into `block` (layout.blockBytes bytes) as four-byte pixels, alpha 255
// for RGB, when `file` stands just past the length and type of the first IDAT chunk, as libpng
// leaves it once it has read the chunks before the image data. False, with the file where it
// stood, when the data is anything but exactly the rows' zlib stream in IDAT chunks whose CRCs
// hold, or when memory is short; the block's bytes are then undefined.
bool DecodePngImageData(FILE* file, const PngImageDataLayout& layout, uint8_t* block);
