#include "strings/option_words.h"

namespace {

// One row per switch of the option table, in the window's order. A new option needs, in its row:
// - .labelId: its label in the string table, in both strings/string_table.inc (Japanese) and
//   strings/string_table_en.inc (English), the same id as its panel row (shell/option_panel.cpp);
//   a button of a group also .headingId, the group's label;
// - .helpEnglish and .helpJapanese on a plain flag's switch, or on the first switch of a value
//   option: its lines in `--help`, naming it by its label;
// - .page, .pageJapanese and .pageEnglish on a switch named by its own label, or on the first
//   button of a group: its paragraph on that help page, its heading its label in 【】 or [], each
//   line one line of the page. The build lays the pages out from these (scripts/option_texts.py,
//   shell/resources/help_pages_*.rc.in) and fails on a row that lacks them;
// - its entry in both readmes' option lists (packaging/readme*.txt, under "@option KEY@"), which
//   the package step and the tests check against this table.
// The README's option block is `--help` in English: scripts/update-readme-options rewrites it.
// clang-format off
constexpr OptionWords kWords[] = {
    // The picture group.
    {.key = "Convert", .labelId = 200,
     .page = HelpPage::kUsage,
     .pageJapanese = "【画像を変換】\n"
                     "チェックすると枠内が使用可能になります。\n"
                     "変換後の画像ファイルが作成されます。",
     .pageEnglish = "[Convert picture]\n"
                    "When ticked, the options in its frame can be used.\n"
                    "A converted picture file is created."},
    // Beside the picture group's check box, on its frame's top edge.
    {.key = "Animate", .labelId = 246,
     .helpEnglish = "Play animations: an animated GIF or WebP gets a\n"
                    "sprite sheet of its frames as its copy, an effect\n"
                    "(.fx) that shows the frame of MMD's time, and with\n"
                    "--pmx a model whose morphs show each frame and a\n"
                    "motion (.vmd) that plays them",
     .helpJapanese = "「アニメーションを再生する」：アニメーションGIF・\n"
                     "WebPのコマを並べた画像を変換後の画像に、MMDの\n"
                     "時間のコマを出すエフェクト(.fx)を書く（--pmx で\n"
                     "コマごとのモーフを持つモデルと再生するモーション\n"
                     "(.vmd)も）",
     .page = HelpPage::kUsage,
     .pageJapanese = "【アニメーションを再生する】\n"
                     "アニメーションGIF・WebPのコマを並べた画像が変換後の画像になり、\n"
                     "MMDの時間でコマを切り替えるMMEのファイル(.fx)も作成されます。\n"
                     "PMXモデルでは、MMEなしでコマを切り替えるモーション(.vmd)も作成されます。",
     .pageEnglish = "[Play animations]\n"
                    "An animated GIF or WebP gets a sheet of its frames as its converted\n"
                    "picture, and an MME effect (.fx) that shows the frame of MMD's time.\n"
                    "With a PMX model, a motion (.vmd) shows the frames without MME."},
    {.key = "FormatTGA", .labelId = 202, .headingId = 201,
     .helpEnglish = "Convert picture: write a converted copy in this\n"
                    "Format (a file it replaces is kept as NAME.org,\n"
                    "or as NAME.org2, NAME.org3, ... beside older\n"
                    "backups)",
     .helpJapanese = "「画像を変換」し、「フォーマットは」この形式で\n"
                     "書く（置き換える画像は NAME.org か NAME.org2、\n"
                     "NAME.org3 … として残す）",
     .page = HelpPage::kConvert,
     .pageJapanese = "【フォーマットは(.TGA)】\n"
                     "変換後の画像の形式です。JPGは透明度を持てません。\n"
                     "DDSは自分で作ったミップマップを持ち、辺は2のべき乗になります。",
     .pageEnglish = "[Format: (.TGA)]\n"
                    "The format of the converted picture. JPG cannot hold transparency.\n"
                    "DDS holds mip levels made by this program; its sides are powers of two."},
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
                     "（MMDで白い縁が出ない）",
     .page = HelpPage::kConvert,
     .pageJapanese = "【透明部分を縁の色で埋める】\n"
                     "透明な部分に、近くの見える部分の色を付けます。\n"
                     "MMDで小さく表示したときに縁が白くにじむのを防ぎます。",
     .pageEnglish = "[Colour the transparent pixels]\n"
                    "Transparent pixels take the colour of the nearest visible ones.\n"
                    "This keeps MMD from showing a pale fringe around a cut-out seen small."},
    {.key = "ColorKey", .labelId = 206,
     .helpEnglish = "Make the top-left pixel's colour transparent\n"
                    "(it becomes transparent white)",
     .helpJapanese = "「左上１ドットの色を透過色にする」（透明な白に\n"
                     "なる）",
     .page = HelpPage::kConvert,
     .pageJapanese = "【左上１ドットの色を透過色にする】\n"
                     "画像の左上と同じ色を全て透明にします。\n"
                     "左上と同じ色が絵の中にあるとそれも透明になります。\n"
                     "その場合はペイントで左上から緑や青に塗りつぶしてください。",
     .pageEnglish = "[Make the top-left pixel's colour transparent]\n"
                    "Every pixel of the same colour as the top-left pixel becomes transparent.\n"
                    "Where that colour also appears inside the picture, it becomes transparent too.\n"
                    "In that case, fill from the top-left corner with green or blue in Paint first."},
    {.key = "ClearSemiTransparent", .labelId = 207,
     .helpEnglish = "Make every semi-transparent colour transparent",
     .helpJapanese = "「半透明色を全て透明にする」",
     .page = HelpPage::kConvert,
     .pageJapanese = "【半透明色を全て透明にする】\n"
                     "半透明の色を完全な透明な色に置き換えます。\n"
                     "(本体の仕様により境界線には必ず半透明が残ります。)",
     .pageEnglish = "[Make every semi-transparent colour transparent]\n"
                    "Semi-transparent colours are replaced by fully transparent ones.\n"
                    "(Because of how MMD draws, a semi-transparent edge always remains\n"
                    "along outlines.)"},
    // The texture's shape, which makes a copy (PNG unless a format is chosen) by itself.
    {.key = "PowerOfTwo", .labelId = 238,
     .page = HelpPage::kConvert,
     .pageJapanese = "【2のべき乗の大きさにする】\n"
                     "MMDは辺が2のべき乗でない画像を引き伸ばして読み込みます。\n"
                     "チェックすると、変換後の画像の辺を2のべき乗にします。\n"
                     "【画像を変換】がオフでも、PNGの変換後の画像を作ります。",
     .pageEnglish = "[Power-of-two sides]\n"
                    "MMD stretches a picture whose sides are not powers of two as it loads it.\n"
                    "When ticked, the converted picture's sides are powers of two.\n"
                    "Without Convert picture, a converted picture is written as PNG."},
    {.key = "PowerOfTwoPad", .labelId = 239, .headingId = 238,
     .helpEnglish = "Power-of-two sides: pad (the picture unchanged\n"
                    "on a transparent canvas of the next powers of\n"
                    "two) or scale (resampled to the nearest); writes\n"
                    "a copy (PNG unless --convert chooses)",
     .helpJapanese = "「2のべき乗の大きさにする」：pad（次の2のべき乗の\n"
                     "透明な余白を足す。画素はそのまま）か scale（最も\n"
                     "近い2のべき乗に拡大縮小）。コピーを書く（--convert\n"
                     "がなければPNG）",
     .page = HelpPage::kConvert,
     .pageJapanese = "【2のべき乗の大きさにする(余白を足す)】\n"
                     "余白を足す：絵はそのまま、右と下に透明な余白を足します。\n"
                     "拡大縮小：いちばん近い2のべき乗の大きさに拡大縮小します。\n"
                     "どちらでも板の大きさと形は元の画像のままです。",
     .pageEnglish = "[Power-of-two sides: (Pad (canvas))]\n"
                    "Pad: the picture as it is, with a transparent margin right and below.\n"
                    "Scale: the picture resampled to the nearest powers of two.\n"
                    "Either way the board keeps the size and shape of the picture."},
    {.key = "PowerOfTwoScale", .labelId = 240, .headingId = 238},
    {.key = "LargestSide", .labelId = 241,
     .page = HelpPage::kConvert,
     .pageJapanese = "【長い辺の上限】\n"
                     "チェックすると、長い辺が上限より大きい画像を縮小します。\n"
                     "板の大きさは元の画像のままで、ビデオメモリが減ります。",
     .pageEnglish = "[Size limit]\n"
                    "When ticked, a picture whose longer side is over the limit is scaled down.\n"
                    "The board keeps the picture's size; the texture takes less video memory."},
    {.key = "LargestSide2048", .labelId = 242, .headingId = 241,
     .helpEnglish = "Size limit: a longer side is scaled down to it\n"
                    "(the board keeps its size); writes a copy",
     .helpJapanese = "「長い辺の上限」：それより長い辺を縮小する（板の\n"
                     "大きさは変わらない）。コピーを書く",
     .page = HelpPage::kConvert,
     .pageJapanese = "【長い辺の上限(2048)】\n"
                     "一辺が8192（古いものは4096）を超えると読めないビデオカードが多くあります。",
     .pageEnglish = "[Size limit: (2048)]\n"
                    "Many cards load no texture over 8192 on a side, older ones none over 4096."},
    {.key = "LargestSide4096", .labelId = 243, .headingId = 241},
    {.key = "LargestSide8192", .labelId = 244, .headingId = 241},
    {.key = "DdsCompress", .labelId = 245,
     .helpEnglish = "Pack the DDS (BC1/BC3): a DDS copy is stored\n"
                    "compressed, BC1 without transparency, else BC3",
     .helpJapanese = "「DDSを圧縮する（BC1/BC3）」：DDSのコピーを\n"
                     "圧縮する（透明がなければBC1、あればBC3）",
     .page = HelpPage::kConvert,
     .pageJapanese = "【DDSを圧縮する（BC1/BC3）】\n"
                     ".DDSのとき、ビデオメモリを4分の1から8分の1にします。\n"
                     "色が少し変わります。透明がなければBC1、あればBC3です。",
     .pageEnglish = "[Pack the DDS (BC1/BC3)]\n"
                    "With .DDS, the texture takes a quarter to an eighth of the video memory.\n"
                    "Colours change a little: BC1 without transparency, BC3 with it."},
    // The accessory group: the check boxes, the origin grid row by row, then the two versions'
    // settings from the top of the frame down.
    {.key = "Accessory", .labelId = 208,
     .helpEnglish = "no .x file: Create accessory (.x) off",
     .helpJapanese = "「アクセサリ(.x)を作成」しない",
     .page = HelpPage::kUsage,
     .pageJapanese = "【アクセサリ(.x)を作成】\n"
                     "チェックすると枠内が使用可能になります。\n"
                     "アクセサリ(.x)ファイルが作成されます。",
     .pageEnglish = "[Create accessory (.x)]\n"
                    "When ticked, the options in its frame can be used.\n"
                    "An accessory (.x) file is created."},
    {.key = "Pmx", .labelId = 236,
     .helpEnglish = "Also a PMX model (.pmx) of the same plane, with\n"
                    "a root bone and a fade morph; the origin, outline,\n"
                    "shadow and lighting options apply to it too",
     .helpJapanese = "「PMXモデル(.pmx)も作成」：同じ板のモデルを\n"
                     "書く（ルートのボーンと透明のモーフ付き。原点、\n"
                     "形、影、照明の設定も同じく効く）",
     .page = HelpPage::kUsage,
     .pageJapanese = "【PMXモデル(.pmx)も作成】\n"
                     "同じ板のPMXモデル(.pmx)ファイルも作成されます。\n"
                     "ボーンに付けたり、モーフで透明にしたりできます。枠内の設定が効きます。",
     .pageEnglish = "[Also a PMX model (.pmx)]\n"
                    "A PMX model (.pmx) file of the same board is created too.\n"
                    "It can be attached to a bone and faded with a morph; the frame's settings apply."},
    {.key = "Origin7", .labelId = 210, .headingId = 209,
     .page = HelpPage::kAccessory,
     .pageJapanese = "【テクスチャの原点は(中央)】\n"
                     "3D上の中心位置です。通常は中央を指定してください。\n"
                     "回転の中心にもなります。変更すると回転の仕方が異なります。\n"
                     "ボタンは、原点から見て絵のある側に並んでいます。\n"
                     "左上のボタン【右下】では、原点が絵の右下の角になります。",
     .pageEnglish = "[Origin: (Centre)]\n"
                    "The point of the picture placed at the accessory's position in 3D.\n"
                    "Usually choose Centre.\n"
                    "It is also the centre of rotation: another origin makes the accessory\n"
                    "turn differently.\n"
                    "Each button stands where the picture lies around the origin: with the\n"
                    "top-left one, Bottom right, the origin is the picture's bottom-right corner."},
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
    {.key = "MMD5", .labelId = 220,
     .page = HelpPage::kAccessory,
     .pageJapanese = "【MMDバージョン5設定】\n"
                     "MMDバージョン5向けの、常に明るく表示される材質です。",
     .pageEnglish = "[MMD version 5 settings]\n"
                    "Materials for MMD version 5, always shown bright."},
    {.key = "AccessoryLightingOff", .labelId = 221,
     .helpEnglish = "Lighting off on the accessory (with --mmd=5)",
     .helpJapanese = "アクセサリの「照明を無効にする」（--mmd=5 の\n"
                     "とき）",
     .page = HelpPage::kAccessory,
     .pageJapanese = "【照明を無効にする】\n"
                     "若干暗くなりますが、照明の方向に関係なく常に明るくなります。",
     .pageEnglish = "[Lighting off]\n"
                    "A little darker, but always lit the same whatever the direction of the light."},
    {.key = "MMD7", .labelId = 219,
     .helpEnglish = "MMD version 7 settings (7) or MMD version 5\n"
                    "settings (5) of the materials",
     .helpJapanese = "材質を「MMDバージョン7設定」(7) か\n"
                     "「MMDバージョン5設定」(5) にする",
     .page = HelpPage::kAccessory,
     .pageJapanese = "【MMDバージョン7設定】\n"
                     "MMDバージョン7以降向けの材質です。",
     .pageEnglish = "[MMD version 7 settings]\n"
                    "Materials for MMD version 7 and later."},
    {.key = "SelfShadowStrong", .labelId = 223, .headingId = 222,
     .helpEnglish = "Self-shadow on itself: how dark the shadows on\n"
                    "the accessory are",
     .helpJapanese = "「自分のセルフシャドウは」強め、普通、少し",
     .page = HelpPage::kAccessory,
     .pageJapanese = "【自分のセルフシャドウは(普通)】\n"
                     "自分にかかる影の黒の強さです。",
     .pageEnglish = "[Self-shadow on itself: (Normal)]\n"
                    "How dark the shadows falling on the accessory are."},
    {.key = "SelfShadowNormal", .labelId = 224, .headingId = 222},
    {.key = "SelfShadowSlight", .labelId = 225, .headingId = 222},
    {.key = "CastShadowOn", .labelId = 227, .headingId = 226,
     .page = HelpPage::kAccessory,
     .pageJapanese = "【相手のセルフシャドウは(あり)】\n"
                     "相手にかかる影を付けるかどうかです。",
     .pageEnglish = "[Shadow on others: (Yes)]\n"
                    "Whether the accessory casts a shadow on other objects."},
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
                     "だけを覆う",
     .page = HelpPage::kAccessory,
     .pageJapanese = "【板を絵の形に合わせる（透明な角で後ろを隠さない）】\n"
                     "板を絵の見えている部分（とその周り１ドット）だけにします。\n"
                     "透明な角が後ろの物を隠さなくなります。",
     .pageEnglish = "[Fit the board to the picture's outline]\n"
                    "The board covers only the visible pixels (and one pixel around them),\n"
                    "so its transparent corners hide nothing behind it."},
    // The effect group.
    {.key = "Effect", .labelId = 229,
     .page = HelpPage::kUsage,
     .pageJapanese = "【MMEのファイル(.fx)を作成】\n"
                     "チェックすると枠内が使用可能になります。\n"
                     "エフェクト(.fx)ファイルが作成されます。",
     .pageEnglish = "[Create MME effect (.fx)]\n"
                    "When ticked, the options in its frame can be used.\n"
                    "An effect (.fx) file is created."},
    {.key = "EffectNormal", .labelId = 230,
     .helpEnglish = "Create MME effect (.fx): Normal display or\n"
                    "Billboard display",
     .helpJapanese = "「MMEのファイル(.fx)を作成」：「通常表示」か\n"
                     "「ビルボード表示」",
     .page = HelpPage::kEffect,
     .pageJapanese = "【通常表示】\n"
                     "従来のものです。",
     .pageEnglish = "[Normal display]\n"
                    "The usual display."},
    {.key = "EffectLightingOff", .labelId = 232,
     .helpEnglish = "Lighting off in the normal display",
     .helpJapanese = "通常表示の「照明を無効にする」",
     .page = HelpPage::kEffect,
     .pageJapanese = "【照明を無効にする】\n"
                     "照明の向きが無効になります。",
     .pageEnglish = "[Lighting off]\n"
                    "The direction of the light no longer matters."},
    {.key = "EffectAntiAliasOff", .labelId = 233,
     .helpEnglish = "Anti-aliasing off in the normal display",
     .helpJapanese = "通常表示の「アンチエイリアスを無効にする」",
     .page = HelpPage::kEffect,
     .pageJapanese = "【アンチエイリアスを無効にする】\n"
                     "表示の境界線にある白い線を無効にします。\n"
                     "これをすると、描画順を気にしなくてもよくなります。",
     .pageEnglish = "[Anti-aliasing off]\n"
                    "Removes the white line along the edges of the display.\n"
                    "With it, the drawing order of the accessories no longer matters."},
    {.key = "EffectBillboard", .labelId = 231,
     .page = HelpPage::kEffect,
     .pageJapanese = "【ビルボード表示】\n"
                     "カメラの操作を無効にした表示ができます。\n"
                     "自動的にセルフシャドウ、照明が無効になります。",
     .pageEnglish = "[Billboard display]\n"
                    "The accessory is shown fixed to the screen, whatever the camera does.\n"
                    "Self-shadow and lighting are turned off with it."},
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

const char* OptionPageParagraph(const OptionWords& words, UiLanguage language) {
    return language == UiLanguage::kJapanese ? words.pageJapanese : words.pageEnglish;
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
