/*
 * Builds a motion file in memory by appending fixed-width fields and little-endian numbers to one
 * string, strictly in file order.
 */
#include "engine/vmd_writer.h"

#include <cstring>

namespace {

constexpr char kMagic[] = "Vocaloid Motion Data 0002";
constexpr size_t kMagicBytes = 30;

void AppendField(std::string* out, std::string_view text, size_t bytes) {
    out->append(text.substr(0, bytes));
    // The min keeps the unsigned subtraction from wrapping when the text is longer than the field;
    // a text that fills it gets no terminating zero.
    out->append(bytes - std::min(bytes, text.size()), '\0');
}

void AppendLe32(std::string* out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out->push_back(static_cast<char>(value >> (8 * i) & 0xFF));
}

void AppendFloat(std::string* out, float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    AppendLe32(out, bits);
}

}  // namespace

bool IsShiftJisLeadByte(unsigned char value) {
    return (value >= 0x81 && value <= 0x9F) || (value >= 0xE0 && value <= 0xFC);
}

std::string ShiftJisPrefix(std::string_view text, size_t limit) {
    size_t end = 0;
    while (end < text.size()) {
        const size_t length = IsShiftJisLeadByte(static_cast<unsigned char>(text[end])) ? 2 : 1;
        // With 19 single bytes, then a two-byte character, and a limit of 20, this stops at 19. A
        // lead byte that ends the text is dropped too.
        if (end + length > limit || end + length > text.size()) break;
        end += length;
    }
    return std::string(text.substr(0, end));
}

std::string VmdMotionBytes(std::string_view modelName, const std::vector<MorphKey>& keys) {
    std::string out;
    AppendField(&out, kMagic, kMagicBytes);
    AppendField(&out, ShiftJisPrefix(modelName, kVmdModelNameBytes), kVmdModelNameBytes);
    AppendLe32(&out, 0);  // bone keys
    AppendLe32(&out, static_cast<uint32_t>(keys.size()));
    for (const MorphKey& key : keys) {
        // Drops the keys already appended as well, since a cut name could match another morph.
        if (key.name.size() > kVmdMorphNameBytes) return "";
        AppendField(&out, key.name, kVmdMorphNameBytes);
        AppendLe32(&out, key.frame);
        AppendFloat(&out, key.weight);
    }
    // One key gives 30 + 20 + 8 + 23 + 16 = 97 bytes.
    for (int section = 0; section < 4; ++section) AppendLe32(&out, 0);  // camera, light, shadow, IK
    return out;
}
