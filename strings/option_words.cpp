#include "strings/option_words.h"

namespace {

// clang-format off
constexpr OptionWords kWords[] = {
    // The picture group.
    {.key = "Convert", .labelId = 200},
    {.key = "FormatTGA", .labelId = 202, .headingId = 201,
     .helpEnglish = "Convert picture: write a converted copy in this\n"
                    "Format (a file it replaces is kept as NAME.org,\n"
                    "or as NAME.org2, NAME.org3, ... beside older\n"
                    "backups)",
     .helpJapanese = "「画像を変換」し、「フォーマットは」この形式で\n"
                     "書く（置き換える画像は NAME.org か NAME.org2、\n"
                     "NAME.org3 … として残す）"},
    {.key = "FormatBMP", .labelId = 203, .headingId = 201},
    {.key = "FormatPNG", .labelId = 204, .headingId = 201},
    {.key = "FormatJPG", .labelId = 205, .headingId = 201},
    {.key = "EdgeFill", .labelId = 234,
     .helpEnglish = "Colour the transparent pixels: after the passes\n"
                    "above, they take the colour of the nearest\n"
                    "visible ones (no pale fringe in MMD)",
     .helpJapanese = "「透明部分を縁の色で埋める」：上の二つの後、\n"
                     "透明な画素に近くの見える画素の色を付ける\n"
                     "（MMDで白い縁が出ない）"},
    {.key = "ColorKey", .labelId = 206,
     .helpEnglish = "Make the top-left pixel's colour transparent\n"
                    "(it becomes transparent white)",
     .helpJapanese = "「左上１ドットの色を透過色にする」（透明な白に\n"
                     "なる）"},
    {.key = "ClearSemiTransparent", .labelId = 207,
     .helpEnglish = "Make every semi-transparent colour transparent",
     .helpJapanese = "「半透明色を全て透明にする」"},
    // Beside the picture group's check box, on its frame's top edge.
    {.key = "Animate", .labelId = 237,
     .helpEnglish = "Play animations: an animated GIF or WebP gets a\n"
                    "sprite sheet of its frames as its copy, an effect\n"
                    "(.fx) that shows the frame of MMD's time, and with\n"
                    "--pmx a model whose morphs show each frame and a\n"
                    "motion (.vmd) that plays them",
     .helpJapanese = "「アニメーションを再生する」：アニメーションGIF・\n"
                     "WebPのコマを並べた画像を変換後の画像に、MMDの\n"
                     "時間のコマを出すエフェクト(.fx)を書く（--pmx で\n"
                     "コマごとのモーフを持つモデルと再生するモーション\n"
                     "(.vmd)も）"},
    // The accessory group: the check boxes, the origin grid row by row, then the two versions'
    // settings from the top of the frame down.
    {.key = "Accessory", .labelId = 208,
     .helpEnglish = "no .x file: Create accessory (.x) off",
     .helpJapanese = "「アクセサリ(.x)を作成」しない"},
    {.key = "Pmx", .labelId = 236,
     .helpEnglish = "Also a PMX model (.pmx) of the same plane, with\n"
                    "a root bone and a fade morph; the origin, outline,\n"
                    "shadow and lighting options apply to it too",
     .helpJapanese = "「PMXモデル(.pmx)も作成」：同じ板のモデルを\n"
                     "書く（ルートのボーンと透明のモーフ付き。原点、\n"
                     "形、影、照明の設定も同じく効く）"},
    {.key = "Origin7", .labelId = 210, .headingId = 209},
    {.key = "Origin8", .labelId = 211, .headingId = 209},
    {.key = "Origin9", .labelId = 212, .headingId = 209},
    {.key = "Origin4", .labelId = 213, .headingId = 209},
    {.key = "Origin5", .labelId = 214, .headingId = 209},
    {.key = "Origin6", .labelId = 215, .headingId = 209},
    {.key = "Origin1", .labelId = 216, .headingId = 209,
     .helpEnglish = "Origin of the accessory: 1 to 9, or top-right,\n"
                    "top, top-left, right, center, left, bottom-right,\n"
                    "bottom, bottom-left",
     .helpJapanese = "「テクスチャの原点は」：1～9、または top-right、\n"
                     "top、top-left、right、center、left、\n"
                     "bottom-right、bottom、bottom-left"},
    {.key = "Origin2", .labelId = 217, .headingId = 209},
    {.key = "Origin3", .labelId = 218, .headingId = 209},
    {.key = "MMD5", .labelId = 220},
    {.key = "AccessoryLightingOff", .labelId = 221,
     .helpEnglish = "Lighting off on the accessory (with --mmd=5)",
     .helpJapanese = "アクセサリの「照明を無効にする」（--mmd=5 の\n"
                     "とき）"},
    {.key = "MMD7", .labelId = 219,
     .helpEnglish = "MMD version 7 settings (7) or MMD version 5\n"
                    "settings (5) of the materials",
     .helpJapanese = "材質を「MMDバージョン7設定」(7) か\n"
                     "「MMDバージョン5設定」(5) にする"},
    {.key = "SelfShadowStrong", .labelId = 223, .headingId = 222,
     .helpEnglish = "Self-shadow on itself: how dark the shadows on\n"
                    "the accessory are",
     .helpJapanese = "「自分のセルフシャドウは」強め、普通、少し"},
    {.key = "SelfShadowNormal", .labelId = 224, .headingId = 222},
    {.key = "SelfShadowSlight", .labelId = 225, .headingId = 222},
    {.key = "CastShadowOn", .labelId = 227, .headingId = 226},
    {.key = "CastShadowOff", .labelId = 228, .headingId = 226,
     .helpEnglish = "Shadow on others: No (the accessory casts no\n"
                    "shadow on others)",
     .helpJapanese = "「相手のセルフシャドウは」なし"},
    {.key = "FitOutline", .labelId = 235,
     .helpEnglish = "Fit the board to the picture's outline: it covers\n"
                    "only the visible pixels (and one pixel around\n"
                    "them), not the whole rectangle",
     .helpJapanese = "「板を絵の形に合わせる（透明な角で後ろを隠さ\n"
                     "ない）」：見える画素（とその周り１ドット）\n"
                     "だけを覆う"},
    // The effect group.
    {.key = "Effect", .labelId = 229},
    {.key = "EffectNormal", .labelId = 230,
     .helpEnglish = "Create MME effect (.fx): Normal display or\n"
                    "Billboard display",
     .helpJapanese = "「MMEのファイル(.fx)を作成」：「通常表示」か\n"
                     "「ビルボード表示」"},
    {.key = "EffectLightingOff", .labelId = 232,
     .helpEnglish = "Lighting off in the normal display",
     .helpJapanese = "通常表示の「照明を無効にする」"},
    {.key = "EffectAntiAliasOff", .labelId = 233,
     .helpEnglish = "Anti-aliasing off in the normal display",
     .helpJapanese = "通常表示の「アンチエイリアスを無効にする」"},
    {.key = "EffectBillboard", .labelId = 231},
};
// clang-format on

}  // namespace

std::span<const OptionWords> AllOptionWords() {
    return kWords;
}

const OptionWords* FindOptionWords(std::string_view key) {
    for (const OptionWords& words : kWords) {
        if (key == words.key) return &words;
    }
    return nullptr;
}

const char* OptionHelp(const OptionWords& words, UiLanguage language) {
    return language == UiLanguage::kJapanese ? words.helpJapanese : words.helpEnglish;
}

std::string LabelWithoutMnemonic(std::string_view label) {
    std::string plain;
    for (size_t i = 0; i < label.size(); ++i) {
        // "(&X)" after a Japanese label: the whole group goes.
        if (label[i] == '(' && i + 3 < label.size() && label[i + 1] == '&' && label[i + 3] == ')') {
            i += 3;
            continue;
        }
        if (label[i] == '&') {
            if (i + 1 < label.size() && label[i + 1] == '&') {
                plain += '&';
                ++i;
            }
            continue;
        }
        plain += label[i];
    }
    return plain;
}
