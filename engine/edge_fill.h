// Edge colours: the colour of every fully transparent pixel taken from the nearest visible ones,
// so that the host's bilinear filtering and mip levels blend an edge with the colours beside it
// instead of the transparent white the passes leave.
#pragma once

#include <cstdint>

// Gives every pixel of alpha 0 in a width x height RGBA block the colour of its nearest visible
// pixels (alpha above 0), in place. The colours spread outward ring by ring (the eight
// neighbours of a pixel are its ring): a pixel beside visible ones takes their colour averaged
// by alpha, a pixel further out the average of its neighbours in the ring before. Alpha and the
// visible pixels are left as they are; a block with no visible pixel is left whole. Linear in
// the number of pixels. Returns false when its working memory cannot be had; alpha and the
// visible pixels are then as they were, but some transparent pixels may have their new colour.
bool FillEdgeColours(uint8_t* pixels, int width, int height);
