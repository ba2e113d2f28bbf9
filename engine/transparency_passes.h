// The two transparency passes of a converted copy, over an RGBA block in place: the colour key
// (the top-left pixel's colour becomes transparent white) and the alpha cut (semi-transparent
// pixels become fully transparent). The edge fill (engine/edge_fill.h) runs after them.
#pragma once

#include <cstdint>

// Every pixel of the colour `corner` (blue, green, red) becomes transparent white.
void ApplyColorKey(uint8_t* pixels, int width, int height, const uint8_t* corner);

// Every pixel whose alpha is at most `threshold` becomes fully transparent.
void ApplyAlphaCut(uint8_t* pixels, int width, int height, int threshold);
