// stb's resizer and BC1 / BC3 encoder, the two header-only libraries the texture modules use
// (image/resample.cpp, image/dds_file.cpp), compiled once here with their own warnings off.
// The resizer allocates through the C library, whose failures it reports; the encoder's tables
// are constants, so threads converting pictures at once can share both.
#include <cstdlib>
#include <cstring>

#define STB_IMAGE_RESIZE_IMPLEMENTATION
#define STB_DXT_IMPLEMENTATION
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wdouble-promotion"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif
#include <stb/stb_dxt.h>
#include <stb/stb_image_resize.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
