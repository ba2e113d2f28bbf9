// Every kind of PMX model the program writes, read back by two independent parsers: the Open Asset
// Import Library's MMD importer (with its data-structure validation on) and mmd-parser, the PMX
// parser of three.js's MMD loader, under Node.js (scripts/install-pmx-oracles installs it).
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <assimp/Importer.hpp>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/convert_file.h"
#include "engine/outline_mesh.h"
#include "image/png_file.h"
#include "image/tga_file.h"
#include "tests/support/recording_host.h"
#include "tests/support/test_support.h"
#include "tests/writers/key_values.h"
#include "vellumar_version.h"

namespace {

struct Case {
    const char* what;
    const char* picture;  // written as a PNG of width x height
    int width, height;
    ConversionOptions options;
    const char* name;  // the model's names, as mmd-parser gives them (JSON)
    const char* english;
    const char* texture;  // the texture's name (JSON)
    const char* ambient;  // the material's ambient colour and flags (JSON)
    int flags;
    const char* firstPosition;  // the first corner, in model units (JSON)
};

ConversionOptions With(void (*change)(ConversionOptions*)) {
    ConversionOptions options;
    options.makePmx = 1;
    change(&options);
    return options;
}

const Case kCases[] = {
    {"initial options", "sign.png", 40, 20, With([](ConversionOptions*) {}), "\"sign\"", "\"sign\"",
     "[\"sign.png\"]", "[0.6,0.6,0.6]", 15, "[-0.3,0.15,0]"},
    {"top-right anchor, strong self-shadow", "sign.png", 40, 20, With([](ConversionOptions* o) {
         o->textureOrigin = kOriginTopRight;
         o->selfShadowLevel = kShadowStrong;
     }),
     "\"sign\"", "\"sign\"", "[\"sign.png\"]", "[0.3,0.3,0.3]", 15, "[-0.6,0,0]"},
    {"bottom-left anchor, slight self-shadow, no cast shadow", "sign.png", 40, 20,
     With([](ConversionOptions* o) {
         o->textureOrigin = kOriginBottomLeft;
         o->selfShadowLevel = kShadowSlight;
         o->castShadowAlpha = kCastShadowOffAlpha;
     }),
     "\"sign\"", "\"sign\"", "[\"sign.png\"]", "[0.75,0.75,0.75]", 9, "[0,0.3,0]"},
    {"version 5", "sign.png", 40, 20, With([](ConversionOptions* o) { o->mmdVersion = 5; }),
     "\"sign\"", "\"sign\"", "[\"sign.png\"]", "[1,1,1]", 7, "[-0.3,0.15,0]"},
    {"version 5, lighting off", "sign.png", 40, 20, With([](ConversionOptions* o) {
         o->mmdVersion = 5;
         o->lightingOff = 1;
     }),
     "\"sign\"", "\"sign\"", "[\"sign.png\"]", "[1,1,1]", 7, "[-0.3,0.15,0]"},
    {"converted copy", "Sign.png", 40, 20, With([](ConversionOptions* o) {
         o->convertImage = 1;
         o->outputFormat = kFormatTga;
     }),
     "\"Sign\"", "\"Sign\"", "[\"sign.tga\"]", "[0.6,0.6,0.6]", 15, "[-0.3,0.15,0]"},
    {"Japanese name", "看板.png", 20, 40, With([](ConversionOptions*) {}), "\"看板\"", "\"__\"",
     "[\"看板.png\"]", "[0.6,0.6,0.6]", 15, "[-0.15,0.3,0]"},
    {"Hangul name without an accessory", "간판.png", 20, 20,
     With([](ConversionOptions* o) { o->makeAccessory = 0; }), "\"간판\"", "\"__\"",
     "[\"간판.png\"]", "[0.6,0.6,0.6]", 15, "[-0.15,0.15,0]"},
    {"emoji name", "star🌟.png", 20, 20, With([](ConversionOptions* o) { o->makeAccessory = 0; }),
     "\"star🌟\"", "\"star_\"", "[\"star🌟.png\"]", "[0.6,0.6,0.6]", 15, "[-0.15,0.15,0]"},
};

// A picture visible only in an L along its top and left edges, so its outline has two pieces.
Bytes VisibleL(int width, int height) {
    Bytes pixels = PatternRgba(width, height, false);
    for (int y = height / 4; y < height; ++y) {
        for (int x = width / 4; x < width; ++x) {
            pixels[(static_cast<size_t>(y) * width + x) * 4 + 3] = 0;
        }
    }
    return pixels;
}

// mmd-parser's "key=value" lines for each file, in order.
std::vector<std::map<std::string, std::string>> ReadWithMmdParser(
    const std::vector<std::string>& paths) {
    std::string command =
        "NODE_PATH=" +
        ShellQuote(std::string(VELLUMAR_SOURCE_DIR) + "/build/pmx-oracles/node_modules") +
        " node " + ShellQuote(std::string(VELLUMAR_SOURCE_DIR) + "/tests/oracles/pmx/read_pmx.cjs");
    for (const std::string& path : paths) command += " " + ShellQuote(path);
    const CommandResult run = RunCommand(command + " 2>&1");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    std::vector<std::map<std::string, std::string>> models(1);
    std::istringstream lines(run.output);
    for (std::string line; std::getline(lines, line);) {
        if (line.empty()) {
            models.emplace_back();
            continue;
        }
        const size_t equals = line.find('=');
        if (equals != std::string::npos)
            models.back()[line.substr(0, equals)] = line.substr(equals + 1);
    }
    models.pop_back();
    return models;
}

std::string Utf8Of(const aiString& text) {
    return std::string(text.C_Str(), text.length);
}

// What the MMD importer reports: the model's name on the root, one mesh of the written triangles
// named by the material, one material naming the texture, and one bone holding every vertex. The
// importer gives each corner of each triangle a vertex of its own, so its vertices are the file's
// indices; it takes no morphs or display frames, which mmd-parser reads.
void CheckWithAssimp(const std::string& path, size_t corners, const std::string& texture,
                     const std::string& modelName) {
    Assimp::Importer importer;
    const aiScene* scene = importer.ReadFile(path, aiProcess_ValidateDataStructure);
    ASSERT_NE(scene, nullptr) << importer.GetErrorString();
    EXPECT_EQ(Utf8Of(scene->mRootNode->mName), modelName);
    ASSERT_EQ(scene->mNumMeshes, 1u);
    const aiMesh* mesh = scene->mMeshes[0];
    EXPECT_EQ(Utf8Of(mesh->mName), "材質");
    EXPECT_EQ(mesh->mNumVertices, corners / 4 * 6);
    EXPECT_EQ(mesh->mNumFaces, corners / 2);
    ASSERT_EQ(scene->mNumMaterials, 1u);
    aiString textureName;
    ASSERT_EQ(scene->mMaterials[0]->GetTexture(aiTextureType_DIFFUSE, 0, &textureName),
              aiReturn_SUCCESS);
    EXPECT_EQ(std::filesystem::path(PathOfUtf8(Utf8Of(textureName))).filename(),
              std::filesystem::path(PathOfUtf8(texture)).filename());
    ASSERT_EQ(mesh->mNumBones, 1u);
    EXPECT_EQ(Utf8Of(mesh->mBones[0]->mName), "全ての親");
    EXPECT_EQ(mesh->mBones[0]->mNumWeights, corners / 4 * 6);
}

TEST(PmxOracles, EveryOptionsModelReadsBackAsWritten) {
    TempDir dir;
    std::vector<std::string> models;
    for (size_t i = 0; i < std::size(kCases); ++i) {
        const Case& c = kCases[i];
        const std::string folder = dir.File(std::to_string(i));
        std::filesystem::create_directory(PathOfUtf8(folder));
        const std::string picture = folder + "/" + c.picture;
        Bytes pixels = PatternRgba(c.width, c.height, true);
        ASSERT_EQ(SavePng(c.width, c.height, pixels.data(), picture.c_str()), 0);
        RecordingHost host;
        ASSERT_TRUE(IsConverted(ConvertOneFile(picture.c_str(), c.options, host))) << c.what;
        ASSERT_EQ(models.size(), i) << c.what;
        for (const OutputTarget& target : PlanConversion(picture.c_str(), c.options).targets) {
            if (target.kind == OutputKind::kPmx) models.push_back(target.path);
        }
    }
    const auto read = ReadWithMmdParser(models);
    ASSERT_EQ(read.size(), std::size(kCases));
    for (size_t i = 0; i < std::size(kCases); ++i) {
        const Case& c = kCases[i];
        SCOPED_TRACE(c.what);
        const auto& m = read[i];
        EXPECT_EQ(m.at("format"), "\"pmx\"");
        EXPECT_EQ(m.at("version"), "2");
        EXPECT_EQ(m.at("name"), c.name);
        EXPECT_EQ(m.at("englishName"), c.english);
        EXPECT_EQ(m.at("comment"), "\"Vellumar " VELLUMAR_VERSION "\"");
        EXPECT_EQ(m.at("vertices"), "4");
        EXPECT_EQ(m.at("indices"), "6");
        EXPECT_EQ(m.at("textures"), c.texture);
        EXPECT_EQ(m.at("materials"), "1");
        EXPECT_EQ(m.at("diffuse"), "[1,1,1,1]");
        EXPECT_EQ(m.at("ambient"), c.ambient);
        EXPECT_EQ(m.at("flag"), std::to_string(c.flags));
        EXPECT_EQ(m.at("textureIndex"), "0");
        EXPECT_EQ(m.at("bones"), "[\"全ての親\"]");
        EXPECT_EQ(m.at("boneFlag"), "31");
        EXPECT_EQ(m.at("morphs"), "[\"透明\"]");
        EXPECT_EQ(m.at("morphEnglish"), "\"Fade\"");
        EXPECT_EQ(m.at("morphType"), "8");
        EXPECT_EQ(m.at("morphDiffuse"), "[1,1,1,0]");
        EXPECT_EQ(m.at("frames"), "[\"Root:1\",\"表情:1\"]");
        EXPECT_EQ(m.at("rigidBodies"), "0");
        EXPECT_EQ(m.at("constraints"), "0");
        EXPECT_EQ(m.at("firstPosition"), c.firstPosition);
        const std::string texture = c.texture;
        const std::string name = c.name;
        CheckWithAssimp(models[i], 4, texture.substr(2, texture.size() - 4),
                        name.substr(1, name.size() - 2));
    }
}

// With the outline option the model carries the outline's pieces, as the accessory does.
TEST(PmxOracles, AnOutlinedModelCarriesTheOutlinesPieces) {
    TempDir dir;
    const std::string picture = dir.File("half.png");
    Bytes pixels = VisibleL(64, 32);
    ASSERT_EQ(SavePng(64, 32, pixels.data(), picture.c_str()), 0);
    ConversionOptions options;
    options.makePmx = 1;
    options.fitOutline = 1;
    RecordingHost host;
    ASSERT_TRUE(IsConverted(ConvertOneFile(picture.c_str(), options, host)));
    const size_t corners = TraceOutline(pixels.data(), 64, 32).pieces.size() * 4;
    ASSERT_GT(corners, 4u);

    const auto read = ReadWithMmdParser({dir.File("half.pmx")});
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].at("vertices"), std::to_string(corners));
    EXPECT_EQ(read[0].at("indices"), std::to_string(corners / 4 * 6));
    CheckWithAssimp(dir.File("half.pmx"), corners, "half.png", "half");
}

}  // namespace

namespace {

// A 64 x 32 picture: its left half opaque red, its right half transparent white.
Bytes RedLeftHalf() {
    Bytes pixels(64 * 32 * 4);
    for (size_t i = 0; i < 64 * 32; ++i) {
        const bool left = i % 64 < 32;
        const uint8_t pixel[4] = {
            static_cast<uint8_t>(left ? 220 : 255), static_cast<uint8_t>(left ? 20 : 255),
            static_cast<uint8_t>(left ? 20 : 255), static_cast<uint8_t>(left ? 255 : 0)};
        std::copy(pixel, pixel + 4, pixels.begin() + static_cast<std::ptrdiff_t>(i * 4));
    }
    return pixels;
}

int Number(const std::map<std::string, std::string>& values, const std::string& key) {
    const auto found = values.find(key);
    return found == values.end() ? -1 : std::stoi(found->second);
}

}  // namespace

// three.js's MMD loader renders the model in headless Chromium, seen from the host's default
// side through an orthographic camera 1.6 model units across 480 pixels (300 pixels a unit): the
// 64 x 32 picture is 0.96 x 0.48 units, so 288 x 144 pixels around the centre, its red half on
// the left (not mirrored), and its transparent half shows the background. The rendering is kept
// as pmx_render.png in the build folder (the README's docs/pmx_render.png is a copy).
TEST(PmxOracles, ThreeJsRendersThePictureWithItsProportionsAndTransparency) {
    TempDir dir;
    const std::string picture = dir.File("red.png");
    Bytes pixels = RedLeftHalf();
    ASSERT_EQ(SavePng(64, 32, pixels.data(), picture.c_str()), 0);
    ConversionOptions options;
    options.makePmx = 1;
    RecordingHost host;
    ASSERT_TRUE(IsConverted(ConvertOneFile(picture.c_str(), options, host)));

    const std::string out = std::string(VELLUMAR_BINARY_DIR) + "/pmx_render.png";
    const CommandResult run = RunCommand(
        "NODE_PATH=" +
        ShellQuote(std::string(VELLUMAR_SOURCE_DIR) + "/build/pmx-oracles/node_modules") +
        " node " +
        ShellQuote(std::string(VELLUMAR_SOURCE_DIR) + "/tests/oracles/pmx/render_pmx.cjs") + " " +
        ShellQuote(dir.File("red.pmx")) + " 1.6 " + ShellQuote(out) + " 2>&1");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const auto values = KeyValues(run.output);
    EXPECT_EQ(values.count("error"), 0u) << run.output;
    EXPECT_EQ(Number(values, "vertices"), 4);
    EXPECT_EQ(Number(values, "morphs"), 1);
    EXPECT_EQ(Number(values, "bones"), 1);
    // The box of what is not background: the plane's left, top and bottom edges within a pixel,
    // and on the right the red half's edge (a pixel of filtered fringe beside it).
    EXPECT_NEAR(Number(values, "left"), 240 - 144, 1) << run.output;
    EXPECT_NEAR(Number(values, "top"), 180 - 72, 1) << run.output;
    EXPECT_NEAR(Number(values, "bottom"), 180 + 72 - 1, 1) << run.output;
    EXPECT_NEAR(Number(values, "right"), 240, 2) << run.output;
    EXPECT_GT(Number(values, "leftHalfRed"), 140 * 140) << run.output;
    EXPECT_EQ(Number(values, "rightHalfRed"), 0) << run.output;
}

// The same model with its picture padded to power-of-two sides (--pow2=pad) and without, rendered
// by three.js from the same camera: the texture coordinates cover exactly the picture's part of
// the padded texture, so the two renderings are the same picture in the same place, to the pixel.
TEST(PmxOracles, APaddedModelRendersAsTheUnpaddedOne) {
    TempDir dir;
    // 48 x 20, neither side a power of two, a pattern that shows any shift or stretch.
    Bytes pixels = PatternRgba(48, 20, false);
    std::vector<Bytes> renderings;
    for (const int powerOfTwo : {0, 1}) {
        SCOPED_TRACE(powerOfTwo);
        const std::string folder = dir.File(powerOfTwo == 0 ? "plain" : "padded");
        std::filesystem::create_directories(folder);
        const std::string picture = folder + "/sign.tga";
        Bytes copy = pixels;
        ASSERT_EQ(SaveTga(48, 20, copy.data(), picture.c_str()), 0);
        ConversionOptions options;
        options.makePmx = 1;
        options.convertImage = 1;
        options.outputFormat = kFormatPng;
        options.powerOfTwo = powerOfTwo;
        RecordingHost host;
        ASSERT_TRUE(IsConverted(ConvertOneFile(picture.c_str(), options, host)));
        const std::string out = folder + "/render.png";
        const CommandResult run = RunCommand(
            "NODE_PATH=" +
            ShellQuote(std::string(VELLUMAR_SOURCE_DIR) + "/build/pmx-oracles/node_modules") +
            " node " +
            ShellQuote(std::string(VELLUMAR_SOURCE_DIR) + "/tests/oracles/pmx/render_pmx.cjs") +
            " " + ShellQuote(folder + "/sign.pmx") + " 1.6 " + ShellQuote(out) + " 2>&1");
        ASSERT_EQ(run.exitCode, 0) << run.output;
        const PictureResult read = LoadPng(out.c_str());
        ASSERT_EQ(read.code, 0);
        renderings.emplace_back(read.pixels.get(),
                                read.pixels.get() + size_t(read.width) * read.height * 4);
    }
    // The same pixels in the same places: a value may differ by the last bit where the two
    // textures' coordinates round differently inside the filter (2 of 691,200 values here).
    ASSERT_EQ(renderings[0].size(), renderings[1].size());
    size_t differing = 0;
    int largest = 0;
    for (size_t i = 0; i < renderings[0].size(); ++i) {
        const int difference = std::abs(int{renderings[0][i]} - int{renderings[1][i]});
        differing += difference != 0;
        largest = std::max(largest, difference);
    }
    EXPECT_LE(largest, 1);
    EXPECT_LT(differing, renderings[0].size() / 10000);
}
