/*
 * Writes the shader text that plays a sprite sheet, and reads the numbers back out of such text.
 * AnimationEffectPiece turns pixel sizes into texture fractions and hands over to
 * AnimationEffectPieceOf, which writes the constants first and then the functions that use them.
 * ReadAnimationPieceValues finds each number by the label written before it, so writer and reader
 * must change together. The reader does not compare the shader functions themselves; it gives back
 * the values from which the piece can be made again.
 */
#include "engine/animation_effect_piece.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {

// Milliseconds as exact decimal seconds, so the text holds the table as it is.
std::string Seconds(int64_t ms) {
    // 1234 becomes 1.234 and 40 becomes 0.040; without the zero padding 40 would read as 0.40.
    // Expects ms of 0 or more.
    char text[32];
    std::snprintf(text, sizeof text, "%lld.%03lld", static_cast<long long>(ms / 1000),
                  static_cast<long long>(ms % 1000));
    return text;
}

std::string Number(double value) {
    char text[32];
    // Nine significant digits hold a float exactly, and reading them back and writing them again
    // gives the same text. A whole number gains a fraction, so 4 is written 4.0, while 0.25 and
    // 1e-05 stay as they are.
    std::snprintf(text, sizeof text, "%.9g", value);
    std::string shown = text;
    if (shown.find_first_of(".e") == std::string::npos) shown += ".0";
    return shown;
}

// The start times, four to a constant register; the last register is filled with the play's
// length, which no frame reaches.
std::string StartTable(const FrameTable& table) {
    const size_t count = table.startMs.size();
    // Rounds up: 5 start times need (5 + 3) / 4 = 2 registers, the second holding one start and
    // three times the play's length.
    const size_t registers = (count + 3) / 4;
    std::string text =
        "static const float4 AnimationStarts[" + std::to_string(registers) + "] = {\n";
    for (size_t r = 0; r < registers; ++r) {
        text += "    float4(";
        for (size_t lane = 0; lane < 4; ++lane) {
            const size_t i = r * 4 + lane;
            text += Seconds(i < count ? table.startMs[i] : table.playMs);
            text += lane < 3 ? ", " : ")";
        }
        text += r + 1 < registers ? ",\n" : "\n";
    }
    return text + "};\n";
}

// Binary search steps that narrow [0, count) to one frame.
int SearchSteps(size_t count) {
    // The smallest number of halvings that reaches one frame: 1 frame needs 0, 5 need 3, 8 need 3.
    // A step too many does no harm, since with one frame left middle equals low and low stays put.
    int steps = 0;
    while ((size_t{1} << steps) < count) ++steps;
    return steps;
}

}  // namespace

std::string AnimationEffectPiece(const FrameTable& table, const SpriteSheetLayout& layout,
                                 int textureWidth, int textureHeight) {
    // The size checks also keep the divisions below from dividing by zero.
    if (int(table.startMs.size()) != layout.frameCount || textureWidth < 1 || textureHeight < 1) {
        return "";
    }
    // Fractions of the whole texture, padding included, because texture coordinates span all of
    // it: a 128 pixel cell in a 512 pixel texture gives 0.25.
    return AnimationEffectPieceOf(table, layout.columns, double(layout.cellWidth) / textureWidth,
                                  double(layout.cellHeight) / textureHeight);
}

std::string AnimationEffectPieceOf(const FrameTable& table, int columns, double cellU,
                                   double cellV) {
    const size_t count = table.startMs.size();
    if (count == 0 || count > size_t{kMaxEffectFrames} || columns < 1) return "";
    std::string text(kAnimationPieceFirstLine);
    text +=
        "float AnimationTime : TIME < bool SyncInEditMode = true; >;\n"
        "\n"
        "// When each frame starts within one play, in seconds.\n";
    text += StartTable(table);
    text += "static const int AnimationFrames = " + std::to_string(count) + ";\n";
    text += "static const float AnimationPlaySeconds = " + Seconds(table.playMs) + ";\n";
    text += "// How many times the animation plays; 0: without end.\n";
    text += "static const float AnimationPlays = " + Number(table.plays) + ";\n";
    text += "static const float AnimationColumns = " + Number(columns) + ";\n";
    text += "// One frame's cell in texture coordinates.\n";
    text += "static const float2 AnimationCell = float2(" + Number(cellU) + ", " + Number(cellV) +
            ");\n";
    // Index 6 reads register 1, lane 2, which is z. With a play of 2 seconds and 3 plays, 5
    // seconds falls 1 second into a play, and from 6 seconds on the last frame stays. With 0 plays
    // the end test never holds, and fmod repeats the animation without end.
    text +=
        "\n"
        "float AnimationFrameStart(int index)\n"
        "{\n"
        "    float4 four = AnimationStarts[index / 4];\n"
        "    int lane = index - (index / 4) * 4;\n"
        "    return lane == 0 ? four.x : (lane == 1 ? four.y : (lane == 2 ? four.z : four.w));\n"
        "}\n"
        "\n"
        "// The frame shown at `seconds`: the first before the start, the last when the plays are\n"
        "// done.\n"
        "int AnimationFrame(float seconds)\n"
        "{\n"
        "    if (AnimationPlays > 0 && seconds >= AnimationPlaySeconds * AnimationPlays) {\n"
        "        return AnimationFrames - 1;\n"
        "    }\n"
        "    float withinPlay = fmod(max(seconds, 0), AnimationPlaySeconds);\n"
        "    int low = 0;\n"
        "    int high = AnimationFrames;\n";
    const int steps = SearchSteps(count);
    // A single frame needs no loop, and low stays 0. Otherwise low is the last frame known to have
    // started: with starts at 0, 0.1, 0.2, 0.3 and 0.4 and time 0.25, the range [0, 5) becomes [2,
    // 5), then [2, 3), and frame 2 is shown.
    if (steps > 0) {
        text += "    [unroll] for (int step = 0; step < " + std::to_string(steps) +
                "; ++step) {\n"
                "        int middle = (low + high) / 2;\n"
                "        if (AnimationFrameStart(middle) <= withinPlay) {\n"
                "            low = middle;\n"
                "        } else {\n"
                "            high = middle;\n"
                "        }\n"
                "    }\n";
    }
    // Frame 6 in 4 columns gives row 1, column 2, the order in which the sheet is laid out. With a
    // cell of 0.25 by 0.5, the picture's centre (0.5, 0.5) then lands at (0.625, 0.75).
    text +=
        "    return low;\n"
        "}\n"
        "\n"
        "// The picture's texture coordinates (0 to 1) in the cell of the frame shown now.\n"
        "float2 AnimationTexCoord(float2 tex)\n"
        "{\n"
        "    float frame = AnimationFrame(AnimationTime);\n"
        "    float row = floor(frame / AnimationColumns);\n"
        "    float column = frame - row * AnimationColumns;\n";
    // Shared with the reader, which finds the end of the piece by this text.
    text += kAnimationPieceEnd;
    return text;
}

namespace {

// The text after `label` in `text`, from `from` on; npos when it is not there.
size_t After(std::string_view text, std::string_view label, size_t from = 0) {
    // A `from` of npos finds nothing and gives npos again, so calls can be chained and checked
    // once at the end.
    const size_t at = text.find(label, from);
    return at == std::string_view::npos ? at : at + label.size();
}

// Seconds written as Seconds writes them, as milliseconds; -1 when they are not.
int64_t MsOf(std::string_view text, size_t* at) {
    int64_t whole = 0;
    size_t i = *at;
    const size_t start = i;
    // At most 12 digits are taken, which keeps whole * 1000 within int64_t; a 13th digit stands
    // where the point must be and fails the next test.
    while (i < text.size() && text[i] >= '0' && text[i] <= '9' && i - start < 12) {
        whole = whole * 10 + (text[i++] - '0');
    }
    if (i == start || i + 4 > text.size() || text[i] != '.') return -1;
    int64_t part = 0;
    // Exactly three decimals, as Seconds pads them. `at` moves past the number only on success.
    for (size_t k = 1; k <= 3; ++k) {
        if (text[i + k] < '0' || text[i + k] > '9') return -1;
        part = part * 10 + (text[i + k] - '0');
    }
    *at = i + 4;
    return whole * 1000 + part;
}

// A number as Number writes it, up to `end`; false when it is not one.
bool NumberOf(std::string_view text, size_t at, char end, double* value) {
    const size_t stop = text.find(end, at);
    if (at == std::string_view::npos || stop == std::string_view::npos || stop - at > 24) {
        return false;
    }
    // strtod needs a terminated string, which a string_view does not promise. It must use up the
    // whole copy, so 4.0x is refused.
    const std::string number(text.substr(at, stop - at));
    char* parsed = nullptr;
    *value = std::strtod(number.c_str(), &parsed);
    return !number.empty() && parsed == number.c_str() + number.size();
}

}  // namespace

bool ReadAnimationPieceValues(std::string_view text, AnimationPieceValues* values) {
    if (text.substr(0, kAnimationPieceFirstLine.size()) != kAnimationPieceFirstLine) return false;
    // Cuts at the first end line, so that no label is matched in the effect's text after the
    // piece.
    const size_t pieceEnd = After(text, kAnimationPieceEnd);
    if (pieceEnd == std::string_view::npos) return false;
    const std::string_view piece = text.substr(0, pieceEnd);
    double frames = 0;
    double plays = 0;
    double columns = 0;
    double cellU = 0;
    double cellV = 0;
    if (!NumberOf(piece, After(piece, "static const int AnimationFrames = "), ';', &frames) ||
        !NumberOf(piece, After(piece, "static const float AnimationPlays = "), ';', &plays) ||
        !NumberOf(piece, After(piece, "static const float AnimationColumns = "), ';', &columns) ||
        !NumberOf(piece, After(piece, "AnimationCell = float2("), ',', &cellU)) {
        return false;
    }
    // Tested while the values are still doubles, since converting one beyond int's range is
    // undefined.
    if (frames < 1 || frames > kMaxEffectFrames || plays < 0 || plays > kMostPlays || columns < 1 ||
        columns > kMaxEffectFrames) {
        return false;
    }
    // The cell's second number follows its first and the blank after the comma.
    const size_t second = After(piece, ", ", After(piece, "AnimationCell = float2("));
    if (!NumberOf(piece, second, ')', &cellV)) return false;
    FrameTable table;
    size_t at = After(piece, "] = {\n");
    for (int i = 0; i < int(frames) && at != std::string_view::npos; ++i) {
        // Every fourth start opens a new register; the others follow a comma. The filler lanes of
        // the last register are not read.
        at = After(piece, i % 4 == 0 ? "float4(" : ", ", at);
        if (at == std::string_view::npos) return false;
        const int64_t ms = MsOf(piece, &at);
        if (ms < 0) return false;
        table.startMs.push_back(ms);
    }
    size_t playAt = After(piece, "static const float AnimationPlaySeconds = ");
    if (playAt == std::string_view::npos) return false;
    table.playMs = MsOf(piece, &playAt);
    // The count falls short when the table's opening was not found and the loop never ran.
    if (table.playMs < 0 || int(table.startMs.size()) != int(frames)) return false;
    table.plays = int(plays);
    // Written only after every check has passed, so a failed read leaves `values` untouched.
    values->table = std::move(table);
    values->columns = int(columns);
    values->cellU = cellU;
    values->cellV = cellV;
    return true;
}
