// The motion that plays an animation on a model whose morphs each select one frame: keys that
// step from frame to frame on the timeline of the host's motion files, from timeline frame 0
// for the animation's plays (or, without end, for a set length).
#pragma once

#include <string>
#include <vector>

#include "engine/animation_timing.h"
#include "engine/vmd_writer.h"

// How long an animation without end plays unless the caller says otherwise.
constexpr int kEndlessAnimationSeconds = 60;

// The name of the morph that selects frame `index` (0 for the first): "コマ" and the frame's
// number from 1, in UTF-8 (for the model) and in Shift_JIS (for the motion).
struct FrameMorphName {
    std::string utf8;
    std::string shiftJis;
};
FrameMorphName FrameMorphNameOf(int index);

// The timeline frame of a moment `ms` after the start: rounded to the nearest (a half up), from
// the running time itself, so rounding never adds up over many frames.
int TimelineFrameOfMs(int64_t ms);

// The keys: at timeline frame 0 the first frame's morph at 1 and every other at 0; at each
// change of frame, a key on the timeline frame before it keeping both morphs as they were and a
// key on the change itself swapping them, so the host never blends two frames. A frame whose
// span rounds to no timeline frame is skipped. Once the plays are done the last frame stays.
std::vector<MorphKey> AnimationMorphKeys(const FrameTable& table,
                                         int endlessSeconds = kEndlessAnimationSeconds);
