// Vocaloid Motion Data, the host's motion files, with morph keys only: the "0002" header, the
// model's name and each key's morph name in fixed fields of Shift_JIS bytes, the timeline in
// frames at 30 a second, and empty bone, camera, light, self-shadow and IK sections.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

constexpr int kVmdFramesPerSecond = 30;
constexpr size_t kVmdModelNameBytes = 20;
constexpr size_t kVmdMorphNameBytes = 15;

struct MorphKey {
    std::string name;  // Shift_JIS bytes, at most kVmdMorphNameBytes
    uint32_t frame;    // on the timeline
    float weight;      // 0 to 1
};

// Whether a byte of Shift_JIS text starts a character of two bytes.
bool IsShiftJisLeadByte(unsigned char value);

// The longest start of Shift_JIS `text` that fits in `limit` bytes without cutting a character
// in two.
std::string ShiftJisPrefix(std::string_view text, size_t limit);

// The file's bytes; the model's name (Shift_JIS) is cut as ShiftJisPrefix cuts it. Empty when
// a morph name does not fit its field.
std::string VmdMotionBytes(std::string_view modelName, const std::vector<MorphKey>& keys);
