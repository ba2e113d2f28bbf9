#include "engine/effect_writer.h"

#include <string>
#include <string_view>

#include "engine/animation_effect_piece.h"
#include "engine/conversion_options.h"
#include "engine/effect_texts.h"
#include "engine/text_sink.h"

namespace {

// The switch lines that go between the normal effect's pieces.
constexpr std::string_view kLitNormalLine =
    "    Out.Normal = normalize( mul( Normal, (float3x3)WorldMatrix ) );\n";
// These lines are part of what IsOwnEffectText compares: after a change to one of them, files
// already written with the old line count as edited by the user.
constexpr std::string_view kUnlitNormalLine = "    Out.Normal = 0.0f;// changed by palverin\n";
constexpr std::string_view kColorAlphaCutLine =
    "        if(Color.a <= 0.95f) Color.a = 0.0f; //appended by palverin\n";
constexpr std::string_view kTextureAlphaCutLine =
    "        if(TexColor.a <= 0.95f) TexColor.a = 0.0f; //appended by palverin\n";

// True when `crLfText` is `text` with every "\n" written as CR LF, as the file holds it.
bool EqualsWithCrLf(std::string_view crLfText, std::string_view text) {
    // `at` walks the file's bytes while the loop walks the LF text: "a\n" matches the three bytes
    // a, CR, LF, and a file holding a bare LF is refused.
    size_t at = 0;
    for (const char c : text) {
        if (c == '\n') {
            if (at >= crLfText.size() || crLfText[at] != '\r') return false;
            ++at;
        }
        if (at >= crLfText.size() || crLfText[at] != c) return false;
        ++at;
    }
    // Bytes left over after the text make the file a different one.
    return at == crLfText.size();
}

// The vertex shaders' line that hands the texture coordinates on, and its animated form: the
// mesh shows the first frame's cell, whose coordinates the piece maps into the cell shown.
constexpr std::string_view kTexCoordLine = "    Out.Tex = Tex;\n";
constexpr std::string_view kAnimatedTexCoordLine =
    "    Out.Tex = AnimationTexCoord(Tex / AnimationCell);\n";
// The piece goes before the record the vertex shaders fill.
constexpr std::string_view kVertexOutputRecord = "struct VS_OUTPUT {\n";

// The five variants of kind and switches.
constexpr int kVariants[][3] = {{kEffectBillboard, 0, 0},
                                {kEffectNormal, 0, 0},
                                {kEffectNormal, 0, 1},
                                {kEffectNormal, 1, 0},
                                {kEffectNormal, 1, 1}};

// `contents` with each CR LF as LF.
std::string WithLf(std::string_view contents) {
    std::string text;
    text.reserve(contents.size());
    for (size_t i = 0; i < contents.size(); ++i) {
        if (contents[i] == '\r' && i + 1 < contents.size() && contents[i + 1] == '\n') continue;
        text += contents[i];
    }
    return text;
}

}  // namespace

std::string AnimatedEffectText(int effectKind, int effectLightingOff, int effectAntiAliasOff,
                               std::string_view animationPiece) {
    const int kind = effectKind == kEffectBillboard ? kEffectBillboard : kEffectNormal;
    std::string text = EffectText(kind, effectLightingOff, effectAntiAliasOff);
    for (size_t at = text.find(kTexCoordLine); at != std::string::npos;
         at = text.find(kTexCoordLine, at + kAnimatedTexCoordLine.size())) {
        text.replace(at, kTexCoordLine.size(), kAnimatedTexCoordLine);
    }
    const size_t record = text.find(kVertexOutputRecord);
    if (record == std::string::npos) return std::string();
    text.insert(record, std::string(animationPiece) + "\n");
    return text;
}

std::string EffectText(int effectKind, int effectLightingOff, int effectAntiAliasOff) {
    if (effectKind == kEffectBillboard) return std::string(kBillboardEffectPieces[0]);
    if (effectKind != kEffectNormal) return std::string();
    const std::string_view normalLine = effectLightingOff == 1 ? kUnlitNormalLine : kLitNormalLine;
    const bool cut = effectAntiAliasOff == 1;
    const std::string_view* piece = kNormalEffectPieces;
    // The normal line goes in twice, after the first and third pieces. A switched-off cut is an
    // empty view, which appends nothing.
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
    for (const auto& variant : kVariants) {
        if (EqualsWithCrLf(contents, EffectText(variant[0], variant[1], variant[2]))) return true;
    }
    // An animated one: the same five with the piece its own values make.
    const std::string text = WithLf(contents);
    const size_t piece = text.find(kAnimationPieceFirstLine);
    AnimationPieceValues values;
    if (piece == std::string::npos ||
        !ReadAnimationPieceValues(std::string_view(text).substr(piece), &values)) {
        return false;
    }
    const std::string madeAgain =
        AnimationEffectPieceOf(values.table, values.columns, values.cellU, values.cellV);
    if (madeAgain.empty()) return false;
    for (const auto& variant : kVariants) {
        if (EqualsWithCrLf(contents,
                           AnimatedEffectText(variant[0], variant[1], variant[2], madeAgain))) {
            return true;
        }
    }
    return false;
}
