// The effect files: which pieces and switch lines the normal effect is made of, the billboard,
// the kinds that write nothing, line ends and code page 932 text.
#include "engine/effect_writer.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "engine/convert_file.h"
#include "image/tga_file.h"
#include "tests/support/recording_host.h"
#include "tests/support/test_support.h"

namespace {

// The line constants carry their indent and their CR LF, so a count matches only a whole line end
// and erasing one leaves no blank line behind.
const char kLitLine[] = "    Out.Normal = normalize( mul( Normal, (float3x3)WorldMatrix ) );\r\n";
const char kUnlitLine[] = "    Out.Normal = 0.0f;// changed by palverin\r\n";
// This text cannot match inside the texture cut line, because the indent and "if(" stand directly
// before "Color" here and before "TexColor" there. The two cuts can therefore be counted and
// removed separately.
const char kColorCutLine[] =
    "        if(Color.a <= 0.95f) Color.a = 0.0f; //appended by palverin\r\n";
const char kTextureCutLine[] =
    "        if(TexColor.a <= 0.95f) TexColor.a = 0.0f; //appended by palverin\r\n";

// UTF-8 text in code page 932, through the C library's converter.
std::string Cp932(const std::string& utf8) {
    // iconv_open takes the target encoding first, then the source.
    iconv_t converter = iconv_open("CP932", "UTF-8");
    // Failure is reported as the value -1 cast to iconv_t, not as null. The marker text returned
    // here appears in no effect, so a comparison fails with a readable reason.
    if (converter == reinterpret_cast<iconv_t>(-1)) return "<no CP932 converter>";
    std::string in = utf8;
    // A code page 932 character takes at most two bytes and a UTF-8 one at least one, so twice the
    // input is enough. 表 is 3 bytes in UTF-8: the buffer gets 3 * 2 + 16 = 22.
    std::string out(in.size() * 2 + 16, '\0');
    char* inPtr = in.data();
    size_t inLeft = in.size();
    char* outPtr = out.data();
    size_t outLeft = out.size();
    // iconv moves both pointers forward and counts both remainders down, which is why it gets
    // copies of the sizes.
    const size_t done = iconv(converter, &inPtr, &inLeft, &outPtr, &outLeft);
    // Closed before the result is tested, so that both returns below release the converter.
    iconv_close(converter);
    if (done == static_cast<size_t>(-1)) return "<not convertible: " + utf8 + ">";
    // What is left of the buffer is cut off: for 表, 22 - 20 leaves the 2 bytes written.
    out.resize(out.size() - outLeft);
    return out;
}

// Writes an effect to "<folder>/sign.fx" and returns the file, or "<none>".
std::string Effect(int kind, int lightingOff, int antiAliasOff) {
    TempDir dir;
    const std::string path = dir.File("sign.fx");
    WriteEffectFileAt(path.c_str(), kind, lightingOff, antiAliasOff);
    if (!FileExists(path)) return "<none>";
    return AsString(ReadFileBytes(path));
}

// Moves on by one byte after a hit, so overlapping occurrences count too: "aa" is found twice in
// "aaa".
size_t Count(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// Removes every occurrence, searching from the start again after each erase. `line` must not be
// empty: an empty one is found at 0 every time and the loop would not end.
std::string Without(std::string text, const std::string& line) {
    for (size_t at; (at = text.find(line)) != std::string::npos;) text.erase(at, line.size());
    return text;
}

// The first line of `text` that ends in a backslash byte, possibly followed by blanks: a
// byte-oriented preprocessor joins the next line to it. In code page 932 the byte is often
// the second byte of a character such as 表 (95 5C) or ソ (83 5C) that ends a comment.
std::string FirstContinuedLine(const std::string& text) {
    for (const std::string& line : CrLfLines(text)) {
        // A line that is empty or all blanks gives npos, which has to be ruled out before it is
        // used as an index.
        const size_t last = line.find_last_not_of(" \t");
        if (last != std::string::npos && line[last] == '\\') return line;
    }
    return "";
}

// The arguments of one Effect call, in the same order.
struct Variant {
    int kind;
    int lightingOff;
    int antiAliasOff;
};
// The normal effect in its four switch combinations and the billboard once, since the switches do
// not change its text.
const Variant kAllVariants[] = {{1, 0, 0}, {1, 1, 0}, {1, 0, 1}, {1, 1, 1}, {2, 0, 0}};

}  // namespace

TEST(WriteEffectFile, NormalEffectWithBothSwitchesOff) {
    const std::string fx = Effect(1, 0, 0);
    EXPECT_EQ(Count(fx, kLitLine), 2u);
    EXPECT_EQ(Count(fx, kUnlitLine), 0u);
    EXPECT_EQ(Count(fx, "appended by palverin"), 0u);
    // Each normal line follows the vertex shader's "頂点法線" comment.
    EXPECT_EQ(Count(fx, Cp932("    // 頂点法線\r\n") + kLitLine), 2u);
    // In BufferShadow_VS a tab-indented comment and the light-space position follow it.
    EXPECT_EQ(Count(fx, std::string(kLitLine) + "\t//"), 1u);
    // A missing "BufferShadow_VS(" gives npos, the largest size_t, and fails this. A missing
    // right-hand text would pass, so the count above has to establish it first.
    EXPECT_LT(fx.find("BufferShadow_VS("), fx.find(std::string(kLitLine) + "\t//"));
}

TEST(WriteEffectFile, LightingOffReplacesBothNormalLines) {
    const std::string fx = Effect(1, 1, 0);
    EXPECT_EQ(Count(fx, kUnlitLine), 2u);
    EXPECT_EQ(Count(fx, "normalize( mul( Normal"), 0u);
    EXPECT_EQ(Count(fx, Cp932("    // 頂点法線\r\n") + kUnlitLine), 2u);
    // Nothing else changes.
    std::string lit = Effect(1, 0, 0);
    // The expected text is built from the lit effect by swapping the lines. The loop ends because
    // the replacement does not contain the line searched for.
    for (size_t at; (at = lit.find(kLitLine)) != std::string::npos;) {
        // sizeof counts the terminating zero, which is not part of the line in the text.
        lit.replace(at, sizeof kLitLine - 1, kUnlitLine);
    }
    EXPECT_EQ(fx, lit);
}

TEST(WriteEffectFile, AntiAliasOffInsertsExactlyTheTwoCutLines) {
    const std::string fx = Effect(1, 0, 1);
    EXPECT_EQ(Count(fx, kColorCutLine), 1u);
    EXPECT_EQ(Count(fx, kTextureCutLine), 1u);
    // The colour cut follows the texture multiplication in Basic_PS, the texture cut follows
    // the fetch in BufferShadow_PS, before the multiplications.
    EXPECT_EQ(Count(fx, std::string("        Color *= tex2D( ObjTexSampler, IN.Tex );\r\n") +
                            kColorCutLine),
              1u);
    // Matching three lines as one string pins the cut between its neighbours; separate searches
    // would accept other lines in between.
    EXPECT_EQ(
        Count(fx, std::string("        float4 TexColor = tex2D( ObjTexSampler, IN.Tex );\r\n") +
                      kTextureCutLine + "        Color *= TexColor;\r\n"),
        1u);
    EXPECT_LT(fx.find("Basic_PS("), fx.find(kColorCutLine));
    EXPECT_LT(fx.find(kColorCutLine), fx.find("technique MainTec0"));
    EXPECT_LT(fx.find("BufferShadow_PS("), fx.find(kTextureCutLine));
    // Taking out the two lines must give the effect without the switch byte for byte, so a change
    // anywhere else shows.
    EXPECT_EQ(Without(Without(fx, kColorCutLine), kTextureCutLine), Effect(1, 0, 0));

    const std::string both = Effect(1, 1, 1);
    EXPECT_EQ(Count(both, kUnlitLine), 2u);
    // The same comparison with lighting off on both sides shows that neither switch disturbs the
    // other.
    EXPECT_EQ(Without(Without(both, kColorCutLine), kTextureCutLine), Effect(1, 1, 0));
}

TEST(WriteEffectFile, ASwitchIsOnOnlyWhenItIsOne) {
    const std::string off = Effect(1, 0, 0);
    // Values such as 2, -1 and 255 are true in a plain C++ condition but must count as off here.
    EXPECT_EQ(Effect(1, 2, 0), off);
    EXPECT_EQ(Effect(1, 0, 2), off);
    EXPECT_EQ(Effect(1, -1, 255), off);
}

TEST(WriteEffectFile, BillboardIgnoresTheSwitches) {
    const std::string fx = Effect(2, 0, 0);
    for (const Variant v : {Variant{2, 1, 0}, Variant{2, 0, 1}, Variant{2, 1, 1}}) {
        EXPECT_EQ(Effect(v.kind, v.lightingOff, v.antiAliasOff), fx);
    }
    EXPECT_EQ(Count(fx, "Out.Normal"), 0u);
    EXPECT_EQ(Count(fx, "palverin"), 0u);
    EXPECT_EQ(Count(fx, "technique "), 1u);
}

// Another kind asks for no effect: a conversion writes none, and leaves an existing one alone.
TEST(WriteEffectFile, OtherKindsWriteNothingAndLeaveAnExistingFileAlone) {
    // The values next to the two valid kinds, 1 and 2, and one far above them.
    for (const int kind : {0, 3, -1, 100}) {
        TempDir dir;
        const std::string picture = dir.File("sign.tga");
        Bytes pixels = PatternRgba(2, 2, false);
        ASSERT_EQ(SaveTga(2, 2, pixels.data(), picture.c_str()), 0);
        ConversionOptions options;
        options.effectKind = kind;
        // The first conversion runs with no effect file present, the second with one, so creating
        // and overwriting are checked apart.
        EXPECT_EQ(ConvertRecorded(picture, options).result, 0) << kind;
        EXPECT_FALSE(FileExists(dir.File("sign.fx"))) << kind;
        const Bytes old = {'o', 'l', 'd'};
        WriteFileBytes(dir.File("sign.fx"), old);
        EXPECT_EQ(ConvertRecorded(picture, options).result, 0) << kind;
        EXPECT_EQ(ReadFileBytes(dir.File("sign.fx")), old) << kind;
    }
}

TEST(WriteEffectFile, LineEndsAreCrLfAndTheLastLineHasNone) {
    for (const Variant v : kAllVariants) {
        const std::string fx = Effect(v.kind, v.lightingOff, v.antiAliasOff);
        ASSERT_GT(fx.size(), 1000u);
        for (size_t i = 0; i < fx.size(); ++i) {
            // Checked in both directions: no LF without a CR before it, and no CR without an LF
            // after it.
            if (fx[i] == '\n') {
                ASSERT_TRUE(i > 0 && fx[i - 1] == '\r') << "bare LF at " << i;
            }
            if (fx[i] == '\r') {
                ASSERT_TRUE(i + 1 < fx.size() && fx[i + 1] == '\n') << i;
            }
        }
        // The last byte belongs to the text itself, a slash of the closing separator or the final
        // brace, which rules out a trailing line end.
        EXPECT_EQ(fx.back(), v.kind == 1 ? '/' : '}');
    }
    const std::vector<std::string> normal = CrLfLines(Effect(1, 0, 0));
    EXPECT_EQ(normal.back(), std::string(95, '/'));
    EXPECT_EQ(normal[normal.size() - 2], "");
    EXPECT_EQ(normal[normal.size() - 3], "");
}

TEST(WriteEffectFile, BannersAndHeadingsAreCodePage932) {
    const std::vector<std::string> normal = CrLfLines(Effect(1, 0, 0));
    ASSERT_GT(normal.size(), 10u);
    EXPECT_EQ(normal[0], std::string(96, '/'));
    EXPECT_EQ(normal[1], "//");
    EXPECT_EQ(normal[2], "//  full.fx ver1.3");
    // rfind with position 0 can match only at the start, so this is a prefix test; the rest of the
    // line is left open.
    EXPECT_EQ(normal[3].rfind(Cp932("//  作成: "), 0), 0u) << normal[3];
    EXPECT_EQ(normal[4], "//");
    EXPECT_EQ(normal[5].rfind(Cp932("//  改造: "), 0), 0u) << normal[5];
    EXPECT_EQ(normal[6], "//");
    EXPECT_EQ(normal[7], std::string(96, '/'));
    EXPECT_EQ(normal[8], Cp932("// パラメータ宣言"));
    EXPECT_EQ(normal[9], "");

    // Each section: a separator line, then its heading.
    const std::string fx = Effect(1, 0, 0);
    const std::string sep96 = std::string(96, '/') + "\r\n";
    const std::string sep95 = std::string(95, '/') + "\r\n";
    size_t previous = 0;
    for (const std::string& section :
         {sep96 + Cp932("// 輪郭描画"), sep95 + Cp932("// 影（非セルフシャドウ）描画"),
          sep95 + Cp932("// オブジェクト描画（セルフシャドウOFF）"),
          sep95 + Cp932("// セルフシャドウ用Z値プロット"),
          sep95 + Cp932("// オブジェクト描画（セルフシャドウON）")}) {
        // The line ends on both sides make the widths count. Without the leading one, a separator
        // of 95 slashes would also be found inside one of 96.
        const size_t at = fx.find("\r\n" + section + "\r\n");
        ASSERT_NE(at, std::string::npos) << section;
        EXPECT_GT(at, previous) << section;
        previous = at;
    }

    const std::vector<std::string> billboard = CrLfLines(Effect(2, 0, 0));
    ASSERT_GT(billboard.size(), 8u);
    EXPECT_EQ(billboard[0], std::string(96, '/'));
    EXPECT_EQ(billboard[1], "//");
    EXPECT_EQ(
        billboard[2],
        Cp932("//  FixedBoard.fx ver0.0.1  Vellumarで作成したアクセをスクリーン固定で表示します"));
    EXPECT_EQ(billboard[3].rfind(Cp932("//  作成: "), 0), 0u) << billboard[3];
    EXPECT_EQ(billboard[4], "//");
    EXPECT_EQ(billboard[5], std::string(96, '/'));
    EXPECT_EQ(billboard[6], Cp932("// パラメータ宣言"));
    EXPECT_EQ(billboard[7], "");
}

TEST(WriteEffectFile, NoLineEndsInABackslashByte) {
    // The fault this guards against, shown on a small text.
    EXPECT_EQ(FirstContinuedLine(Cp932("float a; // 座標表\r\nfloat b;")),
              Cp932("float a; // 座標表"));
    // The blank after the character does not hide the backslash byte, and the line comes back with
    // its blank.
    EXPECT_EQ(FirstContinuedLine(Cp932("// ソ \r\nfloat b;")), Cp932("// ソ "));
    for (const Variant v : kAllVariants) {
        EXPECT_EQ(FirstContinuedLine(Effect(v.kind, v.lightingOff, v.antiAliasOff)), "")
            << "kind " << v.kind << ", switches " << v.lightingOff << v.antiAliasOff;
    }
}

namespace {

// The first three fields and a non-empty object go into a regular expression unescaped, so they
// must hold no special characters.
struct Parameter {
    const char* type;
    const char* name;
    const char* semantic;
    const char* object;  // the Object annotation, or empty
};

// Checks that `fx` declares each parameter, at the start of a line and in the order given.
void ExpectParameters(const std::string& fx, const std::vector<Parameter>& parameters) {
    size_t previous = 0;
    for (const Parameter& p : parameters) {
        // The leading "\n" ties the match to a line start. Spaces may vary, so aligned columns
        // pass: LightDirection gives "\nfloat3 +LightDirection *: *DIRECTION" before its
        // annotation.
        std::string pattern = std::string("\n") + p.type + " +" + p.name + " *: *" + p.semantic;
        if (*p.object != '\0')
            pattern += std::string(" *< *string Object = \"") + p.object + "\"; *>";
        // Nothing but spaces may stand before the semicolon and nothing after it, so a parameter
        // with an empty object must really have no annotation.
        pattern += " *;\r";
        std::smatch match;
        // A failed ASSERT leaves only this helper; the calling test goes on with its own checks.
        ASSERT_TRUE(std::regex_search(fx, match, std::regex(pattern))) << pattern;
        // Each search starts at the top of the text, so the order shows only in the positions,
        // which must rise strictly.
        EXPECT_GT(static_cast<size_t>(match.position(0)), previous) << p.name << " out of order";
        previous = static_cast<size_t>(match.position(0));
    }
}

// `pattern` is a regular expression for the whole line, so callers escape brackets and dots. The
// first and last lines of the text cannot match, as a "\n" must come before and a "\r" after.
bool HasLine(const std::string& fx, const std::string& pattern) {
    return std::regex_search(fx, std::regex("\n" + pattern + "\r"));
}

}  // namespace

TEST(WriteEffectFile, NormalEffectDeclaresTheHostParameters) {
    const std::string fx = Effect(1, 0, 0);
    ExpectParameters(fx,
                     {
                         {"float4x4", "WorldViewProjMatrix", "WORLDVIEWPROJECTION", ""},
                         {"float4x4", "WorldMatrix", "WORLD", ""},
                         {"float4x4", "ViewMatrix", "VIEW", ""},
                         {"float4x4", "LightWorldViewProjMatrix", "WORLDVIEWPROJECTION", "Light"},
                         {"float3", "LightDirection", "DIRECTION", "Light"},
                         {"float3", "CameraPosition", "POSITION", "Camera"},
                         {"float4", "MaterialDiffuse", "DIFFUSE", "Geometry"},
                         {"float3", "MaterialAmbient", "AMBIENT", "Geometry"},
                         {"float3", "MaterialEmmisive", "EMISSIVE", "Geometry"},
                         {"float3", "MaterialSpecular", "SPECULAR", "Geometry"},
                         {"float", "SpecularPower", "SPECULARPOWER", "Geometry"},
                         {"float3", "MaterialToon", "TOONCOLOR", ""},
                         {"float4", "EdgeColor", "EDGECOLOR", ""},
                         {"float3", "LightDiffuse", "DIFFUSE", "Light"},
                         {"float3", "LightAmbient", "AMBIENT", "Light"},
                         {"float3", "LightSpecular", "SPECULAR", "Light"},
                         {"texture", "ObjectTexture", "MATERIALTEXTURE", ""},
                         {"texture", "ObjectSphereMap", "MATERIALSPHEREMAP", ""},
                     });
    for (const char* flag : {"parthf", "transp", "spadd"}) {
        // The ".*" admits a comment after the semicolon but stays on the line, since "." matches
        // neither CR nor LF.
        EXPECT_TRUE(HasLine(fx, std::string("bool +") + flag + " *;.*")) << flag;
    }
    for (const char* sampler :
         {"MMDSamp0 *: *register\\(s0\\)", "MMDSamp1 *: *register\\(s1\\)",
          "MMDSamp2 *: *register\\(s2\\)", "DefSampler *: *register\\(s0\\)"}) {
        EXPECT_TRUE(HasLine(fx, std::string("sampler +") + sampler + " *;")) << sampler;
    }
    for (const char* define : {"SKII1 +1500", "SKII2 +8000", "Toon +3"}) {
        // The line must end right after the value: "Toon 3" matches, "Toon 30" does not.
        EXPECT_TRUE(HasLine(fx, std::string("#define +") + define)) << define;
    }
}

TEST(WriteEffectFile, BillboardDeclaresItsParametersAndFixedCamera) {
    const std::string fx = Effect(2, 0, 0);
    ExpectParameters(fx, {
                             {"float4x4", "WorldMatrix", "WORLD", ""},
                             {"float2", "ScreenSize", "VIEWPORTPIXELSIZE", ""},
                             {"float4", "MaterialDiffuse", "DIFFUSE", "Geometry"},
                             {"texture", "ObjectTexture", "MATERIALTEXTURE", ""},
                         });
    EXPECT_TRUE(HasLine(fx, "#define +HVAL +2\\.41421"));
    EXPECT_TRUE(HasLine(fx, "const +float3 +CameraPosition *= *float3\\(0, *10, *-35\\);"));
    // The CR is expected straight after the bracket, so the matrix values have to begin on the
    // next line.
    EXPECT_TRUE(HasLine(fx, "static +float4x4 +ProjMatrix *= *float4x4\\("));
}

TEST(WriteEffectFile, TheConversionWritesTheEffectEvenWithoutOtherOutputs) {
    TempDir dir;
    // The mixed case matters: the outputs are looked for below under the lower-case name "sign".
    const std::string picture = dir.File("Sign.TGA");
    Bytes pixels = PatternRgba(2, 2, false);
    ASSERT_EQ(SaveTga(2, 2, pixels.data(), picture.c_str()), 0);
    ConversionOptions options;
    options.makeAccessory = 0;
    options.effectKind = kEffectBillboard;
    testing::internal::CaptureStdout();
    RecordingHost host;
    ASSERT_TRUE(IsConverted(ConvertOneFile(picture.c_str(), options, host)));
    testing::internal::GetCapturedStdout();
    // Ties the conversion to the direct call: the billboard option must give the same bytes as
    // kind 2 with both switches off.
    EXPECT_EQ(AsString(ReadFileBytes(dir.File("sign.fx"))), Effect(2, 0, 0));
    EXPECT_FALSE(FileExists(dir.File("sign.x")));
}

TEST(WriteEffectFile, AnUnwritableTargetIsLeftAlone) {
    TempDir dir;
    const std::string path = dir.File("sign.fx");
    // A directory under the target's name makes opening it for writing fail whatever the user's
    // permissions are.
    std::filesystem::create_directory(path);
    EXPECT_FALSE(WriteEffectFileAt(path.c_str(), 1, 0, 0));
    EXPECT_FALSE(WriteEffectFileAt(path.c_str(), 2, 0, 0));
    EXPECT_TRUE(std::filesystem::is_directory(path));
}
