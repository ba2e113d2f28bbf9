/*
 * Keeps the words that describe each option switch in one constant table, in Japanese and English,
 * and gives read-only access to them. A caller walks the whole table or finds one row by its key,
 * then passes that row to a selector that picks the command-line help, the help-page paragraph or
 * the readme entry in the wanted language. Many rows carry only part of these texts, because a
 * group's text sits on one of its buttons, so a caller has to expect rows without the text it asks
 * for. The label clean-up at the end works apart from the table, on any label passed to it. No
 * state changes at run time, so the calls can come in any order and from any thread.
 */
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
// - .readmeJapanese and .readmeEnglish on the same rows as the paragraph: its entry in the
//   option list of readme.txt and of readme_en.txt, first its label and, where it has one, its
//   initial state ("【画像を変換】［初期設定：オフ］", "「画像を変換」 Convert picture
//   [Initially: off]"), then its explanation indented by two, naming the option and its buttons
//   by their window labels, each line one line of the readme; and a line "@option KEY@" in
//   packaging/readme.txt and packaging/readme_en.txt where the entry goes, indented as the entry
//   is (a setting inside another's frame by two more) and followed by a blank line. The package
//   step writes each entry there (scripts/option_texts.py) and fails on a row without its
//   entries, on an entry without its line and on a line for a key without one; the tests read
//   the readmes as the package step writes them.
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
                    "A converted picture file is created.",
     .readmeJapanese = "【画像を変換】［初期設定：オフ］\n"
                       "  チェックすると、変換後の画像を作ります。\n"
                       "  変換後の画像には次の 2 つの透明処理をかけられます。元の画像は変わりません\n"
                       "  （ただし同じ名前・同じ形式に変換する場合は、元の画像が変換後の画像で\n"
                       "  置き換えられ、元の画像は .org に残ります。「作られるファイル」を参照）。",
     .readmeEnglish = "「画像を変換」 Convert picture [Initially: off]\n"
                      "  When ticked, a converted picture is written. The two transparency passes\n"
                      "  below apply to the converted picture only; the dropped picture is left\n"
                      "  as it is (unless the converted picture has the same name and format; the\n"
                      "  original is then kept as the .org backup: see \"Files written\")."},
    // Beside the picture group's check box, on its frame's top edge.
    {.key = "Animate", .labelId = 246,
     .helpEnglish = "Play animations: an animated GIF, WebP or PNG\n"
                    "gets a sprite sheet of its frames as its copy, an\n"
                    "effect (.fx) that shows the frame of MMD's time,\n"
                    "and with --pmx a model whose morphs show each\n"
                    "frame and a motion (.vmd) that plays them",
     .helpJapanese = "「アニメーションを再生する」：アニメーションGIF・\n"
                     "WebP・PNGのコマを並べた画像を変換後の画像に、\n"
                     "MMDの時間のコマを出すエフェクト(.fx)を書く\n"
                     "（--pmx でコマごとのモーフを持つモデルと再生する\n"
                     "モーション(.vmd)も）",
     .page = HelpPage::kUsage,
     .pageJapanese = "【アニメーションを再生する】\n"
                     "アニメーションGIF・WebP・PNGのコマを並べた画像が変換後の画像になり、\n"
                     "MMDの時間でコマを切り替えるMMEのファイル(.fx)も作成されます。\n"
                     "PMXモデルでは、MMEなしでコマを切り替えるモーション(.vmd)も作成されます。",
     .pageEnglish = "[Play animations]\n"
                    "An animated GIF, WebP or PNG gets a sheet of its frames as its\n"
                    "converted picture, and an MME effect (.fx) that shows the frame of\n"
                    "MMD's time.\n"
                    "With a PMX model, a motion (.vmd) shows the frames without MME.",
     .readmeJapanese = "アニメーションを再生する［初期設定：オフ］\n"
                       "  チェックすると、アニメーション GIF・WebP・PNG（コマが 2 つ以上のもの）を\n"
                       "  MMD で動かせるようにします。静止画は、このチェックがあってもなくても\n"
                       "  同じです。\n"
                       "    ・変換後の画像：すべてのコマを並べた 1 枚の画像（「画像を変換」がオフでも\n"
                       "      作ります。形式は選んだもの、なければ PNG。アニメーション PNG は、PNG\n"
                       "      以外の形式を選んだときだけ変換します）。透明処理はどのコマにも\n"
                       "      同じようにかかります。一辺 8192 ドット（「長い辺の上限」があればその\n"
                       "      大きさ）に収まらないときは、すべてのコマを同じだけ縮小し、処理結果に\n"
                       "      そう表示します。「2のべき乗の大きさにする」や .DDS のときは、拡大縮小を\n"
                       "      選んでいても余白を足します（コマの境目が混ざらないように）。\n"
                       "    ・アクセサリ：1 コマ分の板で、最初のコマを表示します。\n"
                       "    ・MME のファイル（.fx）：選んだ表示の種類（選んでいなければ通常表示）で\n"
                       "      必ず作ります。MMD の時間（編集中もタイムラインに合わせる TIME）で\n"
                       "      コマを切り替えるので、動画に出力しても毎回同じ位置で同じコマに\n"
                       "      なります。0 か 10 ミリ秒のコマは、ブラウザと同じく 100 ミリ秒として\n"
                       "      扱います。繰り返し回数が終わると最後のコマのままになります。\n"
                       "    ・PMX モデルも作るとき：コマごとの板と、コマを表示する頂点モーフ\n"
                       "      （コマ1、コマ2、…）を持つモデルと、MME なしでコマを切り替えるモーション\n"
                       "      （.vmd）を作ります。モデルにモーションを読み込むと、タイムラインの\n"
                       "      0 フレームから再生します。終わりのないアニメーションは 60 秒分です\n"
                       "      （コマンドライン版の --animate-seconds=N で変えられ、設定のファイルの\n"
                       "      AnimateSeconds に残ります）。ループが 1 時間を超えるものは\n"
                       "      1 時間分です。\n"
                       "  コマ数は 512 まで（MME のファイルの上限）です。コマンドライン版では\n"
                       "  --animate です。",
     .readmeEnglish = "「アニメーションを再生する」 Play animations [Initially: off]\n"
                      "  When ticked, an animated GIF, WebP or PNG (one of two frames or more)\n"
                      "  plays in MMD. A still picture converts as without it.\n"
                      "    - The converted picture: every frame laid out in one sheet (written\n"
                      "      even with 「画像を変換」 off; in the chosen format, else PNG; an\n"
                      "      animated PNG converts only with another format chosen). The\n"
                      "      transparency passes apply to every frame alike. When the sheet would\n"
                      "      pass 8192 pixels a side (or the size limit, when one is ticked), all\n"
                      "      frames are scaled down together and the results say so. With\n"
                      "      power-of-two sides or .DDS, the sheet is padded, even with Scale\n"
                      "      chosen, so no frame's edge blends with its neighbour's.\n"
                      "    - The accessory: one frame's board, showing the first frame.\n"
                      "    - The MME effect (.fx): always written, in the chosen display (normal\n"
                      "      when none is chosen). It shows the frame of MMD's time (TIME, kept to\n"
                      "      the timeline in edit mode too), so a rendered video shows the same\n"
                      "      frame at the same place every time. A delay of 0 or 10 ms plays as\n"
                      "      100 ms, as in browsers; after the last loop the last frame stays.\n"
                      "    - With a PMX model: the model holds a board for every frame and a\n"
                      "      vertex morph that shows each (コマ1, コマ2, ...), and a motion (.vmd)\n"
                      "      switches them without MME, from timeline frame 0. An animation\n"
                      "      without end plays for 60 s (--animate-seconds=N on the command line;\n"
                      "      kept as AnimateSeconds in the settings file); loops that last longer\n"
                      "      than an hour play for an hour.\n"
                      "  At most 512 frames (what the MME effect holds). On the command line:\n"
                      "  --animate."},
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
                    "DDS holds mip levels made by this program; its sides are powers of two.",
     .readmeJapanese = "フォーマットは（.TGA / .BMP / .PNG / .JPG / .DDS）［初期設定：.TGA］\n"
                       "  変換後の画像の形式です。\n"
                       "    .TGA  32 ビット（透明度付き）、無圧縮\n"
                       "    .BMP  32 ビット（透明度付き）\n"
                       "    .PNG  透明度付き\n"
                       "    .JPG  画質 100。JPG は透明度を持てないため、透明度は保存されません。\n"
                       "    .DDS  Vellumar が作ったミップマップをすべて持ちます（上の段から、\n"
                       "          透明度で重みを付けた色の平均で作り、縁の色で埋める処理も\n"
                       "          各段にかけます）。圧縮しなければ 32 ビット。辺は 2 のべき乗に\n"
                       "          なります（拡大縮小を選ばなければ余白を足します）。",
     .readmeEnglish = "「フォーマットは」 Format (「.TGA」 / 「.BMP」 / 「.PNG」 / 「.JPG」 /\n"
                      "「.DDS」) [Initially: .TGA]\n"
                      "  The format of the converted picture.\n"
                      "    .TGA  32 bits with transparency, uncompressed\n"
                      "    .BMP  32 bits with transparency\n"
                      "    .PNG  with transparency\n"
                      "    .JPG  quality 100. JPG cannot hold transparency, so none is kept.\n"
                      "    .DDS  with every mip level made by Vellumar (each from the one above,\n"
                      "          averaging colour weighted by transparency, the edge fill at\n"
                      "          every level), 32 bits uncompressed unless packed (below); its\n"
                      "          sides are powers of two (padded unless scaled, below)."},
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
                    "This keeps MMD from showing a pale fringe around a cut-out seen small.",
     .readmeJapanese = "透明部分を縁の色で埋める［初期設定：オフ］\n"
                       "  上の二つの処理の後で、完全に透明なドットの色を、いちばん近い見える\n"
                       "  ドットの色で埋めます。MMD は画像をなめらかに拡大・縮小して表示する\n"
                       "  ため、透明な白が縁の色に混ざり、切り抜いた絵の周りが白っぽく光って\n"
                       "  見えることがあります（小さく表示したときに特に目立ちます）。これを\n"
                       "  防ぎます。透明度と見えているドットの色は変わりません。透明度を持てない\n"
                       "  .JPG には効きません。\n"
                       "  コマンドライン版では --edge-fill です。",
     .readmeEnglish = "「透明部分を縁の色で埋める」 Colour the transparent pixels [Initially:\n"
                      "off]\n"
                      "  After the two passes above, every fully transparent pixel takes the\n"
                      "  colour of the nearest visible pixels. MMD smooths pictures when it\n"
                      "  scales them, which blends the transparent white into the edges: a\n"
                      "  cut-out shows a light halo, most of all when it is seen small. This\n"
                      "  prevents it. Transparency and the visible pixels stay as they are.\n"
                      "  It does nothing for .JPG, which cannot hold transparency.\n"
                      "  On the command line: --edge-fill."},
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
                    "In that case, fill from the top-left corner with green or blue in Paint first.",
     .readmeJapanese = "左上１ドットの色を透過色にする［初期設定：オフ］\n"
                       "  画像の左上 1 ドットと同じ色のドットをすべて透明（透明な白）にします。\n"
                       "  左上と同じ色が絵の中にあると、そこも透明になります。その場合は、\n"
                       "  ペイントなどで背景を絵にない色（緑や青など）で塗りつぶしてから\n"
                       "  使ってください。",
     .readmeEnglish = "「左上１ドットの色を透過色にする」 Make the top-left pixel's colour\n"
                      "transparent [Initially: off]\n"
                      "  Every pixel of the same colour as the top-left pixel becomes\n"
                      "  transparent (transparent white). The same colour inside the drawing\n"
                      "  becomes transparent too: if that happens, fill the background with a\n"
                      "  colour the drawing does not use (green or blue, say) in a paint program\n"
                      "  first."},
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
                    "along outlines.)",
     .readmeJapanese = "半透明色を全て透明にする［初期設定：オフ］\n"
                       "  少しでも透けているドット（不透明でないドット）を、完全に透明にします。\n"
                       "  MMD の表示の仕組みにより、絵の境界線には半透明が残って見えることが\n"
                       "  あります。",
     .readmeEnglish = "「半透明色を全て透明にする」 Make every semi-transparent colour\n"
                      "transparent [Initially: off]\n"
                      "  Every pixel that is not fully opaque becomes fully transparent. The way\n"
                      "  MMD draws may still show some semi-transparency along the outlines."},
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
                    "Without Convert picture, a converted picture is written as PNG.",
     .readmeJapanese = "2のべき乗の大きさにする［初期設定：オフ］\n"
                       "  MMD はテクスチャを読み込むとき、画像の辺を 2 のべき乗（1、2、4、…\n"
                       "  1024、2048、…）に切り上げて引き伸ばすため、そうでない画像は表示までに\n"
                       "  2 回拡大縮小されます。チェックすると、変換後の画像の辺を 2 のべき乗に\n"
                       "  します。「画像を変換」がオフでも変換後の画像（PNG）を作ります。辺が\n"
                       "  すでに 2 のべき乗の画像はそのままです。\n"
                       "  コマンドライン版では --pow2=pad か --pow2=scale です。",
     .readmeEnglish = "「2のべき乗の大きさにする」 Power-of-two sides [Initially: off]\n"
                      "  MMD's texture loader rounds each side of a picture up to a power of two\n"
                      "  (1, 2, 4, ... 1024, 2048, ...) and stretches the picture into it, so a\n"
                      "  picture of other sides is resampled twice before it is seen. When\n"
                      "  ticked, the converted picture's sides are powers of two already. Even\n"
                      "  without 「画像を変換」 Convert picture, a converted picture is written\n"
                      "  (as PNG); a picture whose sides are powers of two is left as it is.\n"
                      "  On the command line: --pow2=pad or --pow2=scale."},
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
                    "Either way the board keeps the size and shape of the picture.",
     .readmeJapanese = "2のべき乗の大きさにする（余白を足す / 拡大縮小）［初期設定：余白を足す］\n"
                       "  余白を足す：絵のドットはそのまま、次の 2 のべき乗の大きさの左上に\n"
                       "  置き、残りを透明にします（縁の色で埋めるときは縁の色も付けます）。\n"
                       "  アクセサリとモデルは絵の部分だけを、同じ大きさ・形・原点で表示します。\n"
                       "  拡大縮小：各辺をいちばん近い 2 のべき乗に拡大縮小します（どちらにも\n"
                       "  1.41 倍以内）。",
     .readmeEnglish = "「2のべき乗の大きさにする」 Power-of-two sides: 「余白を足す」 Pad (canvas) /\n"
                      "「拡大縮小」 Scale (adjust) [Initially: Pad (canvas)]\n"
                      "  Pad: the picture's pixels stay as they are, at the top left of a\n"
                      "  canvas of the next powers of two; the rest is transparent (with the\n"
                      "  edge fill, it takes the edge colours). The accessory and the model show\n"
                      "  exactly the picture's part, at the same size, shape and origin.\n"
                      "  Scale: the picture is resampled to the nearest power of two on each\n"
                      "  side (within a factor of 1.41 either way)."},
    {.key = "PowerOfTwoScale", .labelId = 240, .headingId = 238},
    {.key = "LargestSide", .labelId = 241,
     .page = HelpPage::kConvert,
     .pageJapanese = "【長い辺の上限】\n"
                     "チェックすると、長い辺が上限より大きい画像を縮小します。\n"
                     "板の大きさは元の画像のままで、ビデオメモリが減ります。",
     .pageEnglish = "[Size limit]\n"
                    "When ticked, a picture whose longer side is over the limit is scaled down.\n"
                    "The board keeps the picture's size; the texture takes less video memory.",
     .readmeJapanese = "長い辺の上限［初期設定：オフ］\n"
                       "  チェックすると、長い辺が上限より大きい画像を、2 のべき乗にする前に\n"
                       "  縮小します。板の大きさは元の画像のままなので、場面の見た目は同じで\n"
                       "  ビデオメモリが減ります。変換後の画像も作ります。\n"
                       "  コマンドライン版では --max-side=2048、4096、8192 です。",
     .readmeEnglish = "「長い辺の上限」 Size limit [Initially: off]\n"
                      "  When ticked, a picture whose longer side is over the limit is scaled\n"
                      "  down to it before the power-of-two step. The board keeps the size the\n"
                      "  original picture gives it, so a scene looks the same, only lighter on\n"
                      "  video memory. Also writes a converted picture.\n"
                      "  On the command line: --max-side=2048, 4096 or 8192."},
    {.key = "LargestSide2048", .labelId = 242, .headingId = 241,
     .helpEnglish = "Size limit: a longer side is scaled down to it\n"
                    "(the board keeps its size); writes a copy",
     .helpJapanese = "「長い辺の上限」：それより長い辺を縮小する（板の\n"
                     "大きさは変わらない）。コピーを書く",
     .page = HelpPage::kConvert,
     .pageJapanese = "【長い辺の上限(2048)】\n"
                     "一辺が8192（古いものは4096）を超えると読めないビデオカードが多くあります。",
     .pageEnglish = "[Size limit: (2048)]\n"
                    "Many cards load no texture over 8192 on a side, older ones none over 4096.",
     .readmeJapanese = "長い辺の上限（2048 / 4096 / 8192）［初期設定：2048］\n"
                       "  一辺が 8192（古いものは 4096）を超えるテクスチャを読み込めない\n"
                       "  ビデオカードが多くあります。処理結果には、変換した画像ごとに\n"
                       "  テクスチャの大きさとミップマップ込みのビデオメモリが出ます\n"
                       "  （「テクスチャ 2048 × 1024、10.7 MiB」）。",
     .readmeEnglish = "「長い辺の上限」 Size limit: 「2048」 / 「4096」 / 「8192」 [Initially: 2048]\n"
                      "  Many video cards load no texture over 8192 on a side, older ones none\n"
                      "  over 4096. The results give every converted picture's texture and its\n"
                      "  video memory with its mip levels (\"texture 2048 × 1024, 10.7 MiB\")."},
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
                    "Colours change a little: BC1 without transparency, BC3 with it.",
     .readmeJapanese = "DDSを圧縮する（BC1/BC3）［初期設定：オフ］\n"
                       "  .DDS のとき、テクスチャを圧縮して保存します。透明のない画像は BC1\n"
                       "  （DXT1）、ある画像は BC3（DXT5）で、ビデオメモリは 4 分の 1 から\n"
                       "  8 分の 1 になり、色が少し変わります。\n"
                       "  コマンドライン版では --dds-compress です。",
     .readmeEnglish = "「DDSを圧縮する（BC1/BC3）」 Pack the DDS (BC1/BC3) [Initially: off]\n"
                      "  With .DDS, the texture is stored compressed: BC1 (DXT1) for a picture\n"
                      "  without transparency, BC3 (DXT5) otherwise, a quarter to an eighth of\n"
                      "  the video memory, the colours changed a little.\n"
                      "  On the command line: --dds-compress."},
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
                    "An accessory (.x) file is created.",
     .readmeJapanese = "【アクセサリ(.x)を作成】［初期設定：オン］\n"
                       "  チェックすると、アクセサリ（.x）を作ります。画像の 1 ドットが 0.0015 の\n"
                       "  大きさ（1000 ドットで 1.5）の板になります。大きさは MMD のアクセサリ操作で\n"
                       "  変えられます。",
     .readmeEnglish = "「アクセサリ(.x)を作成」 Create accessory (.x) [Initially: on]\n"
                      "  When ticked, an accessory (.x) is written. One pixel of the picture\n"
                      "  becomes 0.0015 units of the board (1000 pixels give 1.5). Change the size\n"
                      "  with MMD's accessory controls."},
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
                    "It can be attached to a bone and faded with a morph; the frame's settings apply.",
     .readmeJapanese = "PMXモデル(.pmx)も作成［初期設定：オフ］\n"
                       "  チェックすると、アクセサリと同じ板を PMX モデル（PMX 2.0 の .pmx）としても\n"
                       "  作ります。モデルなので、ほかのモデルのボーンに付けたり、自分のボーンで\n"
                       "  動かしたり、モーフで消したりできます。テクスチャの原点、MMD バージョン、\n"
                       "  セルフシャドウ、照明、「板を絵の形に合わせる」の設定はモデルにも同じように\n"
                       "  効きます（【アクセサリ(.x)を作成】をオフにしても、このチェックがオンなら\n"
                       "  それらの設定は選べます）。コマンドライン版では --pmx です。\n"
                       "    ・名前：画像の名前のまま（漢字、ハングル、絵文字もそのまま）。英語名は\n"
                       "      そのうち半角英数字と記号以外を「_」にしたものです。コメントには\n"
                       "      このソフトの名前と版が入ります。\n"
                       "    ・大きさ：頂点はアクセサリの 10 倍の数値（画像の 1 ドットが 0.015）です。\n"
                       "      MMD はアクセサリを、同じ数値のモデルの 10 倍の大きさ（大きさ 1 の\n"
                       "      とき）で表示するとされているため、アクセサリと同じ大きさに見える\n"
                       "      はずです。ただし、この 10 倍を MMD の説明書などの公開資料で\n"
                       "      確かめることはできませんでした。\n"
                       "    ・テクスチャ：アクセサリと同じ画像（【画像を変換】がオンなら変換後の\n"
                       "      画像、オフならドロップした画像）をファイル名だけで参照します。\n"
                       "      PMX は名前を UTF-16 で持つため、シフトJIS で書けない名前の画像でも、\n"
                       "      アクセサリを作らない設定ならモデルは作られます。\n"
                       "    ・材質：両面描画、拡散色は白（不透明度 1）、輪郭線・スフィア・トゥーン\n"
                       "      なし。アクセサリの設定との対応は次のとおりです。\n"
                       "        セルフシャドウ 強め / 普通 / 少し（バージョン7）\n"
                       "          → 環境色 0.3 / 0.6 / 0.75、「セルフ影」（影を受ける）オン\n"
                       "        相手のセルフシャドウ あり（バージョン7）\n"
                       "          → 「地面影」と「セルフ影マップ」（影を落とす）オン\n"
                       "        相手のセルフシャドウ なし（バージョン7）\n"
                       "          → 「地面影」と「セルフ影マップ」オフ\n"
                       "        バージョン5設定\n"
                       "          → 環境色 1、「地面影」と「セルフ影マップ」オン、「セルフ影」オフ\n"
                       "        照明を無効にする（バージョン5）\n"
                       "          → 環境色 1（照明の向きに関係なく明るく表示）\n"
                       "    ・ボーン：「全ての親」が 1 本（原点の位置、移動・回転可）。すべての\n"
                       "      頂点がこのボーンに付いています。表示枠は「Root」（ボーン）と\n"
                       "      「表情」（モーフ）です。\n"
                       "    ・モーフ：「透明」（英語名 Fade）。材質の不透明度を 0 倍にする材質\n"
                       "      モーフで、1 にすると板が見えなくなります。\n"
                       "    ・剛体とジョイントはありません。\n"
                       "  【MMEのファイル(.fx)を作成】がオンなら、同じ .fx がモデルにも効きます\n"
                       "  （モデルでは通常表示のトゥーン用の描き方が使われるため、照明の当たらない\n"
                       "  側の暗くなり方がアクセサリと少し違うことがあります）。",
     .readmeEnglish = "「PMXモデル(.pmx)も作成」 Also a PMX model (.pmx) [Initially: off]\n"
                      "  When ticked, the accessory's board is also written as a PMX model (a\n"
                      "  PMX 2.0 .pmx). Being a model, it can be attached to another model's\n"
                      "  bone, moved with its own bone and faded out with a morph. The origin,\n"
                      "  MMD version, self-shadow, lighting and outline settings apply to the\n"
                      "  model as to the accessory (they stay available with\n"
                      "  「アクセサリ(.x)を作成」 off while this box is ticked). On the command\n"
                      "  line: --pmx.\n"
                      "    - Names: the model's name is the picture's name as it is (kanji,\n"
                      "      Hangul and emoji included); its English name is the same with every\n"
                      "      character outside printable ASCII as \"_\". The comment names this\n"
                      "      program and its version.\n"
                      "    - Size: the vertices are the accessory's numbers times 10 (0.015 a\n"
                      "      pixel). MMD is said to show an accessory (at its size 1) ten times\n"
                      "      as large as a model with the same numbers, so the model should\n"
                      "      appear as large as the accessory; we could not confirm that factor\n"
                      "      of 10 in MMD's manual or any other public documentation.\n"
                      "    - Texture: the same picture the accessory names (the converted\n"
                      "      picture when 「画像を変換」 is on, else the dropped picture), by its\n"
                      "      file name only. PMX keeps names in UTF-16, so a picture whose name\n"
                      "      the system's code page cannot hold still gets its model when no\n"
                      "      accessory is asked for.\n"
                      "    - Material: drawn on both sides, diffuse white with opacity 1, no\n"
                      "      edge, sphere or toon. The accessory's settings map to it so:\n"
                      "        self-shadow strong / normal / slight (version 7)\n"
                      "          -> ambient 0.3 / 0.6 / 0.75, \"self shadow\" (receives) on\n"
                      "        casts a self-shadow: yes (version 7)\n"
                      "          -> \"ground shadow\" and \"self shadow map\" (casts) on\n"
                      "        casts a self-shadow: no (version 7)\n"
                      "          -> \"ground shadow\" and \"self shadow map\" off\n"
                      "        version 5 settings\n"
                      "          -> ambient 1, \"ground shadow\" and \"self shadow map\" on,\n"
                      "             \"self shadow\" off\n"
                      "        lighting off (version 5)\n"
                      "          -> ambient 1 (bright whatever the light's direction)\n"
                      "    - Bone: one, 全ての親 (Root), at the origin, which can move and\n"
                      "      rotate; every vertex belongs to it. Display frames: Root (the\n"
                      "      bone) and 表情 (the morph).\n"
                      "    - Morph: 透明 (Fade), a material morph that multiplies the opacity\n"
                      "      by 0: at 1 the board is gone.\n"
                      "    - No rigid bodies and no joints.\n"
                      "  When 「MMEのファイル(.fx)を作成」 is on, the same .fx applies to the\n"
                      "  model too (a model is drawn with the normal effect's toon variant, so\n"
                      "  the side turned from the light can darken slightly differently from\n"
                      "  the accessory)."},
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
                    "top-left one, Bottom right, the origin is the picture's bottom-right corner.",
     .readmeJapanese = "テクスチャの原点は（右下 / 下 / 左下 / 右 / 中央 / 左 / 右上 / 上 / 左上）\n"
                       "［初期設定：中央］\n"
                       "  画像のどの点をアクセサリの原点（MMD での位置と回転の中心）にするかを\n"
                       "  選びます。ボタンの並びは、MMD で表示したときの位置に合わせてあります。\n"
                       "  通常は「中央」にしてください。たとえば「下」にすると、板の下の辺の\n"
                       "  中央が原点になり、地面に立てるように置けます。原点を変えると回転の\n"
                       "  しかたも変わります。",
     .readmeEnglish = "「テクスチャの原点は」 Origin (「右下」 bottom right /\n"
                      "「下」 bottom / 「左下」 bottom left / 「右」 right / 「中央」 centre /\n"
                      "「左」 left / 「右上」 top right / 「上」 top / 「左上」 top left)\n"
                      "[Initially: 中央]\n"
                      "  Which point of the picture becomes the accessory's origin, the centre\n"
                      "  of its position and rotation in MMD. The buttons are laid out as the\n"
                      "  points appear in MMD. Use 「中央」 (centre) normally. With 「下」\n"
                      "  (bottom), for example, the middle of the board's bottom edge is the\n"
                      "  origin, so the board stands on the floor. Another origin also changes\n"
                      "  how it rotates."},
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
                    "Materials for MMD version 5, always shown bright.",
     .readmeJapanese = "MMDバージョン5設定\n"
                       "  MMD バージョン 5 向けの材質にします（常に明るく表示される材質です）。",
     .readmeEnglish = "「MMDバージョン5設定」 MMD version 5 settings\n"
                      "  Materials for MMD version 5 (a material that is always shown bright)."},
    {.key = "AccessoryLightingOff", .labelId = 221,
     .helpEnglish = "Lighting off on the accessory (with --mmd=5)",
     .helpJapanese = "アクセサリの「照明を無効にする」（--mmd=5 の\n"
                     "とき）",
     .page = HelpPage::kAccessory,
     .pageJapanese = "【照明を無効にする】\n"
                     "若干暗くなりますが、照明の方向に関係なく常に明るくなります。",
     .pageEnglish = "[Lighting off]\n"
                    "A little darker, but always lit the same whatever the direction of the light.",
     .readmeJapanese = "照明を無効にする［初期設定：オフ］\n"
                       "  若干暗くなりますが、照明の方向に関係なく常に明るくなります。\n"
                       "  MMDバージョン5設定のときだけ選べます。",
     .readmeEnglish = "「照明を無効にする」 Lighting off [Initially: off]\n"
                      "  Slightly darker, but always bright whatever the light's direction.\n"
                      "  Only with the MMD version 5 settings."},
    {.key = "MMD7", .labelId = 219,
     .helpEnglish = "MMD version 7 settings (7) or MMD version 5\n"
                    "settings (5) of the materials",
     .helpJapanese = "材質を「MMDバージョン7設定」(7) か\n"
                     "「MMDバージョン5設定」(5) にする",
     .page = HelpPage::kAccessory,
     .pageJapanese = "【MMDバージョン7設定】\n"
                     "MMDバージョン7以降向けの材質です。",
     .pageEnglish = "[MMD version 7 settings]\n"
                    "Materials for MMD version 7 and later.",
     .readmeJapanese = "MMDバージョン7設定 ［初期設定：こちら］\n"
                       "  MMD バージョン 7 以降向けの材質にします。セルフシャドウの設定が\n"
                       "  使えます。",
     .readmeEnglish = "「MMDバージョン7設定」 MMD version 7 settings [Initially: this one]\n"
                      "  Materials for MMD version 7 and later, with the self-shadow settings:"},
    {.key = "SelfShadowStrong", .labelId = 223, .headingId = 222,
     .helpEnglish = "Self-shadow on itself: how dark the shadows on\n"
                    "the accessory are",
     .helpJapanese = "「自分のセルフシャドウは」強め、普通、少し",
     .page = HelpPage::kAccessory,
     .pageJapanese = "【自分のセルフシャドウは(普通)】\n"
                     "自分にかかる影の黒の強さです。",
     .pageEnglish = "[Self-shadow on itself: (Normal)]\n"
                    "How dark the shadows falling on the accessory are.",
     .readmeJapanese = "自分のセルフシャドウは（強め / 普通 / 少し）［初期設定：普通］\n"
                       "  アクセサリ自身に落ちる影の濃さです。「強め」ほど影が濃く、\n"
                       "  「少し」ほど薄くなります。",
     .readmeEnglish = "「自分のセルフシャドウは」 Self-shadow on itself (「強め」 strong /\n"
                      "「普通」 normal / 「少し」 slight) [Initially: 普通]\n"
                      "  How dark the shadows falling on the accessory are."},
    {.key = "SelfShadowNormal", .labelId = 224, .headingId = 222},
    {.key = "SelfShadowSlight", .labelId = 225, .headingId = 222},
    {.key = "CastShadowOn", .labelId = 227, .headingId = 226,
     .page = HelpPage::kAccessory,
     .pageJapanese = "【相手のセルフシャドウは(あり)】\n"
                     "相手にかかる影を付けるかどうかです。",
     .pageEnglish = "[Shadow on others: (Yes)]\n"
                    "Whether the accessory casts a shadow on other objects.",
     .readmeJapanese = "相手のセルフシャドウは（あり / なし）［初期設定：あり］\n"
                       "  アクセサリが他のモデルなどに影を落とすかどうかです。「なし」にすると\n"
                       "  材質の不透明度を 0.98 にして、影を落とさないようにします。",
     .readmeEnglish = "「相手のセルフシャドウは」 Shadow on others (「あり」 yes /\n"
                      "「なし」 no) [Initially: あり]\n"
                      "  Whether the accessory casts shadows on models and other objects.\n"
                      "  「なし」 sets the material's opacity to 0.98, which keeps its shadow\n"
                      "  off the others."},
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
                    "so its transparent corners hide nothing behind it.",
     .readmeJapanese = "板を絵の形に合わせる（透明な角で後ろを隠さない）［初期設定：オフ］\n"
                       "  アクセサリの板を、長方形全体ではなく、絵の見えている部分（とその周り\n"
                       "  1 ドット）だけにします。MMD は透明な部分にも奥行きを書き込むため、\n"
                       "  描く順番によっては、長方形の透明な角が後ろの物を隠してしまいます。\n"
                       "  これを防ぎます。絵の位置と大きさは変わりません。板は細かい長方形の\n"
                       "  組み合わせになり、三角形は多くても 512 枚です。透明な部分のない絵は\n"
                       "  1 枚の長方形のままです（.JPG に変換したときも同じです）。\n"
                       "  コマンドライン版では --fit-outline です。",
     .readmeEnglish = "「板を絵の形に合わせる（透明な角で後ろを隠さない）」 Fit the board to\n"
                      "the picture's outline [Initially: off]\n"
                      "  The accessory's board covers only the visible part of the picture\n"
                      "  (and one pixel around it) instead of the whole rectangle. MMD writes\n"
                      "  depth for transparent parts too, so depending on the drawing order the\n"
                      "  rectangle's transparent corners can hide what stands behind them; this\n"
                      "  prevents it. The picture keeps its place and size. The board is made\n"
                      "  of small rectangles, at most 512 triangles; a picture without\n"
                      "  transparent parts (or converted to .JPG) stays one rectangle. On the\n"
                      "  command line:\n"
                      "  --fit-outline."},
    // The effect group.
    {.key = "Effect", .labelId = 229,
     .page = HelpPage::kUsage,
     .pageJapanese = "【MMEのファイル(.fx)を作成】\n"
                     "チェックすると枠内が使用可能になります。\n"
                     "エフェクト(.fx)ファイルが作成されます。",
     .pageEnglish = "[Create MME effect (.fx)]\n"
                    "When ticked, the options in its frame can be used.\n"
                    "An effect (.fx) file is created.",
     .readmeJapanese = "【MMEのファイル(.fx)を作成】［初期設定：オフ］\n"
                       "  チェックすると、MME のエフェクト（.fx）を作ります。MME を導入した MMD では、\n"
                       "  アクセサリと同じフォルダーにある同じ名前の .fx が自動で適用されます。\n"
                       "  【アクセサリ(.x)を作成】をオフにしていても .fx は作られます。",
     .readmeEnglish = "「MMEのファイル(.fx)を作成」 Create MME effect (.fx) [Initially: off]\n"
                      "  When ticked, an MME effect (.fx) is written. In MMD with MME installed,\n"
                      "  the .fx next to an accessory with the same name is applied to it\n"
                      "  automatically. The .fx is written even when 「アクセサリ(.x)を作成」 is\n"
                      "  off."},
    {.key = "EffectNormal", .labelId = 230,
     .helpEnglish = "Create MME effect (.fx): Normal display or\n"
                    "Billboard display",
     .helpJapanese = "「MMEのファイル(.fx)を作成」：「通常表示」か\n"
                     "「ビルボード表示」",
     .page = HelpPage::kEffect,
     .pageJapanese = "【通常表示】\n"
                     "従来のものです。",
     .pageEnglish = "[Normal display]\n"
                    "The usual display.",
     .readmeJapanese = "通常表示 ［初期設定：こちら］\n"
                       "  従来の表示のエフェクトです。次の 2 つを選べます。",
     .readmeEnglish = "「通常表示」 Normal display [Initially: this one]\n"
                      "  The usual effect, with two switches:"},
    {.key = "EffectLightingOff", .labelId = 232,
     .helpEnglish = "Lighting off in the normal display",
     .helpJapanese = "通常表示の「照明を無効にする」",
     .page = HelpPage::kEffect,
     .pageJapanese = "【照明を無効にする】\n"
                     "照明の向きが無効になります。",
     .pageEnglish = "[Lighting off]\n"
                    "The direction of the light no longer matters.",
     .readmeJapanese = "照明を無効にする［初期設定：オフ］\n"
                       "  照明の向きによる明るさの変化をなくします。",
     .readmeEnglish = "「照明を無効にする」 Lighting off [Initially: off]\n"
                      "  The light's direction no longer changes the brightness."},
    {.key = "EffectAntiAliasOff", .labelId = 233,
     .helpEnglish = "Anti-aliasing off in the normal display",
     .helpJapanese = "通常表示の「アンチエイリアスを無効にする」",
     .page = HelpPage::kEffect,
     .pageJapanese = "【アンチエイリアスを無効にする】\n"
                     "表示の境界線にある白い線を無効にします。\n"
                     "これをすると、描画順を気にしなくてもよくなります。",
     .pageEnglish = "[Anti-aliasing off]\n"
                    "Removes the white line along the edges of the display.\n"
                    "With it, the drawing order of the accessories no longer matters.",
     .readmeJapanese = "アンチエイリアスを無効にする［初期設定：オフ］\n"
                       "  不透明度が 0.95 以下の部分（少しでも透けている部分）を完全に透明に\n"
                       "  して描きます。\n"
                       "  表示の境界線に出る白い線が消え、描画順を気にしなくてもよくなります。",
     .readmeEnglish = "「アンチエイリアスを無効にする」 Anti-aliasing off [Initially: off]\n"
                      "  Parts with an opacity of 0.95 or less (anything see-through) are\n"
                      "  drawn fully transparent. This removes the white lines along the\n"
                      "  outlines, and the drawing order no longer matters."},
    {.key = "EffectBillboard", .labelId = 231,
     .page = HelpPage::kEffect,
     .pageJapanese = "【ビルボード表示】\n"
                     "カメラの操作を無効にした表示ができます。\n"
                     "自動的にセルフシャドウ、照明が無効になります。",
     .pageEnglish = "[Billboard display]\n"
                    "The accessory is shown fixed to the screen, whatever the camera does.\n"
                    "Self-shadow and lighting are turned off with it.",
     .readmeJapanese = "ビルボード表示\n"
                       "  カメラの操作に関係なく、画面に固定して表示するエフェクトです。\n"
                       "  セルフシャドウと照明は自動的に無効になります（「照明を無効にする」と\n"
                       "  「アンチエイリアスを無効にする」は使いません）。",
     .readmeEnglish = "「ビルボード表示」 Billboard display\n"
                      "  An effect that shows the board fixed on the screen, whatever the\n"
                      "  camera does. Self-shadow and lighting are off automatically (the two\n"
                      "  switches of the normal display are not used)."},
};
// clang-format on

}  // namespace

std::span<const OptionWords> AllOptionWords() {
    // The span takes its length from the array's type, so a new row is included without a count to
    // update. The array is constexpr and has static storage: the view stays valid for the whole
    // run, and it can be used even while another source file's global objects are being set up.
    return kWords;
}

// Looks a switch up by its key, the same spelling that stands in the readme templates' "@option
// KEY@" lines. The result points into the table, so the caller neither frees it nor needs to copy
// it, and two lookups of one key give the same address. The key is a view and need not end in a
// zero, so part of a longer text can be passed without making a string of it.
const OptionWords* FindOptionWords(std::string_view key) {
    // The loop variable has to stay a reference. With a copy of each row, the address returned
    // below would be that of a local variable that is gone once the function returns. A linear
    // search needs no sorting, which leaves the rows free to follow the window's order.
    for (const OptionWords& words : kWords) {
        // Length and bytes must both match, and case counts. "PowerOfTwo" finds its own row and
        // not "PowerOfTwoPad", though one begins with the other, while "convert" does not find
        // "Convert". The first match wins, so the keys must stay unique: a second row with a key
        // already used could still be reached through AllOptionWords but never from here.
        if (key == words.key) return &words;
    }
    // An unknown key is an ordinary result, not an error, so callers must test for null before
    // they pass the row on by reference. An empty key also ends here, since each row in the table
    // has a key with at least one character.
    return nullptr;
}

// Picks the `--help` lines of one row. A group's help stands on a single button and speaks for all
// of them: the row FormatTGA describes the choice of format, and FormatBMP to FormatDDS have no
// lines of their own. That button need not be the one with the help-page paragraph. For the origin
// the help is on Origin1 and the paragraph on Origin7; for the shadow on others the help is on
// CastShadowOff and the paragraph on CastShadowOn.
const char* OptionHelp(const OptionWords& words, UiLanguage language) {
    // A row that sets neither help field gives whatever default the struct has for it, so code
    // that walks all rows must check the result before printing. Convert is such a row, and so is
    // PowerOfTwo, whose help stands on PowerOfTwoPad. The texts hold line breaks between their
    // lines but none after the last, so whoever prints them one after another has to add it.
    return language == UiLanguage::kJapanese ? words.helpJapanese : words.helpEnglish;
}

// Picks the paragraph for the help page that the row's .page names. The text alone does not say
// which page it belongs to, so a caller that lays out pages reads both. The page does not follow
// from the neighbouring rows: Animate stands between Convert and the format buttons, and goes on
// the usage page with Convert, while the format's paragraph goes on the conversion page.
const char* OptionPageParagraph(const OptionWords& words, UiLanguage language) {
    // Rows without a paragraph leave .page at its default as well, so test this text first and
    // trust .page only when there is one. FormatBMP shows the case: it has a label and a heading,
    // but its group's paragraph is on FormatTGA. The first line of a paragraph is its heading in
    // brackets, and the last line has no line break after it.
    return language == UiLanguage::kJapanese ? words.pageJapanese : words.pageEnglish;
}

// Picks the entry for the readme of that language. Rows have an entry exactly where they have a
// help-page paragraph, so the two can be tested alike, but the `--help` lines follow another
// pattern: MMD5 has an entry and no help lines, Origin1 has help lines and no entry. Some English
// entries end in a colon and lead into the next one, as MMD7 does before the self-shadow settings
// and EffectNormal before its two switches, so their places in the readme have to keep that order.
const char* OptionReadmeEntry(const OptionWords& words, UiLanguage language) {
    // The heading of an entry can run over more than one line, so it must not be taken to be the
    // first line. In English, EdgeFill breaks inside "[Initially: off]", and the origin's heading
    // takes several lines in both languages. The explanation is told apart by its indent of two
    // spaces. Any language other than Japanese gets English here and in the two selectors above,
    // whereas ResourceLanguageId gives Japanese for anything but English: a third language would
    // need a case in both places.
    return language == UiLanguage::kJapanese ? words.readmeJapanese : words.readmeEnglish;
}

// Turns a label written for a Windows control, where & marks the access key, into the words the
// user sees, for use in running text. It reads the label once from left to right and knows three
// forms: "Open(&O)" becomes "Open", "&File" becomes "File" and "A && B" becomes "A & B". All other
// characters are copied, spaces included. An empty label gives an empty string, and the result is
// never longer than the label.
std::string LabelWithoutMnemonic(std::string_view label) {
    // The result is a string of its own because characters drop out of the middle of the label,
    // which a view of the original could not express. It also stays valid after the label's own
    // storage is gone.
    std::string plain;
    // The loop goes by index because the forms below look ahead and take up more than one byte.
    // Going byte by byte is sound for UTF-8: the bytes of a Japanese character are all above the
    // ASCII range, so none of them can be mistaken for "(", "&" or ")", and the character is
    // copied whole, one byte after another.
    for (size_t i = 0; i < label.size(); ++i) {
        // "(&X)" after a Japanese label: the whole group goes.
        if (label[i] == '(' && i + 3 < label.size() && label[i + 1] == '&' && label[i + 3] == ')') {
            // Three steps here and the loop's own ++i pass the four bytes of the group. In
            // "Open(&O)" the bracket is at 4, i becomes 7 and then 8, which is the end. Text after
            // the group is kept, so "Open(&O)..." gives "Open...". The bound is written as i + 3 <
            // size because size - 3 would wrap round to a huge number for a label shorter than
            // three bytes, and the tests after it would read past the end.
            i += 3;
            // This has to come before the test for a single &. Otherwise only the & would be
            // dropped and "Open(&O)" would become "Open(O)". Brackets that do not hold & and one
            // byte are part of the label and are kept, as in "Create accessory (.x)".
            continue;
        }
        // What is left here is an & outside such a group: either the first of a doubled pair,
        // which stands for one visible &, or the mark before an access key. The letter after a
        // mark is not handled here; the next round of the loop copies it like any other, so
        // "&File" loses only its first byte.
        if (label[i] == '&') {
            // The bound comes first because the & may be the label's last byte, with nothing after
            // it to compare. Such a final & counts as a mark and is dropped.
            if (i + 1 < label.size() && label[i + 1] == '&') {
                plain += '&';
                // Steps over the second & of the pair, so that it is not read again as the start
                // of a new mark. In "&&&F" the first two give one "&", the third is then the mark
                // of F, and the result is "&F". Without this step the second and third would be
                // taken for another pair and the result would be "&&F".
                ++i;
            }
            // Shared by both cases: the pair has already added its one &, and a mark adds nothing.
            // Falling through to the copy below would put an & into the result that the user never
            // sees on the control.
            continue;
        }
        plain += label[i];
    }
    return plain;
}
