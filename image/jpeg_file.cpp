// Placeholder until the Jpeg module lands: the format fails cleanly as unreadable.
#include "image/jpeg_file.h"

int LoadJpeg(const char*, PixelBlock* pixels, int*, int*, uint8_t*) {
    if (pixels != nullptr) pixels->reset();
    return kImageCannotOpen;
}

int SaveJpeg(int, int, uint8_t*, const char*) { return kImageCannotOpen; }
