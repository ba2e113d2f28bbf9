// Edge colours: the colour of every fully transparent pixel taken from the nearest visible ones,
// so that the host's bilinear filtering and mip levels blend an edge with the colours beside it
// instead of the transparent white the passes leave.
#pragma once

#include <cstdint>

// Gives every pixel of alpha 0 in a width x height RGBA block the colour of its nearest visible
// pixels (alpha above 0), in place. The colours spread outward ring by ring (the eight
// neighbours of a pixel are its ring): a pixel beside visible ones takes their colour averaged
// by alpha, a pixel further out the colour of a pixel of that first ring as many rings away as
// it is (a two-pass distance transform carries it). Alpha and the visible pixels are left as
// they are; a block with no visible pixel is left whole. Linear in the number of pixels, two
// bytes of working memory a pixel and a few rows. Returns false, having changed nothing, when that
// memory cannot be had.
bool FillEdgeColours(uint8_t* pixels, int width, int height);
