// Every effect variant, checked by a real HLSL compiler: glslang's HLSL front end compiles each
// shader entry that a technique compiles, with the literal arguments the technique passes, for
// the stage its profile names. glslang does not parse the effect framework's own constructs,
// so the text it gets has its technique blocks, its texture declarations and its sampler_state
// initialisers blanked (and nothing else), plus a one-line wrapper entry that makes the call.
// The text stays in code page 932 with CR LF: a comment whose last byte is a backslash makes
// glslang join the next line, as any byte-oriented preprocessor does.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

#include "engine/animation_effect_piece.h"
#include "engine/animation_timing.h"
#include "engine/effect_writer.h"
#include "engine/text_sink.h"
#include "image/sprite_sheet.h"
#include "tests/support/test_support.h"

namespace {

std::string Effect(int kind, int lightingOff, int antiAliasOff) {
    TempDir dir;
    const std::string path = dir.File("sign.fx");
    WriteEffectFileAt(path.c_str(), kind, lightingOff, antiAliasOff);
    return AsString(ReadFileBytes(path));
}

// Replaces text[begin, end) by blanks, keeping the line ends so that line numbers stay.
void Blank(std::string* text, size_t begin, size_t end) {
    for (size_t i = begin; i < end; ++i) {
        if ((*text)[i] != '\r' && (*text)[i] != '\n') (*text)[i] = ' ';
    }
}

// Blanks every match of `pattern` and returns how many there were.
int BlankAll(std::string* text, const std::regex& pattern) {
    std::vector<std::pair<size_t, size_t>> spans;
    for (auto it = std::sregex_iterator(text->begin(), text->end(), pattern);
         it != std::sregex_iterator(); ++it) {
        spans.emplace_back(it->position(0), it->position(0) + it->length(0));
    }
    for (const auto& [begin, end] : spans) Blank(text, begin, end);
    return static_cast<int>(spans.size());
}

// The patterns of the effect framework's constructs that glslang does not parse, besides the
// technique blocks.
const std::regex kTextureDeclaration(R"((^|\n)[ \t]*texture[ \t]+\w+[ \t]*:[ \t]*\w+[ \t]*;)");
const std::regex kSamplerStateInitialiser(R"(=\s*sampler_state\s*\{[^}]*\})");

struct ShaderCall {
    std::string stage;    // "vert" or "frag"
    std::string profile;  // e.g. "vs_2_0"
    std::string entry;
    std::vector<std::string> arguments;
};

struct Technique {
    std::string name;
    std::string annotations;
    std::string body;
    std::vector<ShaderCall> calls;
};

std::vector<std::string> SplitArguments(const std::string& list) {
    std::vector<std::string> parts;
    std::string current;
    for (const char c : list + ",") {
        if (c == ',') {
            const size_t first = current.find_first_not_of(" \t\r\n");
            if (first != std::string::npos) {
                const size_t last = current.find_last_not_of(" \t\r\n");
                parts.push_back(current.substr(first, last - first + 1));
            }
            current.clear();
        } else {
            current += c;
        }
    }
    return parts;
}

// Takes every technique block out of `text` (blanking it) and returns what each compiles.
std::vector<Technique> TakeTechniques(std::string* text) {
    std::vector<Technique> techniques;
    const std::regex head(R"((^|\n)technique\s+(\w+)\s*(<[^>]*>)?\s*\{)");
    const std::regex call(
        R"((VertexShader|PixelShader)\s*=\s*compile\s+((vs|ps)_\d_\d)\s+(\w+)\s*\(([^)]*)\)\s*;)");
    std::smatch match;
    size_t from = 0;
    while (std::regex_search(text->cbegin() + static_cast<std::ptrdiff_t>(from), text->cend(),
                             match, head)) {
        const size_t begin = from + static_cast<size_t>(match.position(0) + match.length(1));
        const size_t open = from + static_cast<size_t>(match.position(0) + match.length(0)) - 1;
        size_t end = open;
        for (int depth = 0; end < text->size(); ++end) {
            if ((*text)[end] == '{') ++depth;
            if ((*text)[end] == '}' && --depth == 0) break;
        }
        Technique technique;
        technique.name = match[2];
        technique.annotations = match[3];
        technique.body = text->substr(open, end + 1 - open);
        for (auto it = std::sregex_iterator(technique.body.begin(), technique.body.end(), call);
             it != std::sregex_iterator(); ++it) {
            const std::smatch& c = *it;
            const bool vertex = c[1] == "VertexShader";
            EXPECT_EQ(c[3], vertex ? "vs" : "ps")
                << technique.name << ": profile of the wrong stage";
            technique.calls.push_back({vertex ? "vert" : "frag", c[2], c[4], SplitArguments(c[5])});
        }
        techniques.push_back(technique);
        Blank(text, begin, end + 1);
        from = end + 1;
    }
    return techniques;
}

// A one-line entry point that calls `call.entry` with its varying parameters passed through
// and its uniform parameters set to the technique's literal arguments. Empty, with a test
// failure, when the function or its parameters do not fit the call.
std::string Wrapper(const std::string& text, const ShaderCall& call) {
    const std::regex definition(R"((\w+)\s+)" + call.entry + R"(\s*\(([^)]*)\)\s*(:\s*\w+)?\s*\{)");
    std::smatch match;
    if (!std::regex_search(text, match, definition)) {
        ADD_FAILURE() << "no definition of " << call.entry;
        return "";
    }
    std::string parameters;
    std::string arguments;
    size_t literal = 0;
    const std::regex nameOf(R"((\w+)\s*(:\s*\w+)?$)");
    for (const std::string& parameter : SplitArguments(match[2])) {
        std::string argument;
        if (parameter.rfind("uniform", 0) == 0) {
            if (literal == call.arguments.size()) {
                ADD_FAILURE() << call.entry << ": too few arguments";
                return "";
            }
            argument = call.arguments[literal++];
        } else {
            std::smatch name;
            if (!std::regex_search(parameter, name, nameOf)) {
                ADD_FAILURE() << call.entry << ": cannot read parameter " << parameter;
                return "";
            }
            argument = name[1];
            parameters += (parameters.empty() ? "" : ", ") + parameter;
        }
        arguments += (arguments.empty() ? "" : ", ") + argument;
    }
    if (literal != call.arguments.size()) {
        ADD_FAILURE() << call.entry << ": too many arguments";
        return "";
    }
    return match[1].str() + " vellumar_entry(" + parameters + ") " + match[3].str() + " { return " +
           call.entry + "(" + arguments + "); }";
}

struct Compiled {
    bool ok;
    std::string log;
};

struct Job {
    std::string source;
    std::string stage;  // "vert" or "frag"
};

// Compiles each job's source with its entry vellumar_entry, four compilers at a time.
std::vector<Compiled> CompileWithGlslang(const std::vector<Job>& jobs) {
    TempDir dir;
    std::string list;
    for (size_t i = 0; i < jobs.size(); ++i) {
        const std::string name = dir.File(std::to_string(i));
        WriteFileBytes(name + ".hlsl", Bytes(jobs[i].source.begin(), jobs[i].source.end()));
        list += ShellQuote(name) + " " + jobs[i].stage + "\n";
    }
    WriteFileBytes(dir.File("jobs"), Bytes(list.begin(), list.end()));
    const std::string compile = ShellQuote(GLSLANG_VALIDATOR) +
                                " -D -V --hlsl-dx9-compatible -e vellumar_entry -S \"$1\""
                                " -o \"$0.spv\" \"$0.hlsl\" >\"$0.log\" 2>&1; echo $? >\"$0.rc\"";
    const CommandResult run = RunCommand("xargs -P 4 -n 2 sh -c " + ShellQuote(compile) + " < " +
                                         ShellQuote(dir.File("jobs")));
    EXPECT_EQ(run.exitCode, 0) << run.output;
    std::vector<Compiled> results;
    for (size_t i = 0; i < jobs.size(); ++i) {
        const std::string name = dir.File(std::to_string(i));
        const std::string rc = AsString(ReadFileBytes(name + ".rc"));
        results.push_back({rc == "0\n", AsString(ReadFileBytes(name + ".log"))});
    }
    return results;
}

bool Compiles(const std::string& source, const std::string& stage) {
    return CompileWithGlslang({{source, stage}})[0].ok;
}

struct Variant {
    int kind;
    int lightingOff;
    int antiAliasOff;
    int textures;    // texture declarations and sampler_state initialisers the text has
    int techniques;  // technique blocks
};
const Variant kVariants[] = {
    {1, 0, 0, 2, 19}, {1, 1, 0, 2, 19}, {1, 0, 1, 2, 19}, {1, 1, 1, 2, 19}, {2, 0, 0, 1, 1},
};

struct ExpectedTechnique {
    std::string name;
    std::string pass;
    std::string mmdPass;
    int flags;           // UseTexture bit 0, UseSphereMap bit 1, UseToon bit 2; -1: no flags
    std::string vertex;  // "profile entry"
    std::string pixel;
    std::vector<std::string> states;
};

std::vector<ExpectedTechnique> NormalEffectTechniques() {
    std::vector<ExpectedTechnique> expected = {
        {"EdgeTec",
         "DrawEdge",
         "edge",
         -1,
         "vs_2_0 ColorRender_VS",
         "ps_2_0 ColorRender_PS",
         {"AlphaBlendEnable = FALSE", "AlphaTestEnable = FALSE"}},
        {"ShadowTec", "DrawShadow", "shadow", -1, "vs_2_0 Shadow_VS", "ps_2_0 Shadow_PS", {}},
    };
    for (int n = 0; n < 8; ++n) {
        expected.push_back({"MainTec" + std::to_string(n),
                            "DrawObject",
                            "object",
                            n,
                            "vs_2_0 Basic_VS",
                            "ps_2_0 Basic_PS",
                            {}});
    }
    expected.push_back({"ZplotTec",
                        "ZValuePlot",
                        "zplot",
                        -1,
                        "vs_2_0 ZValuePlot_VS",
                        "ps_2_0 ZValuePlot_PS",
                        {"AlphaBlendEnable = FALSE"}});
    for (int n = 0; n < 8; ++n) {
        expected.push_back({"MainTecBS" + std::to_string(n),
                            "DrawObject",
                            "object_ss",
                            n,
                            "vs_3_0 BufferShadow_VS",
                            "ps_3_0 BufferShadow_PS",
                            {}});
    }
    return expected;
}

std::string Bool(bool value) {
    return value ? "true" : "false";
}

void CheckTechnique(const Technique& technique, const ExpectedTechnique& want) {
    SCOPED_TRACE(want.name);
    const std::string body = std::regex_replace(technique.body, std::regex(R"(\s+)"), " ");
    EXPECT_EQ(technique.name, want.name);
    const std::regex pass(R"(\{\s*pass\s+(\w+)\s*\{)");
    std::smatch match;
    ASSERT_TRUE(std::regex_search(technique.body, match, pass));
    EXPECT_EQ(match[1], want.pass);
    const std::regex anyPass(R"(\bpass\b)");
    EXPECT_EQ(
        std::distance(std::sregex_iterator(technique.body.begin(), technique.body.end(), anyPass),
                      std::sregex_iterator()),
        1);
    EXPECT_NE(technique.annotations.find("string MMDPass = \"" + want.mmdPass + "\";"),
              std::string::npos)
        << technique.annotations;
    std::vector<std::string> arguments;
    if (want.flags >= 0) {
        const bool texture = (want.flags & 1) != 0;
        const bool sphere = (want.flags & 2) != 0;
        const bool toon = (want.flags & 4) != 0;
        for (const std::string& annotation :
             {"bool UseTexture = " + Bool(texture) + ";",
              "bool UseSphereMap = " + Bool(sphere) + ";", "bool UseToon = " + Bool(toon) + ";"}) {
            EXPECT_NE(technique.annotations.find(annotation), std::string::npos)
                << technique.annotations << " lacks " << annotation;
        }
        arguments = {Bool(texture), Bool(sphere), Bool(toon)};
    } else {
        EXPECT_EQ(technique.annotations.find("bool "), std::string::npos);
    }
    ASSERT_EQ(technique.calls.size(), 2u);
    EXPECT_EQ(technique.calls[0].profile + " " + technique.calls[0].entry, want.vertex);
    EXPECT_EQ(technique.calls[1].profile + " " + technique.calls[1].entry, want.pixel);
    EXPECT_EQ(technique.calls[0].arguments, arguments);
    EXPECT_EQ(technique.calls[1].arguments, arguments);
    for (const std::string& state : want.states) {
        EXPECT_NE(body.find(state + ";"), std::string::npos) << state;
    }
    if (want.states.empty()) {
        EXPECT_EQ(body.find("Enable"), std::string::npos) << body;
    }
}

}  // namespace

namespace {

// Compiles every shader entry of every technique of `text` (code page 932, CR LF), as the
// variant's techniques call them.
void ExpectEveryShaderCompiles(std::string text, const Variant& v) {
    ASSERT_FALSE(text.empty());
    const std::vector<Technique> techniques = TakeTechniques(&text);
    EXPECT_EQ(static_cast<int>(techniques.size()), v.techniques);
    EXPECT_EQ(BlankAll(&text, kTextureDeclaration), v.textures);
    EXPECT_EQ(BlankAll(&text, kSamplerStateInitialiser), v.textures);

    std::set<std::string> done;
    std::vector<Job> jobs;
    std::vector<std::string> names;
    for (const Technique& technique : techniques) {
        for (const ShaderCall& call : technique.calls) {
            const std::string wrapper = Wrapper(text, call);
            if (wrapper.empty() || !done.insert(call.stage + wrapper).second) continue;
            jobs.push_back({text + "\r\n" + wrapper + "\r\n", call.stage});
            names.push_back(technique.name + ": " + call.profile + " " + wrapper);
        }
    }
    EXPECT_EQ(jobs.size(), static_cast<size_t>(v.kind == 1 ? 38 : 2));
    const std::vector<Compiled> compiled = CompileWithGlslang(jobs);
    for (size_t i = 0; i < jobs.size(); ++i) {
        EXPECT_TRUE(compiled[i].ok) << names[i] << "\n" << compiled[i].log;
    }
}

}  // namespace

TEST(EffectInGlslang, EveryShaderOfEveryTechniqueCompiles) {
    for (const Variant& v : kVariants) {
        SCOPED_TRACE("kind " + std::to_string(v.kind) + ", switches " +
                     std::to_string(v.lightingOff) + std::to_string(v.antiAliasOff));
        ExpectEveryShaderCompiles(Effect(v.kind, v.lightingOff, v.antiAliasOff), v);
    }
}

// An animation's effect, of three frames and of 300 (the piece's search at its deepest within
// vs_2_0's constants), compiles for every pass of every variant as the still one does.
TEST(EffectInGlslang, EveryShaderOfAnAnimatedEffectCompiles) {
    std::vector<int> many(300);
    for (size_t i = 0; i < many.size(); ++i) many[i] = int(100 + i % 7 * 10);
    for (const std::vector<int>& delays : {std::vector<int>{100, 200, 300}, many}) {
        SpriteSheetLayout layout;
        ASSERT_TRUE(
            ChooseSpriteSheetLayout(16, 9, int(delays.size()), kSpriteSheetLargestSide, &layout));
        const std::string piece = AnimationEffectPiece(MakeFrameTable(delays, 0), layout,
                                                       layout.sheetWidth, layout.sheetHeight);
        for (const Variant& v : kVariants) {
            SCOPED_TRACE(std::to_string(delays.size()) + " frames, kind " + std::to_string(v.kind) +
                         ", switches " + std::to_string(v.lightingOff) +
                         std::to_string(v.antiAliasOff));
            TempDir dir;
            const std::string path = dir.File("sign.fx");
            ASSERT_TRUE(WriteCrLfTextFile(
                path.c_str(), AnimatedEffectText(v.kind, v.lightingOff, v.antiAliasOff, piece)));
            const std::string text = AsString(ReadFileBytes(path));
            EXPECT_EQ(text.find("    Out.Tex = Tex;"), std::string::npos);
            ExpectEveryShaderCompiles(text, v);
        }
    }
}

TEST(EffectInGlslang, TheOracleRejectsWhatItShould) {
    // A call that does not fit its function.
    std::string text = Effect(2, 0, 0);
    TakeTechniques(&text);
    BlankAll(&text, kTextureDeclaration);
    BlankAll(&text, kSamplerStateInitialiser);
    const ShaderCall call{"frag", "ps_2_0", "FixedBoard_PS", {}};
    EXPECT_TRUE(Compiles(text + "\r\n" + Wrapper(text, call) + "\r\n", "frag"));
    EXPECT_FALSE(Compiles(text + "\r\nfloat4 vellumar_entry(float2 Tex : TEXCOORD0) : COLOR0 "
                                 "{ return FixedBoard_PS(Tex, true); }\r\n",
                          "frag"));
    // A comment ending in 表 (95 5C) swallows the line after it; one ending otherwise does not.
    const std::string program =
        "float4 Helper() { return float4(0, 0, 0, 1); }\r\n"
        "float4 vellumar_entry() : COLOR0 { return Helper(); }\r\n";
    EXPECT_TRUE(Compiles("// \x95\x5C\x82\xC5\r\n" + program, "frag"));
    EXPECT_FALSE(Compiles("// \x95\x5C\r\n" + program, "frag"));
}

TEST(EffectTechniques, NormalEffectTechniquesPassTheirFlags) {
    const std::vector<ExpectedTechnique> expected = NormalEffectTechniques();
    for (const Variant& v : kVariants) {
        if (v.kind != 1) continue;
        std::string text = Effect(v.kind, v.lightingOff, v.antiAliasOff);
        const std::vector<Technique> techniques = TakeTechniques(&text);
        ASSERT_EQ(techniques.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) CheckTechnique(techniques[i], expected[i]);
    }
}

TEST(EffectTechniques, BillboardHasOneObjectTechnique) {
    std::string text = Effect(2, 0, 0);
    const std::vector<Technique> techniques = TakeTechniques(&text);
    ASSERT_EQ(techniques.size(), 1u);
    CheckTechnique(techniques[0], {"MainTec",
                                   "DrawObject",
                                   "object",
                                   -1,
                                   "vs_2_0 FixedBoard_VS",
                                   "ps_2_0 FixedBoard_PS",
                                   {"ZENABLE = false"}});
}

// The same effect serves the PMX model. The host gives a model's material UseToon = true where an
// accessory's has false, so for the model's one material (a texture, no sphere map) it draws with
// other techniques of the normal effect than for the accessory: each pass has one for either, and
// those compile alike. The billboard's one technique carries no flags and serves both.
TEST(EffectInGlslang, TheModelsTechniquesExistAndCompileAsTheAccessorys) {
    for (const Variant& v : kVariants) {
        SCOPED_TRACE("kind " + std::to_string(v.kind) + ", switches " +
                     std::to_string(v.lightingOff) + std::to_string(v.antiAliasOff));
        std::string text = Effect(v.kind, v.lightingOff, v.antiAliasOff);
        const std::vector<Technique> techniques = TakeTechniques(&text);
        BlankAll(&text, kTextureDeclaration);
        BlankAll(&text, kSamplerStateInitialiser);
        const std::vector<std::string> passes =
            v.kind == 1 ? std::vector<std::string>{"object", "object_ss"}
                        : std::vector<std::string>{"object"};
        for (const std::string& pass : passes) {
            for (const bool toon : {false, true}) {
                SCOPED_TRACE(pass + (toon ? ", model" : ", accessory"));
                // The first technique of the pass whose flags, where it has any, fit the material.
                const Technique* chosen = nullptr;
                for (const Technique& technique : techniques) {
                    const bool hasFlags = technique.annotations.find("bool ") != std::string::npos;
                    const bool fits =
                        !hasFlags || (technique.annotations.find("bool UseTexture = true;") !=
                                          std::string::npos &&
                                      technique.annotations.find("bool UseSphereMap = false;") !=
                                          std::string::npos &&
                                      technique.annotations.find("bool UseToon = " + Bool(toon) +
                                                                 ";") != std::string::npos);
                    if (fits && technique.annotations.find("string MMDPass = \"" + pass + "\";") !=
                                    std::string::npos) {
                        chosen = &technique;
                        break;
                    }
                }
                ASSERT_NE(chosen, nullptr);
                std::vector<Job> jobs;
                for (const ShaderCall& call : chosen->calls) {
                    jobs.push_back({text + "\r\n" + Wrapper(text, call) + "\r\n", call.stage});
                }
                ASSERT_EQ(jobs.size(), 2u);
                for (const Compiled& result : CompileWithGlslang(jobs)) {
                    EXPECT_TRUE(result.ok) << chosen->name << "\n" << result.log;
                }
            }
        }
    }
}
