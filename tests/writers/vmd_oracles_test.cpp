// The motion that plays an animation, read back by mmd-parser (three.js's VMD parser, under
// Node.js; scripts/install-pmx-oracles installs it): its header, names and every key; played as
// the host plays morph keys (straight lines between a morph's keys, the last value held), each
// timeline frame shows exactly the frame whose rounded start it has reached, with no blend.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/animation_motion.h"
#include "engine/animation_timing.h"
#include "engine/vmd_writer.h"
#include "tests/support/test_support.h"

namespace {

struct ParsedKey {
    std::string name;
    int frame;
    double weight;
};

struct ParsedMotion {
    std::map<std::string, std::string> fields;
    std::vector<ParsedKey> keys;
};

ParsedMotion ReadWithMmdParser(const std::string& path) {
    const CommandResult run = RunCommand(
        "NODE_PATH=" +
        ShellQuote(std::string(VELLUMAR_SOURCE_DIR) + "/build/pmx-oracles/node_modules") +
        " node " +
        ShellQuote(std::string(VELLUMAR_SOURCE_DIR) + "/tests/oracles/pmx/read_vmd.cjs") + " " +
        ShellQuote(path) + " 2>&1");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    ParsedMotion motion;
    std::istringstream lines(run.output);
    for (std::string line; std::getline(lines, line);) {
        const size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        const std::string key = line.substr(0, equals);
        const std::string value = line.substr(equals + 1);
        if (key != "morph") {
            motion.fields[key] = value;
            continue;
        }
        std::istringstream parts(value);
        ParsedKey parsed;
        parts >> parsed.name >> parsed.frame >> parsed.weight;
        motion.keys.push_back(parsed);
    }
    return motion;
}

// A morph's weight at timeline frame `t` as the host plays its keys.
double WeightAt(const std::vector<ParsedKey>& keys, const std::string& name, int t) {
    const ParsedKey* before = nullptr;
    const ParsedKey* after = nullptr;
    for (const ParsedKey& key : keys) {
        if (key.name != name) continue;
        if (key.frame <= t && (before == nullptr || key.frame > before->frame)) before = &key;
        if (key.frame > t && (after == nullptr || key.frame < after->frame)) after = &key;
    }
    if (before == nullptr) return after == nullptr ? 0 : after->weight;
    if (after == nullptr) return before->weight;
    const double along = double(t - before->frame) / double(after->frame - before->frame);
    return before->weight + (after->weight - before->weight) * along;
}

// The frame shown at timeline frame `t`, worked out from the delays alone: every frame of every
// play starts at its running time in milliseconds, rounded to the nearest timeline frame; the
// latest start reached wins.
int ExpectedFrameAt(const std::vector<int>& delays, int plays, int endlessSeconds, int t) {
    int64_t playMs = 0;
    for (const int delay : delays) playMs += delay;
    const int64_t lengthMs = plays > 0 ? playMs * plays : int64_t{endlessSeconds} * 1000;
    int shown = 0;
    int64_t ms = 0;
    for (int64_t play = 0; ms < lengthMs; ++play) {
        for (size_t i = 0; i < delays.size() && ms < lengthMs; ++i) {
            const int start = int(std::floor(double(ms) * 30.0 / 1000.0 + 0.5));
            if (start <= t) shown = int(i);
            ms += delays[i];
        }
    }
    return shown;
}

struct MotionCase {
    const char* name;
    std::vector<int> delays;  // milliseconds, as they play
    int plays;
    int endlessSeconds;
};

TEST(VmdMotion, MmdParserReadsEveryKeyAndTheKeysStepFromFrameToFrame) {
    const MotionCase cases[] = {
        {"one frame", {100}, 0, 60},
        {"three frames, twice", {100, 250, 400}, 2, 60},
        {"spans that round unevenly, without end for 10 s", {70, 70, 70}, 0, 10},
        {"a span shorter than a timeline frame", {100, 20, 100, 100}, 1, 60},
        {"two frames without end for 60 s", {500, 500}, 0, 60},
        {"30 frames, three times", std::vector<int>(30, 45), 3, 60},
    };
    TempDir dir;
    int index = 0;
    for (const MotionCase& c : cases) {
        SCOPED_TRACE(c.name);
        const FrameTable table = MakeFrameTable(c.delays, c.plays);
        const std::vector<MorphKey> keys = AnimationMorphKeys(table, c.endlessSeconds);
        // The model's name, 看板, as the motion writes it.
        const std::string bytes = AnimationMotionBytes("看板", table, c.endlessSeconds);
        ASSERT_FALSE(bytes.empty());
        const std::string path = dir.File("m" + std::to_string(index++) + ".vmd");
        WriteFileBytes(path, Bytes(bytes.begin(), bytes.end()));
        const ParsedMotion motion = ReadWithMmdParser(path);
        EXPECT_EQ(motion.fields.at("magic"), "Vocaloid Motion Data 0002");
        EXPECT_EQ(motion.fields.at("name"), "看板");
        EXPECT_EQ(motion.fields.at("motions"), "0");
        EXPECT_EQ(motion.fields.at("cameras"), "0");
        ASSERT_EQ(motion.keys.size(), keys.size());
        for (size_t k = 0; k < keys.size(); ++k) {
            EXPECT_EQ(motion.keys[k].frame, int(keys[k].frame));
            EXPECT_EQ(motion.keys[k].weight, keys[k].weight);
        }

        std::vector<std::string> names;
        for (size_t i = 0; i < c.delays.size(); ++i) {
            names.push_back(FrameMorphNameOf(int(i)).utf8);
            EXPECT_EQ(names.back(), "コマ" + std::to_string(i + 1));
        }
        int64_t playMs = 0;
        for (const int delay : c.delays) playMs += delay;
        const int lastFrame =
            TimelineFrameOfMs(c.plays > 0 ? playMs * c.plays : int64_t{c.endlessSeconds} * 1000);
        for (int t = 0; t <= lastFrame + 5; ++t) {
            const int expected = ExpectedFrameAt(c.delays, c.plays, c.endlessSeconds, t);
            for (size_t i = 0; i < names.size(); ++i) {
                ASSERT_EQ(WeightAt(motion.keys, names[i], t), i == size_t(expected) ? 1.0 : 0.0)
                    << "morph " << names[i] << " at timeline frame " << t;
            }
        }
    }
}

TEST(VmdMotion, NamesAreCutWholeCharactersAndTooLongMorphNamesRefused) {
    // "a" and ten characters of two bytes: 21 bytes, cut to 19 rather than through a character.
    std::string name = "a";
    for (int i = 0; i < 10; ++i) name += "\x8A\xC5";
    EXPECT_EQ(ShiftJisPrefix(name, 20), name.substr(0, 19));
    EXPECT_EQ(ShiftJisPrefix("abc", 20), "abc");
    EXPECT_EQ(ShiftJisPrefix("\x8A", 20), "");         // a lead byte without its second byte
    EXPECT_EQ(ShiftJisPrefix("\xB1\xB2", 1), "\xB1");  // half-width kana are one byte
    const std::string bytes = VmdMotionBytes(name, {});
    ASSERT_EQ(bytes.size(), 30u + 20u + 4u + 4u + 16u);
    EXPECT_EQ(bytes.substr(30, 20), name.substr(0, 19) + std::string(1, '\0'));
    EXPECT_EQ(VmdMotionBytes("m", {{std::string(16, 'x'), 0, 1.0f}}), "");
}

}  // namespace
