// The EXIF orientation of a JPEG photograph (the tag a camera writes when it was held turned),
// and turning a picture upright by it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "image/rgba_image.h"

// Orientation values: 1 the stored pixels are upright; 2 to 8 the other seven ways round.
constexpr int kOrientationUpright = 1;

// The orientation tag of the first EXIF segment among the markers at the start of a JPEG file
// (`data` holds the file's first `size` bytes), one value of type SHORT, LONG or SLONG; 1 when
// there is none, it has another type or it is not 1 to 8.
int ExifOrientationOfJpeg(const uint8_t* data, size_t size);

// The same for the JPEG file at `path`, reading at most its first megabyte; 1 when it cannot be
// read.
int ReadExifOrientation(const char* path);

// Turns the RGBA picture in `pixels` upright for `orientation` (2 to 8; others change nothing):
// a rotation by a quarter turn exchanges width and height and takes a second block. Returns
// kImageOk, or kImageNoMemory with the picture left as it was.
int TurnUpright(int orientation, PixelBlock* pixels, int* width, int* height);
