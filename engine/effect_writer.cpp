#include "engine/effect_writer.h"

#include <string>
#include <string_view>

#include "engine/conversion_options.h"
#include "engine/effect_texts.h"
#include "engine/text_sink.h"

namespace {

// The switch lines that go between the normal effect's pieces.
constexpr std::string_view kLitNormalLine =
    "    Out.Normal = normalize( mul( Normal, (float3x3)WorldMatrix ) );\n";
constexpr std::string_view kUnlitNormalLine = "    Out.Normal = 0.0f;// changed by palverin\n";
constexpr std::string_view kColorAlphaCutLine =
    "        if(Color.a <= 0.95f) Color.a = 0.0f; //appended by palverin\n";
constexpr std::string_view kTextureAlphaCutLine =
    "        if(TexColor.a <= 0.95f) TexColor.a = 0.0f; //appended by palverin\n";

// True when `crLfText` is `text` with every "\n" written as CR LF, as the file holds it.
bool EqualsWithCrLf(std::string_view crLfText, std::string_view text) {
    size_t at = 0;
    for (const char c : text) {
        if (c == '\n') {
            if (at >= crLfText.size() || crLfText[at] != '\r') return false;
            ++at;
        }
        if (at >= crLfText.size() || crLfText[at] != c) return false;
        ++at;
    }
    return at == crLfText.size();
}

}  // namespace

std::string EffectText(int effectKind, int effectLightingOff, int effectAntiAliasOff) {
    if (effectKind == kEffectBillboard) return std::string(kBillboardEffectPieces[0]);
    if (effectKind != kEffectNormal) return std::string();
    const std::string_view normalLine = effectLightingOff == 1 ? kUnlitNormalLine : kLitNormalLine;
    const bool cut = effectAntiAliasOff == 1;
    const std::string_view* piece = kNormalEffectPieces;
    const std::string_view parts[] = {
        piece[0], normalLine, piece[1], cut ? kColorAlphaCutLine : std::string_view(),
        piece[2], normalLine, piece[3], cut ? kTextureAlphaCutLine : std::string_view(),
        piece[4],
    };
    std::string text;
    for (const std::string_view part : parts) text.append(part);
    return text;
}

bool WriteEffectFileAt(const char* effectPath, int effectKind, int effectLightingOff,
                       int effectAntiAliasOff) {
    return WriteCrLfTextFile(effectPath,
                             EffectText(effectKind, effectLightingOff, effectAntiAliasOff));
}

bool WriteEffectStream(FILE* stream, int effectKind, int effectLightingOff,
                       int effectAntiAliasOff) {
    return WriteCrLfTextStream(stream,
                               EffectText(effectKind, effectLightingOff, effectAntiAliasOff));
}

bool IsOwnEffectText(std::string_view contents) {
    // Five texts in all: the billboard, and the normal effect under each pair of switches.
    const int variants[][3] = {{kEffectBillboard, 0, 0},
                               {kEffectNormal, 0, 0},
                               {kEffectNormal, 0, 1},
                               {kEffectNormal, 1, 0},
                               {kEffectNormal, 1, 1}};
    for (const auto& variant : variants) {
        if (EqualsWithCrLf(contents, EffectText(variant[0], variant[1], variant[2]))) return true;
    }
    return false;
}
