#include "engine/animation_effect_piece.h"

#include <cstdio>

namespace {

// Milliseconds as exact decimal seconds, so the text holds the table as it is.
std::string Seconds(int64_t ms) {
    char text[32];
    std::snprintf(text, sizeof text, "%lld.%03lld", static_cast<long long>(ms / 1000),
                  static_cast<long long>(ms % 1000));
    return text;
}

std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", value);
    std::string shown = text;
    if (shown.find_first_of(".e") == std::string::npos) shown += ".0";
    return shown;
}

// The start times, four to a constant register; the last register is filled with the play's
// length, which no frame reaches.
std::string StartTable(const FrameTable& table) {
    const size_t count = table.startMs.size();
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
    int steps = 0;
    while ((size_t{1} << steps) < count) ++steps;
    return steps;
}

}  // namespace

std::string AnimationEffectPiece(const FrameTable& table, const SpriteSheetLayout& layout,
                                 int textureWidth, int textureHeight) {
    const size_t count = table.startMs.size();
    if (count == 0 || count > size_t{kMaxEffectFrames} || int(count) != layout.frameCount ||
        layout.columns < 1 || textureWidth < 1 || textureHeight < 1) {
        return "";
    }
    std::string text =
        "// The animation: the host's time in seconds, kept to the timeline in edit mode too.\n"
        "float AnimationTime : TIME < bool SyncInEditMode = true; >;\n"
        "\n"
        "// When each frame starts within one play, in seconds.\n";
    text += StartTable(table);
    text += "static const int AnimationFrames = " + std::to_string(count) + ";\n";
    text += "static const float AnimationPlaySeconds = " + Seconds(table.playMs) + ";\n";
    text += "// How many times the animation plays; 0: without end.\n";
    text += "static const float AnimationPlays = " + Number(table.plays) + ";\n";
    text += "static const float AnimationColumns = " + Number(layout.columns) + ";\n";
    text += "// One frame's cell in texture coordinates.\n";
    text += "static const float2 AnimationCell = float2(" +
            Number(double(layout.cellWidth) / textureWidth) + ", " +
            Number(double(layout.cellHeight) / textureHeight) + ");\n";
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
    text +=
        "    return low;\n"
        "}\n"
        "\n"
        "// The picture's texture coordinates (0 to 1) in the cell of the frame shown now.\n"
        "float2 AnimationTexCoord(float2 tex)\n"
        "{\n"
        "    float frame = AnimationFrame(AnimationTime);\n"
        "    float row = floor(frame / AnimationColumns);\n"
        "    float column = frame - row * AnimationColumns;\n"
        "    return (float2(column, row) + tex) * AnimationCell;\n"
        "}\n";
    return text;
}
