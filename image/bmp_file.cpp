// Placeholder until the Bmp module lands: the format fails cleanly as unreadable.
#include "image/bmp_file.h"

int LoadBmp(const char*, PixelBlock* pixels, int*, int*, uint8_t*) {
    if (pixels != nullptr) pixels->reset();
    return kImageCannotOpen;
}

int SaveBmp(int, int, uint8_t*, const char*) { return kImageCannotOpen; }
