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
    {.key = "FormatDDS", .labelId = 237, .headingId = 201},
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
    // The texture's shape, which makes a copy (PNG unless a format is chosen) by itself.
    {.key = "PowerOfTwo", .labelId = 238},
    {.key = "PowerOfTwoPad", .labelId = 239, .headingId = 238,
     .helpEnglish = "Power-of-two sides: pad (the picture unchanged\n"
                    "on a transparent canvas of the next powers of\n"
                    "two) or scale (resampled to the nearest); writes\n"
                    "a copy (PNG unless --convert chooses)",
     .helpJapanese = "「2のべき乗の大きさにする」：pad（次の2のべき乗の\n"
                     "透明な余白を足す。画素はそのまま）か scale（最も\n"
                     "近い2のべき乗に拡大縮小）。コピーを書く（--convert\n"
                     "がなければPNG）"},
    {.key = "PowerOfTwoScale", .labelId = 240, .headingId = 238},
    {.key = "LargestSide", .labelId = 241},
    {.key = "LargestSide2048", .labelId = 242, .headingId = 241,
     .helpEnglish = "Size limit: a longer side is scaled down to it\n"
                    "(the board keeps its size); writes a copy",
     .helpJapanese = "「長い辺の上限」：それより長い辺を縮小する（板の\n"
                     "大きさは変わらない）。コピーを書く"},
    {.key = "LargestSide4096", .labelId = 243, .headingId = 241},
    {.key = "LargestSide8192", .labelId = 244, .headingId = 241},
    {.key = "DdsCompress", .labelId = 245,
     .helpEnglish = "Pack the DDS (BC1/BC3): a DDS copy is stored\n"
                    "compressed, BC1 without transparency, else BC3",
     .helpJapanese = "「DDSを圧縮する（BC1/BC3）」：DDSのコピーを\n"
                     "圧縮する（透明がなければBC1、あればBC3）"},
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
