// Every frame of an animated GIF, WebP or PNG, composited on the animation's canvas as a browser
// shows it, with each frame's delay and the number of plays. Read only.
//
// GIF: the canvas starts transparent; a frame's transparent colour leaves the canvas below it;
// after a frame, disposal to background clears its rectangle to transparent and disposal to
// previous puts back what was there before it; a frame reaching past the canvas is cut at its
// edge. WebP: libwebpdemux's animation decoder composites (blending and disposal as the format
// says, the canvas starting transparent).
// APNG (image/png_frames.h): Debian's libpng (1.6 without the APNG patch) skips the acTL, fcTL
// and fdAT chunks as unknown ones, so the reader splits the chunks itself, gives libpng each
// frame's image data as a PNG of its own and composites the frames as the APNG format says.
#pragma once

#include <cstdint>
#include <vector>

#include "image/rgba_image.h"

// The pixels all frames together may hold (width x height x frames) unless the caller gives
// another budget: 64 Mi pixels, 256 MiB of RGBA, a sheet of 8192 x 8192 at full size.
constexpr uint64_t kAnimationPixelBudget = uint64_t{64} << 20;

// A delay the file gives as this or shorter plays as kShortDelayPlaysAsMs, as browsers play it:
// GIFs made for old players often say 0 or 1 hundredths, meaning "as fast as you can".
constexpr int kShortDelayMs = 10;
constexpr int kShortDelayPlaysAsMs = 100;

struct AnimationFrames {
    int code = kImageOk;  // an ImageResult
    int width = 0;        // the canvas
    int height = 0;
    int frameCount = 0;
    PixelBlock pixels;           // frameCount canvases of width x height RGBA, one after another
    std::vector<int> delaysMs;   // each frame's delay as it plays (see PlayedDelayMs)
    int plays = 1;               // how many times the whole animation plays; 0: without end
    OversizedPicture oversized;  // code kImageTooLarge: a side, or all frames over the budget
    CapturedOutput detail;       // the lines the reader would print, in order
};

// The delay a frame plays for, in milliseconds, from the one its file declares.
int PlayedDelayMs(int declaredMs);

// The first pixel of frame `index`.
const uint8_t* FramePixels(const AnimationFrames& frames, int index);

// The frames of a GIF file. A still GIF gives one frame. The loop count of the NETSCAPE2.0
// extension counts repeats after the first play (0: without end); without the extension the
// animation plays once.
AnimationFrames ReadGifFrames(const char* path, uint64_t pixelBudget = kAnimationPixelBudget);

// The frames of a WebP file; a still WebP gives one frame. Its loop count is the number of
// plays (0: without end).
AnimationFrames ReadWebpFrames(const char* path, uint64_t pixelBudget = kAnimationPixelBudget);
