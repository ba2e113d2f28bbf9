// What the frame readers of every animated format share: their messages, the file read whole,
// the frames' pixels obtained within the budget, and the capture of what a reader prints.
#pragma once

#include <cstddef>
#include <cstdint>

#include "image/animation_frames.h"

// The readers' messages, each naming the file.
enum FramesMessage { kFramesBroken, kFramesNoMemory, kFramesOverBudget, kFramesMessageCount };

// Prints `message` for `path` and gives back `result`, the code to return.
int FailFrames(FramesMessage message, const char* path, int result);

// Reports a canvas with a side over `limit`; kImageTooLarge.
int FailSideTooLarge(const char* path, int width, int height, int limit);

// The frames' pixels for frames->width x frames->height, refused before anything is allocated
// when frameCount canvases pass the budget; every delay starts as kShortDelayPlaysAsMs.
int AllocateFrames(const char* path, int frameCount, uint64_t pixelBudget, AnimationFrames* frames);

// The bytes of one canvas.
size_t CanvasBytes(const AnimationFrames& frames);

// The whole file in memory, for libraries that take their input at once.
int ReadWholeFile(const char* path, PixelBlock* data, size_t* size);

// Fills `frames` from the file at `path`; an ImageResult.
using FramesDecoder = int (*)(const char* path, uint64_t pixelBudget, AnimationFrames* frames);

// Runs `decode` with the reader's lines and an oversized picture captured into the frames; on
// failure the frames are emptied, only the code, the lines and the oversized picture left.
AnimationFrames ReadFrames(const char* path, uint64_t pixelBudget, FramesDecoder decode);
