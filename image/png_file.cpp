// Placeholder until the Png module lands: the format fails cleanly as unreadable.
#include "image/png_file.h"

int LoadPng(const char*, PixelBlock* pixels, int*, int*, uint8_t*) {
    if (pixels != nullptr) pixels->reset();
    return kImageCannotOpen;
}

int SavePng(int, int, uint8_t*, const char*) { return kImageCannotOpen; }
