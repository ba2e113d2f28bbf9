// The frames of an animated PNG (APNG), composited on the canvas as browsers play them.
#pragma once

#include <cstdint>

#include "image/animation_frames.h"

// The frames of a PNG file; a PNG without an acTL chunk before its image data gives one frame,
// the picture. Each frame's image data (the default image's IDAT or a frame's fdAT chunks) is
// decoded by libpng as a picture of the frame's size with the file's bit depth, colour type,
// interlacing, palette and transparency; tRNS gives alpha to grey and truecolour frames too.
// acTL's play count is the number of plays (0: without end). A file whose frames do not add
// up is refused as damaged: a frame count other than acTL's, sequence numbers out of order, a
// frame past the canvas, a frame without image data, a chunk cut short or with a wrong CRC.
AnimationFrames ReadPngFrames(const char* path, uint64_t pixelBudget = kAnimationPixelBudget);
