#include "engine/animation_motion.h"

#include <algorithm>
#include <map>
#include <utility>

namespace {

// "コマ" in Shift_JIS and in UTF-8.
constexpr char kFrameWordShiftJis[] = "\x83\x52\x83\x7D";
constexpr char kFrameWordUtf8[] = "\xE3\x82\xB3\xE3\x83\x9E";

// Where the animation shows which frame: from timeline frame `first` on, frame `frame`.
struct Segment {
    int first;
    int frame;
};

std::vector<Segment> Segments(const FrameTable& table, int endlessSeconds) {
    const int64_t count = static_cast<int64_t>(table.startMs.size());
    const int64_t lengthMs =
        table.plays > 0 ? table.playMs * table.plays : int64_t{endlessSeconds} * 1000;
    std::vector<Segment> segments{{0, 0}};
    if (count < 2 || table.playMs <= 0) return segments;
    for (int64_t play = 0;; ++play) {
        for (int64_t i = play == 0 ? 1 : 0; i < count; ++i) {
            const int64_t ms = play * table.playMs + table.startMs[size_t(i)];
            if (ms >= lengthMs) return segments;
            const Segment next{TimelineFrameOfMs(ms), static_cast<int>(i)};
            // A frame whose span rounds to nothing gives its place to the one after it.
            if (next.first == segments.back().first) segments.pop_back();
            if (!segments.empty() && segments.back().frame == next.frame) continue;
            segments.push_back(next);
        }
    }
}

}  // namespace

FrameMorphName FrameMorphNameOf(int index) {
    const std::string number = std::to_string(index + 1);
    return {kFrameWordUtf8 + number, kFrameWordShiftJis + number};
}

int TimelineFrameOfMs(int64_t ms) {
    return static_cast<int>((ms * kVmdFramesPerSecond + 500) / 1000);
}

std::vector<MorphKey> AnimationMorphKeys(const FrameTable& table, int endlessSeconds) {
    const int count = static_cast<int>(table.startMs.size());
    // (frame, morph) -> weight: one key for each morph on a timeline frame.
    std::map<std::pair<int, int>, float> keys;
    const std::vector<Segment> segments = Segments(table, endlessSeconds);
    for (int i = 0; i < count; ++i) keys[{0, i}] = i == segments.front().frame ? 1.0f : 0.0f;
    for (size_t k = 1; k < segments.size(); ++k) {
        const int before = segments[k - 1].frame;
        const int after = segments[k].frame;
        const int at = segments[k].first;
        keys.insert({{at - 1, before}, 1.0f});
        keys.insert({{at - 1, after}, 0.0f});
        keys[{at, before}] = 0.0f;
        keys[{at, after}] = 1.0f;
    }
    std::vector<MorphKey> out;
    out.reserve(keys.size());
    for (const auto& [where, weight] : keys) {
        out.push_back(
            {FrameMorphNameOf(where.second).shiftJis, static_cast<uint32_t>(where.first), weight});
    }
    return out;
}
