// When each frame of an animation shows: the frames' start times within one play, from their
// delays, the number of plays, and the frame a moment of the timeline shows. The effect and the
// motion file both follow this table.
#pragma once

#include <cstdint>
#include <vector>

struct FrameTable {
    std::vector<int64_t> startMs;  // frame i starts this long after the play starts; [0] is 0
    int64_t playMs = 0;            // one play, the sum of the delays
    int plays = 1;                 // 0: without end
};

// The most plays a table holds: a billion plays last years, and the effect writes the count
// exactly in its nine digits. (An animated PNG's loop count has 32 bits.)
constexpr int kMostPlays = 1000000000;

// The table of frames with these delays (each above 0, as PlayedDelayMs gives them) and plays
// (at most kMostPlays; more play kMostPlays times).
FrameTable MakeFrameTable(const std::vector<int>& delaysMs, int plays);

// The frame shown `seconds` after the animation starts: the first before it starts, the last
// once the plays are done.
int FrameAtSeconds(const FrameTable& table, double seconds);
