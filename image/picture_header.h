// The canvas size a picture file declares, read from its first bytes alone, without decoding:
// what the batch needs to know how much memory a picture will take before it is read. One probe
// per format; each reads only the header (a JPEG's markers up to its frame header).
#pragma once

#include <cstdint>
#include <cstdio>

// Fills the sides a picture's header declares; false when the file is too short or is not of
// the probe's format. The stream is read from its start; its position is left anywhere.
using CanvasProbe = bool (*)(FILE* file, uint64_t* width, uint64_t* height);

bool ProbeTgaCanvas(FILE* file, uint64_t* width, uint64_t* height);
bool ProbeBmpCanvas(FILE* file, uint64_t* width, uint64_t* height);
bool ProbePngCanvas(FILE* file, uint64_t* width, uint64_t* height);
bool ProbeJpegCanvas(FILE* file, uint64_t* width, uint64_t* height);
bool ProbeWebpCanvas(FILE* file, uint64_t* width, uint64_t* height);
bool ProbeGifCanvas(FILE* file, uint64_t* width, uint64_t* height);

// Opens `path` as a picture (a regular file only, see OpenFile) and runs `probe` on it.
bool ProbeCanvasOfFile(const char* path, CanvasProbe probe, uint64_t* width, uint64_t* height);

// Counts the frames of an animated picture from its structure alone, without decoding: a GIF's
// image descriptors (each block's sub-blocks skipped by their lengths), a WebP's ANMF chunks (a
// still WebP has 1), the frame count of a PNG's acTL chunk before its image data (1 without
// one). A file that ends early counts the frames before its end. False when the file
// is not of the probe's format or holds no frame.
using FrameCountProbe = bool (*)(FILE* file, uint64_t* frames);

bool ProbeGifFrameCount(FILE* file, uint64_t* frames);
bool ProbeWebpFrameCount(FILE* file, uint64_t* frames);
bool ProbePngFrameCount(FILE* file, uint64_t* frames);

// Opens `path` as a picture and runs `probe` on it.
bool ProbeFrameCountOfFile(const char* path, FrameCountProbe probe, uint64_t* frames);
