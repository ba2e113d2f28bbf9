// The motion that plays an animation on a model whose morphs each select one frame: keys that
// step from frame to frame on the timeline of the host's motion files, from timeline frame 0
// for the animation's plays (or, without end, for a set length).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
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
// Plays that last longer than an hour (kAnimateSecondsMax, the longest an animation without end
// may play) play for an hour.
std::vector<MorphKey> AnimationMorphKeys(const FrameTable& table,
                                         int endlessSeconds = kEndlessAnimationSeconds);

// The name field of the motion for the model named `modelName` (UTF-8): the name in Shift_JIS,
// as the host reads it, or its printable ASCII form (AsciiFormOfName) when a character has no
// form there. (The host loads a model's motion onto the model chosen whatever it names.)
std::string MotionModelName(std::string_view modelName);

// The name's printable ASCII form (AsciiFormOfName) as the bytes of a motion's name field.
std::string MotionAsciiName(std::string_view modelName);

// The motion file of the animation for the model named `modelName` (UTF-8): VmdMotionBytes of
// its keys, named by MotionModelName (cut to its field as VmdMotionBytes cuts it).
std::string AnimationMotionBytes(std::string_view modelName, const FrameTable& table,
                                 int endlessSeconds);

// The largest motion written, every frame's two keys at every change of an hour's timeline, is far
// below this; a longer file cannot be one of ours and is not read.
constexpr size_t kLongestOwnMotionBytes = size_t{64} << 20;

// True when `contents` are a motion file this writer writes: read back as a motion (its model's
// name whole Shift_JIS characters, morph keys only, each naming a frame's morph with the weight 0
// or 1), it is made again byte for byte by VmdMotionBytes from what was read. Only such a file is
// replaced without a backup. Gives the model's name read when asked.
bool IsOwnMotionContents(std::string_view contents, std::string* modelName = nullptr);
