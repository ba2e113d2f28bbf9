#include "image/tga_file.h"

int LoadTga(const char*, PixelBlock* pixels, int*, int*, uint8_t*) {
    if (pixels != nullptr) pixels->reset();
    return kImageCannotOpen;
}
int SaveTga(int, int, uint8_t*, const char*) { return kImageCannotOpen; }
