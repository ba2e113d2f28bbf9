// An animated GIF, WebP or PNG read for its outputs when animations play: every frame, each through
// the transparency passes alike, laid out in the sprite sheet that becomes the converted copy,
// with the frames' timing for the effect and the motion and one frame's plane for the accessory
// and the model.
#pragma once

#include "engine/animation_timing.h"
#include "engine/conversion_report.h"
#include "engine/plane_mesh.h"
#include "image/picture_header.h"
#include "image/sprite_sheet.h"

struct ConversionPlan;
struct DecodedPicture;

// What the outputs of an animated picture need beside the sheet's pixels.
struct PictureAnimation {
    bool present = false;  // false: the picture is a still one
    int frameWidth = 0;    // the animation's canvas: the plane's size in pixels
    int frameHeight = 0;
    SpriteSheetLayout layout;
    FrameTable table;
};

// The probe counting the frames of a picture of the format, null for a format without
// animations.
FrameCountProbe AnimationFrameCountProbe(int readFormatCode);

// Whether the plan's picture plays as an animation: animations are asked for, it is a GIF, a
// WebP or a PNG, and its structure counts more than one frame.
bool PlaysAsAnimation(const char* path, int readFormatCode, int animate);

// Reads the plan's animated picture into `picture`: the sheet as its pixels (its width and
// height the sheet's), the union of the frames' visible pixels traced as its outline when the
// plan asks, the first frame's top-left colour as its corner, and the animation's record.
// The colour key and the alpha cut run on every frame before the sheet is laid out (the key
// matches the colour exactly only on the unscaled frames), the edge fill on every cell of the
// sheet after it (so a fill never crosses into a neighbour's cell).
ConversionReport ReadAnimatedPicture(const ConversionPlan& plan, DecodedPicture* picture);
