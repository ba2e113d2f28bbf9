// An animation converted with its model and motion, played as the host plays it: the model read
// back by mmd-parser, the motion by mmd-parser and by babylon-mmd's VMD parser, and both played in
// headless Chromium by the two web runtimes of the host's files, three.js's MMD animation (the
// loader's clip of the motion on the model) and babylon-mmd's MMD runtime, at the middle of every
// frame's span in each play and after the plays: the frame shown is the one the delays select,
// by its colour.
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <gtest/gtest.h>

#include <assimp/Importer.hpp>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/convert_file.h"
#include "tests/support/recording_host.h"
#include "tests/support/test_support.h"
#include "tests/writers/key_values.h"

namespace {

std::string NodeCommand(const std::string& script, const std::string& arguments) {
    return "NODE_PATH=" +
           ShellQuote(std::string(VELLUMAR_SOURCE_DIR) + "/build/pmx-oracles/node_modules") +
           " node " +
           ShellQuote(std::string(VELLUMAR_SOURCE_DIR) + "/tests/oracles/pmx/" + script) + " " +
           arguments + " 2>&1";
}

// The colours of the frames, and the name of the one a rendered colour (lit, so not pure) is.
struct FrameColour {
    const char* magick;
    const char* name;
};
constexpr FrameColour kFrameColours[] = {
    {"red", "red"}, {"lime", "lime"}, {"blue", "blue"}, {"yellow", "yellow"}};

// A channel is on at 100 and above, off at 80 and below (the runtimes light the picture
// differently: three.js lifts every channel, babylon-mmd dims them).
std::string ColourName(int r, int g, int b) {
    const auto on = [](int c) { return c >= 100; };
    const auto off = [](int c) { return c <= 80; };
    if (on(r) && off(g) && off(b)) return "red";
    if (off(r) && on(g) && off(b)) return "lime";
    if (off(r) && off(g) && on(b)) return "blue";
    if (on(r) && on(g) && off(b)) return "yellow";
    return std::to_string(r) + "," + std::to_string(g) + "," + std::to_string(b);
}

// The colour names of the "centre" list the page reports: [[r,g,b],...].
std::vector<std::string> CentreColours(const std::string& json) {
    std::vector<std::string> names;
    int channel[3] = {0, 0, 0};
    int at = -1;
    std::string number;
    for (const char c : json) {
        if (c == '[') {
            at = 0;
            number.clear();
        } else if (c >= '0' && c <= '9') {
            number += c;
        } else if ((c == ',' || c == ']') && !number.empty() && at >= 0 && at < 3) {
            channel[at++] = std::stoi(number);
            number.clear();
            if (c == ']' && at == 3)
                names.push_back(ColourName(channel[0], channel[1], channel[2]));
        }
    }
    return names;
}

}  // namespace

TEST(AnimationOracles, BothRuntimesPlayTheModelsFramesAsTheMotionSelectsThem) {
    TempDir dir;
    const std::string gif = dir.File("sign.gif");
    // 100, 300, 200 and 400 ms, played twice: one play is 1 s.
    const int delays[] = {10, 30, 20, 40};
    std::string command = "/usr/bin/convert -loop 2 -size 12x8";
    for (int i = 0; i < 4; ++i) {
        command += " -delay " + std::to_string(delays[i]) + " xc:" + kFrameColours[i].magick;
    }
    ASSERT_EQ(RunCommand(command + " " + ShellQuote(gif) + " 2>&1").exitCode, 0);
    ConversionOptions options;
    options.animate = 1;
    options.makePmx = 1;
    options.makeAccessory = 0;
    RecordingHost host;
    ASSERT_TRUE(IsConverted(ConvertOneFile(gif.c_str(), options, host)));

    const CommandResult model =
        RunCommand(NodeCommand("read_pmx.cjs", ShellQuote(dir.File("sign.pmx"))));
    ASSERT_EQ(model.exitCode, 0) << model.output;
    const auto parsed = KeyValues(model.output);
    EXPECT_EQ(parsed.at("vertices"), "16");
    EXPECT_EQ(parsed.at("morphs"), "[\"透明\",\"コマ1\",\"コマ2\",\"コマ3\",\"コマ4\"]");
    EXPECT_EQ(parsed.at("frames"), "[\"Root:1\",\"表情:5\"]");
    const CommandResult motion =
        RunCommand(NodeCommand("read_vmd.cjs", ShellQuote(dir.File("sign.vmd"))));
    ASSERT_EQ(motion.exitCode, 0) << motion.output;
    EXPECT_EQ(KeyValues(motion.output).at("name"), "sign");
    EXPECT_EQ(KeyValues(motion.output).at("motions"), "0");
    // The second reader gives the same keys, line for line.
    const CommandResult second =
        RunCommand(NodeCommand("read_vmd_babylon.mjs", ShellQuote(dir.File("sign.vmd"))));
    ASSERT_EQ(second.exitCode, 0) << second.output;
    EXPECT_EQ(KeyValues(second.output).count("error"), 0u) << second.output;
    const std::string keys = motion.output.substr(motion.output.find("motions="));
    EXPECT_EQ(second.output, keys);

    // The middle of every span in both plays, then after the plays and long after them.
    std::string times;
    std::vector<std::string> expected;
    for (int play = 0; play < 2; ++play) {
        int startMs = play * 1000;
        for (int i = 0; i < 4; ++i) {
            const double middle = (startMs + delays[i] * 10 / 2) / 1000.0;
            times += (times.empty() ? "" : ",") + std::to_string(middle);
            expected.push_back(kFrameColours[i].name);
            startMs += delays[i] * 10;
        }
    }
    times += ",2.2,30";
    expected.push_back("yellow");
    expected.push_back("yellow");
    // three.js counts the fade morph among its morphs; babylon-mmd's mesh holds the vertex morphs
    // as its morph targets.
    for (const auto& [runtime, morphs] : {std::pair{"", "5"}, std::pair{"--babylon ", "4"}}) {
        SCOPED_TRACE(runtime);
        const CommandResult run = RunCommand(
            NodeCommand("render_pmx.cjs", std::string(runtime) + ShellQuote(dir.File("sign.pmx")) +
                                              " 0.3 " + ShellQuote(dir.File("played.png")) + " " +
                                              ShellQuote(dir.File("sign.vmd")) + " " + times));
        ASSERT_EQ(run.exitCode, 0) << run.output;
        const auto values = KeyValues(run.output);
        EXPECT_EQ(values.count("error"), 0u) << run.output;
        EXPECT_EQ(values.at("morphs"), morphs);
        EXPECT_EQ(CentreColours(values.at("centre")), expected) << run.output;
    }
}

// The accessory of an animation, read by the Open Asset Import Library's DirectX importer: one
// frame's plane (12 x 8 pixels at 0.0015 units a pixel, around the centre) textured by the first
// frame's cell of the sheet, half a texel in from its edges: the sheet of four 12 x 8 frames is
// a 2 x 2 grid of 24 x 16 pixels, so u runs from 0.5 / 24 to 0.5 - 0.5 / 24 and v from 0.5 / 16
// to 0.5 - 0.5 / 16 (the importer gives 1 - v).
TEST(AnimationOracles, TheAccessoryIsOneFramesPlaneShowingTheFirstFrame) {
    TempDir dir;
    const std::string gif = dir.File("sign.gif");
    ASSERT_EQ(RunCommand("/usr/bin/convert -delay 10 -size 12x8 xc:red xc:lime xc:blue xc:yellow " +
                         ShellQuote(gif) + " 2>&1")
                  .exitCode,
              0);
    ConversionOptions options;
    options.animate = 1;
    RecordingHost host;
    ASSERT_TRUE(IsConverted(ConvertOneFile(gif.c_str(), options, host)));
    Assimp::Importer importer;
    const aiScene* scene = importer.ReadFile(dir.File("sign.x"), aiProcess_ValidateDataStructure);
    ASSERT_NE(scene, nullptr) << importer.GetErrorString();
    ASSERT_EQ(scene->mNumMeshes, 1u);
    const aiMesh& mesh = *scene->mMeshes[0];
    ASSERT_EQ(mesh.mNumVertices, 4u);
    ASSERT_TRUE(mesh.HasTextureCoords(0));
    const double x[4] = {-0.009, 0.009, 0.009, -0.009};
    const double y[4] = {0.006, 0.006, -0.006, -0.006};
    const double u[4] = {0.5 / 24, 0.5 - 0.5 / 24, 0.5 - 0.5 / 24, 0.5 / 24};
    const double v[4] = {0.5 / 16, 0.5 / 16, 0.5 - 0.5 / 16, 0.5 - 0.5 / 16};
    for (unsigned i = 0; i < 4; ++i) {
        SCOPED_TRACE("vertex " + std::to_string(i));
        EXPECT_NEAR(mesh.mVertices[i].x, x[i], 1e-6);
        EXPECT_NEAR(mesh.mVertices[i].y, y[i], 1e-6);
        EXPECT_NEAR(mesh.mTextureCoords[0][i].x, u[i], 1e-6);
        EXPECT_NEAR(mesh.mTextureCoords[0][i].y, 1 - v[i], 1e-6);
    }
}
