#include "engine/animation_motion.h"

#include <algorithm>
#include <map>
#include <utility>

#include "engine/conversion_options.h"
#include "engine/platform.h"
#include "engine/pmx_writer.h"

namespace {

// "コマ" in Shift_JIS and in UTF-8.
constexpr char kFrameWordShiftJis[] = "\x83\x52\x83\x7D";
constexpr char kFrameWordUtf8[] = "\xE3\x82\xB3\xE3\x83\x9E";

// Where the animation shows which frame: from timeline frame `first` on, frame `frame`.
struct Segment {
    int first;
    int frame;
};

// How long the motion plays: the animation's plays, or `endlessSeconds` for one without end. Plays
// that last longer than an endless animation may (kAnimateSecondsMax) play that long: a loop count
// of thousands, or an animated PNG's of billions, would give a motion of gigabytes.
int64_t MotionLengthMs(const FrameTable& table, int endlessSeconds) {
    constexpr int64_t kLongestMs = int64_t{kAnimateSecondsMax} * 1000;
    if (table.plays <= 0) return int64_t{endlessSeconds} * 1000;
    if (table.playMs > 0 && table.plays > kLongestMs / table.playMs) return kLongestMs;
    return std::min(table.playMs * table.plays, kLongestMs);
}

std::vector<Segment> Segments(const FrameTable& table, int endlessSeconds) {
    const int64_t count = static_cast<int64_t>(table.startMs.size());
    const int64_t lengthMs = MotionLengthMs(table, endlessSeconds);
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

std::string MotionAsciiName(std::string_view modelName) {
    std::string name;
    for (const char16_t unit : AsciiFormOfName(modelName)) name.push_back(static_cast<char>(unit));
    return name;
}

std::string MotionModelName(std::string_view modelName) {
    std::string name;
    return ShiftJisFromUtf8(std::string(modelName).c_str(), &name) ? name
                                                                   : MotionAsciiName(modelName);
}

std::string AnimationMotionBytes(std::string_view modelName, const FrameTable& table,
                                 int endlessSeconds) {
    return VmdMotionBytes(MotionModelName(modelName), AnimationMorphKeys(table, endlessSeconds));
}

namespace {

uint32_t Le32At(std::string_view bytes, size_t at) {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        value |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    }
    return value;
}

// Whether `name` (a key's field without its padding) is "コマ" and a frame's number from 1.
bool IsFrameMorphName(std::string_view name) {
    const std::string_view word = "\x83\x52\x83\x7D";
    if (name.substr(0, word.size()) != word || name.size() == word.size()) return false;
    const std::string_view number = name.substr(word.size());
    if (number[0] == '0') return false;
    for (const char c : number) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

}  // namespace

bool IsOwnMotionContents(std::string_view contents, std::string* modelNameRead) {
    constexpr size_t kHeader = 30 + kVmdModelNameBytes;
    constexpr size_t kKeyBytes = kVmdMorphNameBytes + 8;
    if (contents.size() > kLongestOwnMotionBytes || contents.size() < kHeader + 8 + 16) {
        return false;
    }
    const std::string_view field = contents.substr(30, kVmdModelNameBytes);
    const std::string modelName(field.substr(0, field.find('\0')));
    // Whole Shift_JIS characters, as the writer cuts them.
    if (ShiftJisPrefix(modelName, kVmdModelNameBytes) != modelName) return false;
    if (Le32At(contents, kHeader) != 0) return false;  // no bone keys
    const uint64_t count = Le32At(contents, kHeader + 4);
    if (count > (contents.size() - kHeader - 8) / kKeyBytes) return false;
    std::vector<MorphKey> keys;
    keys.reserve(size_t(count));
    for (size_t k = 0; k < count; ++k) {
        const size_t at = kHeader + 8 + k * kKeyBytes;
        const std::string_view nameField = contents.substr(at, kVmdMorphNameBytes);
        const std::string_view name = nameField.substr(0, nameField.find('\0'));
        if (!IsFrameMorphName(name)) return false;
        const uint32_t bits = Le32At(contents, at + kVmdMorphNameBytes + 4);
        if (bits != 0 && bits != 0x3F800000u) return false;  // 0 or 1
        keys.push_back({std::string(name), Le32At(contents, at + kVmdMorphNameBytes),
                        bits == 0 ? 0.0f : 1.0f});
    }
    if (VmdMotionBytes(modelName, keys) != contents) return false;
    if (modelNameRead != nullptr) *modelNameRead = modelName;
    return true;
}
