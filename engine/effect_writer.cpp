#include "engine/effect_writer.h"

#include <string>
#include <string_view>

#include "engine/conversion_options.h"
#include "engine/effect_texts.h"
#include "engine/text_sink.h"
#include "image/file_handle.h"

namespace {

// The switch lines that go between the normal effect's pieces.
constexpr std::string_view kLitNormalLine =
    "    Out.Normal = normalize( mul( Normal, (float3x3)WorldMatrix ) );\n";
constexpr std::string_view kUnlitNormalLine = "    Out.Normal = 0.0f;// changed by palverin\n";
constexpr std::string_view kColorAlphaCutLine =
    "        if(Color.a <= 0.95f) Color.a = 0.0f; //appended by palverin\n";
constexpr std::string_view kTextureAlphaCutLine =
    "        if(TexColor.a <= 0.95f) TexColor.a = 0.0f; //appended by palverin\n";

}  // namespace

void WriteEffectFile(const char* basePath, int effectKind, int effectLightingOff,
                     int effectAntiAliasOff) {
    if (effectKind != kEffectNormal && effectKind != kEffectBillboard) return;
    const std::string path = std::string(basePath) + "fx";
    const FileHandle file = OpenFile(path.c_str(), "wb");
    if (!file) return;

    if (effectKind == kEffectBillboard) {
        WriteCrLfText(file.get(), kBillboardEffectPieces[0]);
        return;
    }
    const std::string_view normalLine = effectLightingOff == 1 ? kUnlitNormalLine : kLitNormalLine;
    const bool cut = effectAntiAliasOff == 1;
    const std::string_view* piece = kNormalEffectPieces;
    const std::string_view parts[] = {
        piece[0], normalLine, piece[1], cut ? kColorAlphaCutLine : std::string_view(),
        piece[2], normalLine, piece[3], cut ? kTextureAlphaCutLine : std::string_view(),
        piece[4],
    };
    for (const std::string_view part : parts) WriteCrLfText(file.get(), part);
}
