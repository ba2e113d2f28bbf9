// The command-line front end: its options, and whole runs of the program.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "engine/option_table.h"
#include "engine/picture_formats.h"
#include "image/jpeg_file.h"
#include "image/png_file.h"
#include "image/texture_cost.h"
#include "image/tga_file.h"
#include "strings/load_text.h"
#include "strings/option_words.h"
#include "strings/outcome_text.h"
#include "strings/string_ids.h"
#include "tests/support/test_support.h"

namespace {

// Puts the program's name in front, because ParseCommandLine takes a main-style argument list
// whose first entry is the program itself. The vector is taken by value, so the insertion leaves
// the caller's list alone. The pointers are passed on as they are, so the strings behind them must
// live until the call returns.
bool Parse(std::vector<const char*> arguments, CliRequest* request, std::string* error) {
    arguments.insert(arguments.begin(), "vellumar");
    return ParseCommandLine(static_cast<int>(arguments.size()), arguments.data(), request, error);
}

// The language of the program's texts in RunVellumar, and the locale that asks for it.
constexpr UiLanguage kRunLanguage = UiLanguage::kJapanese;
constexpr char kRunLocale[] = "LC_ALL=ja_JP.UTF-8";

CommandResult RunVellumar(const std::string& arguments, const std::string& folder = ".") {
    return RunCommand("cd " + ShellQuote(folder) + " && " + kRunLocale + " " +
                      ShellQuote(VELLUMAR_CLI_PATH) + " " + arguments);
}

// A failed ASSERT_EQ returns from this helper only, not from the test that called it. The test is
// marked as failed but carries on without the picture.
void WriteTga(const std::string& path, int width, int height) {
    Bytes pixels = PatternRgba(width, height, true);
    ASSERT_EQ(SaveTga(width, height, pixels.data(), path.c_str()), 0);
}

}  // namespace

TEST(ParseCommandLine, WithoutOptionsGivesThePanelsInitialState) {
    CliRequest request;
    std::string error;
    ASSERT_TRUE(Parse({"a.png", "b.tga"}, &request, &error));
    const ConversionOptions& o = request.options;
    EXPECT_EQ(o.convertImage, 0);
    // The format has a value even while convertImage is 0, so code reading the options must look
    // at convertImage first to know whether a copy was asked for.
    EXPECT_EQ(o.outputFormat, 4);
    EXPECT_EQ(o.colorKeyCorner, 0);
    EXPECT_EQ(o.alphaCutThreshold, 255);
    EXPECT_EQ(o.edgeFill, 0);
    EXPECT_EQ(o.makeAccessory, 1);
    EXPECT_EQ(o.fitOutline, 0);
    EXPECT_EQ(o.makePmx, 0);
    // 5 is the code of "center" in the origin table tested below.
    EXPECT_EQ(o.textureOrigin, 5);
    EXPECT_EQ(o.mmdVersion, 7);
    EXPECT_EQ(o.lightingOff, 0);
    EXPECT_EQ(o.selfShadowLevel, 1);
    EXPECT_EQ(o.castShadowAlpha, 1.0f);
    EXPECT_EQ(o.effectKind, 0);
    EXPECT_EQ(o.effectLightingOff, 0);
    EXPECT_EQ(o.effectAntiAliasOff, 0);
    EXPECT_EQ(request.pictures, (std::vector<std::string>{"a.png", "b.tga"}));
}

TEST(ParseCommandLine, EveryOptionReachesItsField) {
    CliRequest request;
    std::string error;
    // The bare "--" ends the options. Without it "--odd-name.png" would be read as an unknown
    // option and the whole line refused.
    ASSERT_TRUE(
        Parse({"--convert=jpg", "--color-key", "--clear-semi", "--edge-fill", "--no-accessory",
               "--fit-outline", "--pmx", "--origin=bottom-left", "--mmd=5", "--lighting-off",
               "--self-shadow=slight", "--no-cast-shadow", "--effect=billboard",
               "--fx-lighting-off", "--fx-antialias-off", "--", "--odd-name.png"},
              &request, &error))
        << error;
    const ConversionOptions& o = request.options;
    // One option sets two fields: --convert=jpg turns the copy on here and moves outputFormat from
    // its initial 4 to 3 on the next line.
    EXPECT_EQ(o.convertImage, 1);
    EXPECT_EQ(o.outputFormat, 3);
    EXPECT_EQ(o.colorKeyCorner, 1);
    // --clear-semi has no on/off field of its own; it shows up as a threshold of 254 in place of
    // the initial 255.
    EXPECT_EQ(o.alphaCutThreshold, 254);
    EXPECT_EQ(o.edgeFill, 1);
    EXPECT_EQ(o.makeAccessory, 0);
    EXPECT_EQ(o.fitOutline, 1);
    EXPECT_EQ(o.makePmx, 1);
    EXPECT_EQ(o.textureOrigin, 9);
    EXPECT_EQ(o.mmdVersion, 5);
    EXPECT_EQ(o.lightingOff, 1);
    EXPECT_EQ(o.selfShadowLevel, 2);
    // --no-cast-shadow stores 0.98 rather than zero. The comparison is exact, so the parser has to
    // store the same float literal, not a value computed near it.
    EXPECT_EQ(o.castShadowAlpha, 0.98f);
    EXPECT_EQ(o.effectKind, 2);
    EXPECT_EQ(o.effectLightingOff, 1);
    EXPECT_EQ(o.effectAntiAliasOff, 1);
    EXPECT_EQ(request.pictures, std::vector<std::string>{"--odd-name.png"});
}

// The codes run from right to left within a row and from the top row down: code = 3 * row + (3 -
// column), with rows and columns counted from 0 at the top left. For "bottom-left" that is 3 * 2 +
// 3 = 9, for "right" 3 * 1 + 1 = 4. The digit itself is accepted as well as the name.
TEST(ParseCommandLine, OriginsByNameFollowTheKeypadCodes) {
    const std::pair<const char*, int> origins[] = {
        {"top-right", 1}, {"top", 2},          {"top-left", 3}, {"right", 4},       {"center", 5},
        {"left", 6},      {"bottom-right", 7}, {"bottom", 8},   {"bottom-left", 9}, {"1", 1},
        {"9", 9}};
    for (const auto& [name, code] : origins) {
        CliRequest request;
        std::string error;
        // Held in a variable because Parse gets only a pointer to the characters.
        const std::string option = std::string("--origin=") + name;
        ASSERT_TRUE(Parse({option.c_str(), "p.png"}, &request, &error)) << name;
        EXPECT_EQ(request.options.textureOrigin, code) << name;
    }
}

TEST(ParseCommandLine, BadUsageIsAnErrorNeverAGuess) {
    const std::vector<std::vector<const char*>> bad = {{"--convert=gif", "a.png"},
                                                       {"--convert=", "a.png"},
                                                       {"--convert", "a.png"},
                                                       {"--origin=0", "a.png"},
                                                       {"--origin=10", "a.png"},
                                                       {"--mmd=6", "a.png"},
                                                       {"--self-shadow=dark", "a.png"},
                                                       {"--effect=3", "a.png"},
                                                       {"--colour-key", "a.png"},
                                                       {"--color-key=1", "a.png"},
                                                       {},
                                                       {"--color-key"},
                                                       {"--jobs=0", "a.png"},
                                                       {"--jobs=-2", "a.png"},
                                                       {"--jobs=", "a.png"},
                                                       {"--jobs", "a.png"},
                                                       {"--jobs=two", "a.png"},
                                                       {"--jobs=02", "a.png"},
                                                       {"--jobs=257", "a.png"},
                                                       {"--jobs=3x", "a.png"},
                                                       {"--animate-seconds=0", "a.png"},
                                                       {"--animate-seconds=3601", "a.png"},
                                                       {"--animate-seconds=", "a.png"},
                                                       {"--animate-seconds", "a.png"},
                                                       {"--animate=1", "a.png"}};
    for (const auto& arguments : bad) {
        CliRequest request;
        std::string error;
        EXPECT_FALSE(Parse(arguments, &request, &error));
        EXPECT_FALSE(error.empty());
    }
}

// --convert takes exactly the extensions of the format table's writable rows, each giving its
// format's code, and lists them in the table's order.
TEST(ParseCommandLine, ConvertTakesEveryWritableFormatOfTheFormatTable) {
    std::string listed;
    for (const PictureFormat& format : PictureFormats()) {
        const std::string option = std::string("--convert=") + format.extension;
        CliRequest request;
        std::string error;
        EXPECT_EQ(Parse({option.c_str(), "a.png"}, &request, &error), format.writer != nullptr)
            << option;
        if (format.writer == nullptr) continue;
        EXPECT_EQ(request.options.convertImage, 1);
        EXPECT_EQ(request.options.outputFormat, format.code) << option;
        listed += (listed.empty() ? "--convert=" : "|") + std::string(format.extension);
    }
    for (const UiLanguage language : {UiLanguage::kEnglish, UiLanguage::kJapanese}) {
        // The help follows on the same line, or on the next when the list is longer than its
        // column.
        const std::string usage = UsageText(language);
        EXPECT_TRUE(usage.find("\n  " + listed + " ") != std::string::npos ||
                    usage.find("\n  " + listed + "\n") != std::string::npos)
            << listed;
    }
}

// The refusal names the option and every value it takes, in the words of the usage text.
TEST(ParseCommandLine, ABadValueOrAnUnknownOptionSaysWhatItExpects) {
    const struct {
        const char* argument;
        const char* error;
    } cases[] = {
        {"--convert=gif", "bad value for --convert: 'gif' (expected tga, bmp, png, jpg or dds)"},
        {"--convert=TGA", "bad value for --convert: 'TGA' (expected tga, bmp, png, jpg or dds)"},
        {"--origin=0",
         "bad value for --origin: '0' (expected 1 to 9, top-right, top, top-left, right, center, "
         "left, bottom-right, bottom or bottom-left)"},
        {"--origin=7=8",
         "bad value for --origin: '7=8' (expected 1 to 9, top-right, top, top-left, right, "
         "center, left, bottom-right, bottom or bottom-left)"},
        {"--mmd=6", "bad value for --mmd: '6' (expected 7 or 5)"},
        {"--self-shadow=dark",
         "bad value for --self-shadow: 'dark' (expected strong, normal or "
         "slight)"},
        {"--effect=3", "bad value for --effect: '3' (expected normal or billboard)"},
        {"--jobs=0", "bad value for --jobs: '0' (expected a number from 1 to 256)"},
        {"--animate-seconds=60s",
         "bad value for --animate-seconds: '60s' (expected a number from 1 to 3600)"},
        {"--origin=", "unknown option '--origin='"},
        {"--origin", "unknown option '--origin'"},
        {"--color-key=1", "unknown option '--color-key=1'"},
        {"--no-accessory=0", "unknown option '--no-accessory=0'"},
        {"--pmx-model", "unknown option '--pmx-model'"},
    };
    for (const auto& entry : cases) {
        CliRequest request;
        std::string error;
        EXPECT_FALSE(Parse({entry.argument, "a.png"}, &request, &error)) << entry.argument;
        EXPECT_EQ(error, entry.error);
    }
}

TEST(ParseCommandLine, JobsDefaultToTheCoresAndTakeAWholeNumber) {
    CliRequest request;
    std::string error;
    ASSERT_TRUE(Parse({"a.png"}, &request, &error));
    // Zero stands for "not given". JobsToRun turns it into a real count, which depends on the
    // machine, so the test can only ask for at least one. A given number comes back unchanged.
    EXPECT_EQ(request.jobs, 0);
    EXPECT_GE(JobsToRun(request), 1);
    const std::pair<const char*, int> given[] = {
        {"--jobs=1", 1}, {"--jobs=7", 7}, {"--jobs=256", 256}};
    for (const auto& [option, jobs] : given) {
        CliRequest withJobs;
        ASSERT_TRUE(Parse({option, "a.png"}, &withJobs, &error)) << option;
        EXPECT_EQ(JobsToRun(withJobs), jobs) << option;
    }
}

// --animate is off unless given; an endless animation plays for 60 seconds unless
// --animate-seconds says otherwise.
TEST(ParseCommandLine, AnimateIsOffUnlessGivenAndItsLengthIsAWholeNumberOfSeconds) {
    CliRequest request;
    std::string error;
    ASSERT_TRUE(Parse({"a.gif"}, &request, &error));
    EXPECT_EQ(request.options.animate, 0);
    EXPECT_EQ(request.options.animateSeconds, 60);
    CliRequest animated;
    ASSERT_TRUE(Parse({"--animate", "--animate-seconds=3600", "a.gif"}, &animated, &error));
    EXPECT_EQ(animated.options.animate, 1);
    EXPECT_EQ(animated.options.animateSeconds, 3600);
    CliRequest shortest;
    ASSERT_TRUE(Parse({"--animate-seconds=1", "a.gif"}, &shortest, &error));
    EXPECT_EQ(shortest.options.animate, 0);
    EXPECT_EQ(shortest.options.animateSeconds, 1);
}

TEST(VellumarProgram, ConvertsEveryPictureOfAFolderThroughTheShellsWildcard) {
    TempDir dir;
    WriteTga(dir.File("a.tga"), 3, 2);
    WriteTga(dir.File("b.tga"), 2, 3);
    WriteTga(dir.File("c.tga"), 1, 1);
    const CommandResult run = RunVellumar("--convert=tga --effect=normal *.tga", dir.path());
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output,
              "converted: a.tga (テクスチャ 4 × 2、44 bytes)\n"
              "converted: b.tga (テクスチャ 2 × 4、44 bytes)\n"
              "converted: c.tga (テクスチャ 1 × 1、4 bytes)\n"
              "処理が完了しました。成功：3 / 3\n");
    for (const char* name : {"a.tga.org", "a.x", "a.fx", "b.x", "c.tga.org"}) {
        EXPECT_TRUE(FileExists(dir.File(name))) << name;
    }
}

// A folder given on the command line stands for the pictures directly inside it, in name order,
// among the other paths; backups, other files and sub-folders are left alone. A second run
// backs up the first copies under the next free names.
TEST(VellumarProgram, TakesAFolderAsThePicturesDirectlyInsideIt) {
    TempDir dir;
    std::filesystem::create_directories(dir.File("art/sub"));
    WriteTga(dir.File("art/b.tga"), 2, 2);
    WriteTga(dir.File("art/A.tga"), 2, 2);
    WriteTga(dir.File("art/sub/c.tga"), 2, 2);
    WriteTga(dir.File("loose.tga"), 1, 1);
    WriteFileBytes(dir.File("art/b.tga.org"), {'o', 'l', 'd'});
    WriteFileBytes(dir.File("art/notes.tga.txt"), {'h', 'i'});
    const CommandResult run = RunVellumar("--convert=tga art loose.tga", dir.path());
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output,
              "converted: art/A.tga (テクスチャ 2 × 2、20 bytes)\n"
              "converted: art/b.tga (テクスチャ 2 × 2、20 bytes)\n"
              "converted: loose.tga (テクスチャ 1 × 1、4 bytes)\n"
              "処理が完了しました。成功：3 / 3\n");
    EXPECT_EQ(ReadFileBytes(dir.File("art/b.tga.org")), (Bytes{'o', 'l', 'd'}));
    EXPECT_TRUE(FileExists(dir.File("art/b.tga.org2")));
    EXPECT_TRUE(FileExists(dir.File("art/a.tga")));  // names are case-sensitive here
    EXPECT_FALSE(FileExists(dir.File("art/sub/c.x")));
    EXPECT_FALSE(FileExists(dir.File("art/notes.x")));
    EXPECT_FALSE(FileExists(dir.File("art/b.tga.x")));
}

// A folder without pictures is named on the final line, as the window's status bar names it, and
// the run does not count as all converted: alone or beside a picture, the exit status is 1.
TEST(VellumarProgram, NamesAFolderWithoutPicturesAndExitsWithOne) {
    TempDir dir;
    std::filesystem::create_directories(dir.File("empty"));
    std::filesystem::create_directories(dir.File("notes"));
    WriteFileBytes(dir.File("notes/readme.txt"), {'h', 'i'});
    WriteTga(dir.File("good.tga"), 2, 2);
    struct Case {
        const char* arguments;
        const char* output;
    };
    const Case cases[] = {
        {"empty", "処理が完了しました。成功：0 / 0（画像のないフォルダ：empty）\n"},
        {"good.tga empty/ notes",
         "converted: good.tga (テクスチャ 2 × 2、20 bytes)\n"
         "処理が完了しました。成功：1 / 1（画像のないフォルダ：empty、notes）\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const CommandResult run = RunVellumar(c.arguments, dir.path());
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.output, c.output);
    }
}

TEST(VellumarProgram, ReportsSkippedAndFailedPicturesAndExitsWithOne) {
    TempDir dir;
    WriteTga(dir.File("good.tga"), 2, 2);
    WriteFileBytes(dir.File("notes.txt"), {'h', 'i'});
    WriteFileBytes(dir.File("bad.tga"), Bytes(18, 0));
    const CommandResult run = RunVellumar("good.tga notes.txt bad.tga missing.tga", dir.path());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(
        run.output,
        "converted: good.tga (テクスチャ 2 × 2、20 bytes)\n"
        "skipped: notes.txt (ファイル名が画像（BMP、GIF、JPG、PNG、TGA、WebP）の名前ではありま"
        "せん)\n"
        "File [bad.tga] is not supported.\n"
        "failed: bad.tga (対応していない種類の画像です（JPEGを埋め込んだBMPなど）)\n"
        "failed: missing.tga (画像のファイルがないか、開けません)\n"
        "処理が完了しました。成功：1 / 4（スキップ 1）（失敗 2）\n");
}

// A picture larger than its reader takes is refused as "too large", with its size and the limit
// on the reader's line and in the reason: a JPEG header declaring 4.1 gigapixels, a BMP 2^30
// pixels wide.
TEST(VellumarProgram, SaysAPictureIsTooLargeWithItsSizeAndTheLimit) {
    TempDir dir;
    const std::string fixtures = std::string(VELLUMAR_SOURCE_DIR) + "/tests/fixtures/fuzz/";
    // Copied into the temporary folder first, because outputs are written beside the picture and
    // would otherwise land among the fixtures. The declared 65496 x 62211 makes 4,074,571,656
    // pixels, beyond a signed 32-bit integer as well as the limit of 268,435,456, so the size
    // check must not multiply in 32-bit int.
    WriteFileBytes(dir.File("huge.jpg"),
                   ReadFileBytes(fixtures + "jpeg-556-bytes-declaring-65496x62211.jpg"));
    // This one is refused by the limit on a side, not the limit on the total. Its width of
    // 1,073,741,824 times three bytes is 3,221,225,472, which no longer fits a signed 32-bit
    // integer, so the refusal has to come before any row size is worked out that way.
    WriteFileBytes(dir.File("wide.bmp"),
                   ReadFileBytes(fixtures + "bmp-width-times-three-overflows.bmp"));
    const CommandResult run = RunVellumar("huge.jpg wide.bmp", dir.path());
    EXPECT_EQ(run.exitCode, 1);
    // The damaged JPEG's header draws a warning from the library first.
    EXPECT_EQ(run.output,
              "Corrupt JPEG data: 4 extraneous bytes before marker 0xda\n"
              "File [huge.jpg] is too large: 65496 x 62211 pixels; the limit is 268435456 pixels "
              "in all.\n"
              "failed: huge.jpg (画像が大きすぎます（65496 × 62211 ドット。上限は全体で "
              "268435456 ドット）)\n"
              "File [wide.bmp] is too large: 1073741824 x 1 pixels; the limit is 10241 pixels a "
              "side.\n"
              "failed: wide.bmp (画像が大きすぎます（1073741824 × 1 ドット。上限は一辺 10241 "
              "ドット）)\n"
              "処理が完了しました。成功：0 / 2（失敗 2）\n");
    EXPECT_FALSE(FileExists(dir.File("huge.x")));
}

// A name holding a double quote cannot be the accessory's texture string: skipped with its own
// reason, nothing written; with --no-accessory it converts.
TEST(VellumarProgram, RefusesANameHoldingADoubleQuoteWhenAnAccessoryIsAsked) {
    TempDir dir;
    WriteTga(dir.File("say \"hi\".tga"), 2, 2);
    // The single quotes are for the shell: they keep the space and the double quotes inside one
    // argument.
    const CommandResult run = RunVellumar("'say \"hi\".tga'", dir.path());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.output,
              "skipped: say \"hi\".tga (名前に二重引用符（ダブルクォート）があり、アクセサリの"
              "テクスチャ名に書けません。何も書き込んでいません)\n"
              "処理が完了しました。成功：0 / 1（スキップ 1）\n");
    EXPECT_FALSE(FileExists(dir.File("say \"hi\".x")));
    // Shows that the refusal belongs to the accessory and not to the name: the same picture passes
    // once no .x file is wanted, and its effect file is written under the quoted name.
    EXPECT_EQ(RunVellumar("--no-accessory --effect=normal 'say \"hi\".tga'", dir.path()).exitCode,
              0);
    EXPECT_TRUE(FileExists(dir.File("say \"hi\".fx")));
}

TEST(VellumarProgram, ConvertsPicturesTheNarrowReadersRefused) {
    TempDir dir;
    const std::string corpus = CorpusDir();
    ASSERT_FALSE(corpus.empty());
    const struct {
        const char* source;
        const char* name;
    } pictures[] = {
        {"jpeg-pillow/hopper_gray.jpg", "grey.jpg"},  {"bmpsuite/g/pal8.bmp", "palette.bmp"},
        {"jpeg-pillow/hopper.jpg", "downloaded.png"},  // a JPEG named .png
        {"jpeg-pillow/hopper.jpg", "photo.JPEG"},     {"tga-truevision/ucm8.tga", "mapped.tga"},
    };
    std::string names;
    // Each picture is stored under a name of the test's choosing, which need not fit its contents.
    // The names hold nothing the shell would interpret, so they are joined with spaces and left
    // unquoted.
    for (const auto& picture : pictures) {
        WriteFileBytes(dir.File(picture.name), ReadFileBytes(corpus + "/" + picture.source));
        names += std::string(" ") + picture.name;
    }
    WriteFileBytes(dir.File("saved.webp"),
                   ReadFileBytes(std::string(VELLUMAR_SOURCE_DIR) +
                                 "/tests/fixtures/formats/noise-lossy-alpha.webp"));
    const CommandResult run = RunVellumar("--convert=png" + names + " saved.webp", dir.path());
    EXPECT_EQ(run.exitCode, 0) << run.output;
    // Only downloaded.png has the name its PNG copy needs, so only there is a backup expected. The
    // other copies get a new extension and leave their sources in place.
    for (const char* copy : {"grey.png", "palette.png", "downloaded.png.org", "photo.png",
                             "mapped.png", "saved.png"}) {
        EXPECT_TRUE(FileExists(dir.File(copy))) << copy;
    }
    // The copies read back with an independent decoder.
    const CommandResult identify =
        RunCommand("cd " + ShellQuote(dir.path().string()) +
                   " && /usr/bin/python3 -c 'import sys; from PIL import Image; "
                   "print(*[Image.open(n).format for n in sys.argv[1:]])' "
                   "grey.png palette.png downloaded.png photo.png mapped.png saved.png");
    EXPECT_EQ(identify.output, "PNG PNG PNG PNG PNG PNG\n");
}

TEST(VellumarProgram, BadUsageExitsWithTwoAndSaysWhy) {
    const CommandResult badValue = RunVellumar("--convert=gif a.png");
    EXPECT_EQ(badValue.exitCode, 2);
    EXPECT_NE(badValue.output.find("bad value for --convert: 'gif'"), std::string::npos)
        << badValue.output;
    const CommandResult nothing = RunVellumar("");
    EXPECT_EQ(nothing.exitCode, 2);
    EXPECT_NE(nothing.output.find("no picture named"), std::string::npos);
    const CommandResult help = RunVellumar("--help");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.output, UsageText(kRunLanguage));
}

// --help speaks the locale's language, as the rest of the program does, and in either language
// lists every flag of the option table with its help.
TEST(VellumarProgram, HelpSpeaksTheLocalesLanguage) {
    const struct {
        const char* locale;
        UiLanguage language;
        const char* firstLine;
    } cases[] = {
        {"LC_ALL=ja_JP.UTF-8", UiLanguage::kJapanese, "使い方: vellumar [オプション] 画像...\n"},
        {"LANG=ja_JP.UTF-8", UiLanguage::kJapanese, "使い方: vellumar [オプション] 画像...\n"},
        {"LC_ALL=en_US.UTF-8", UiLanguage::kEnglish, "Usage: vellumar [OPTIONS] PICTURE...\n"},
        {"LANG=C", UiLanguage::kEnglish, "Usage: vellumar [OPTIONS] PICTURE...\n"},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.locale);
        const CommandResult help =
            RunCommand(std::string("env -u LC_ALL -u LC_MESSAGES -u LANG ") + entry.locale + " " +
                       ShellQuote(VELLUMAR_CLI_PATH) + " --help");
        EXPECT_EQ(help.exitCode, 0);
        EXPECT_EQ(help.output.rfind(entry.firstLine, 0), 0u) << help.output;
        EXPECT_EQ(help.output, UsageText(entry.language));
        for (const OptionSwitch& option : OptionSwitches()) {
            if (option.flag == nullptr) continue;
            const size_t line = help.output.find(std::string("\n  ") + option.flag);
            ASSERT_NE(line, std::string::npos) << option.flag;
            // The flag's help follows on its line: no flag is listed without words.
            const size_t lineEnd = help.output.find('\n', line + 1);
            const std::string listed = help.output.substr(line + 1, lineEnd - line - 1);
            EXPECT_GT(listed.find_last_not_of(' '), std::string(option.flag).size() + 2) << listed;
        }
    }
}

// README.md's block of options is the list `vellumar --help` prints, line for line.
TEST(VellumarProgram, TheReadmeListsTheOptionsAsHelpPrintsThem) {
    const CommandResult help = RunCommand("env -u LC_ALL -u LC_MESSAGES LANG=C " +
                                          ShellQuote(VELLUMAR_CLI_PATH) + " --help");
    ASSERT_EQ(help.exitCode, 0);
    const size_t listStart = help.output.find("\n\n  --");
    ASSERT_NE(listStart, std::string::npos) << help.output;
    const size_t listEnd = help.output.find("\n\n", listStart + 2);
    ASSERT_NE(listEnd, std::string::npos);
    const std::string helpList = help.output.substr(listStart + 2, listEnd + 1 - (listStart + 2));
    EXPECT_EQ(helpList, UsageOptionLines(UiLanguage::kEnglish));

    const Bytes bytes = ReadFileBytes(std::string(VELLUMAR_SOURCE_DIR) + "/README.md");
    const std::string readme(bytes.begin(), bytes.end());
    const size_t section = readme.find("\n## The command-line front end\n");
    ASSERT_NE(section, std::string::npos);
    const size_t blockStart = readme.find("```\n", section);
    ASSERT_NE(blockStart, std::string::npos);
    const size_t blockEnd = readme.find("```\n", blockStart + 4);
    ASSERT_NE(blockEnd, std::string::npos);
    EXPECT_EQ(readme.substr(blockStart + 4, blockEnd - (blockStart + 4)), helpList);
}

// The program's words follow the locale's messages language: Japanese only when the first set of
// LC_ALL, LC_MESSAGES and LANG is a Japanese locale.
TEST(VellumarProgram, SpeaksJapaneseOnlyInAJapaneseLocale) {
    TempDir dir;
    const struct {
        const char* environment;
        UiLanguage language;
    } cases[] = {
        {"LANG=ja_JP.UTF-8", UiLanguage::kJapanese},
        {"LC_ALL=ja_JP.UTF-8 LANG=en_US.UTF-8", UiLanguage::kJapanese},
        {"LC_MESSAGES=ja_JP.UTF-8 LANG=C", UiLanguage::kJapanese},
        {"LC_ALL= LANG=ja_JP.UTF-8", UiLanguage::kJapanese},
        {"", UiLanguage::kEnglish},
        {"LANG=C.UTF-8", UiLanguage::kEnglish},
        {"LANG=en_US.UTF-8", UiLanguage::kEnglish},
        {"LC_ALL=C LANG=ja_JP.UTF-8", UiLanguage::kEnglish},
        {"LC_MESSAGES=en_GB.UTF-8 LANG=ja_JP.UTF-8", UiLanguage::kEnglish},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.environment);
        const CommandResult run = RunCommand(
            "cd " + ShellQuote(dir.path().string()) + " && env -u LC_ALL -u LC_MESSAGES -u LANG " +
            entry.environment + " " + ShellQuote(VELLUMAR_CLI_PATH) + " missing.png");
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.output, "failed: missing.png (" +
                                  ReasonText(OutcomeReason::kPictureMissing, entry.language) +
                                  ")\n" + LoadTextUtf8(IDS_DONE_PREFIX, entry.language) + "0 / 1" +
                                  LoadTextUtf8(IDS_FAILED_PREFIX, entry.language) + "1" +
                                  LoadTextUtf8(IDS_FAILED_SUFFIX, entry.language) + "\n");
    }
}

// Relative paths, dotted folders and leading-dot names: every output lands beside its picture,
// under the name's own base, and nothing is written anywhere else.
TEST(VellumarProgram, WritesOnlyBesideThePictureWhateverDotsThePathHolds) {
    // One run of the program, with the picture's path as typed and the place it really leads to.
    // The base keeps its final dot, so an extension can be added directly. In ".hidden.png" only
    // the last dot starts the extension, which leaves ".hidden." as the base.
    struct Case {
        const char* runIn;    // folder of the run, inside the temporary folder
        const char* picture;  // as given on the command line
        const char* written;  // the picture's folder, inside the temporary folder
        const char* base;     // expected base name of the outputs
    };
    const Case cases[] = {
        {"run", "./sign.png", "run", "sign."},
        {"run/deeper", "../../sign.png", "", "sign."},
        {"run", "./../sign.png", "", "sign."},
        {"run", "./sub/sign.png", "run/sub", "sign."},
        {"run", "Set..2/z.png", "run/Set..2", "z."},
        {"run", "Art.old/.hidden.png", "run/Art.old", ".hidden."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture);
        TempDir dir;
        std::filesystem::create_directories(dir.path() / c.runIn);
        // A decoy for the old token rule, which folded "Set..2" into "Set.2".
        std::filesystem::create_directories(dir.path() / "run" / "Set.2");
        const std::filesystem::path folder = dir.path() / c.written;
        std::filesystem::create_directories(folder);
        // Resolves the dots in the text of the path, so the picture is created where the typed
        // path leads: "run/deeper" with "../../sign.png" becomes "sign.png" in the temporary
        // folder. The program is still given the typed form.
        const std::string picture = (dir.path() / c.runIn / c.picture).lexically_normal();
        Bytes pixels = PatternRgba(2, 2, false);
        ASSERT_EQ(SavePng(2, 2, pixels.data(), picture.c_str()), 0);

        const CommandResult run =
            RunVellumar(std::string("--convert=tga --effect=normal ") + ShellQuote(c.picture),
                        (dir.path() / c.runIn).string());
        EXPECT_EQ(run.exitCode, 0) << run.output;
        const std::string base = (folder / c.base).string();
        for (const char* extension : {"tga", "x", "fx"}) {
            EXPECT_TRUE(FileExists(base + extension)) << base + extension;
        }
        // The picture and its three outputs are all the files there are.
        size_t files = 0;
        // The search covers sub-folders too, so a file written into the decoy or the folder of the
        // run would raise the count. A PNG copied to TGA replaces nothing, so no backup is added
        // to the four.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path())) {
            if (entry.is_regular_file()) ++files;
        }
        EXPECT_EQ(files, 4u);
    }
}

namespace {

// A batch with every kind of outcome and every kind of line: pictures of three formats, a name
// that is no picture, readers' messages (one left open by its module), the libraries' own lines
// on standard error, a missing file, a target that cannot be written, and two pictures whose
// conversions meet (same.png's copy replaces same.tga, which is therefore skipped). Returns the
// command's arguments.
std::string WriteMixedBatch(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    std::string arguments = "--convert=tga --effect=normal";
    const auto file = [&](const std::string& name) { return (folder / name).string(); };
    for (int i = 0; i < 6; ++i) {
        const std::string index = std::to_string(i);
        Bytes pixels = PatternRgba(40 + i, 30, true);
        EXPECT_EQ(SavePng(40 + i, 30, pixels.data(), file("p" + index + ".png").c_str()), 0);
        pixels = PatternRgba(40 + i, 30, true);
        EXPECT_EQ(SaveJpeg(40 + i, 30, pixels.data(), file("j" + index + ".jpg").c_str()), 0);
        WriteTga(file("t" + index + ".tga"), 20, 10 + i);
        arguments += " p" + index + ".png j" + index + ".jpg t" + index + ".tga";
    }
    WriteFileBytes(file("notes.txt"), {'h', 'i'});
    WriteFileBytes(file("bad.tga"), Bytes(18, 0));
    Bytes png = ReadFileBytes(file("p0.png"));
    png.resize(png.size() / 2);
    WriteFileBytes(file("cut.png"), png);
    Bytes jpeg = ReadFileBytes(file("j0.jpg"));
    jpeg.resize(jpeg.size() / 2);
    // Not "cut.jpg": that would write cut.x as cut.png does, and be skipped for it.
    WriteFileBytes(file("cutj.jpg"), jpeg);
    WriteTga(file("held.tga.png"), 2, 2);
    std::filesystem::create_directory(folder / "held.tga");  // the copy's target cannot be opened
    Bytes same = PatternRgba(5, 5, false);
    EXPECT_EQ(SavePng(5, 5, same.data(), file("same.png").c_str()), 0);
    WriteTga(file("same.tga"), 3, 3);
    return arguments +
           " notes.txt bad.tga cut.png p0.png cutj.jpg missing.tga held.tga.png same.png same.tga";
}

// Every file of a folder and its bytes, by name.
std::vector<std::pair<std::string, Bytes>> FolderContents(const std::filesystem::path& folder) {
    std::vector<std::pair<std::string, Bytes>> contents;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            contents.emplace_back(entry.path().filename().string(),
                                  ReadFileBytes(entry.path().string()));
        }
    }
    // A directory iterator gives no fixed order, so without sorting two equal folders could
    // compare as different.
    std::sort(contents.begin(), contents.end());
    return contents;
}

}  // namespace

// Pictures converted several at a time print the same lines in the same order, end with the same
// count and leave the same files as one at a time.
TEST(VellumarProgram, ABatchOnSeveralThreadsPrintsAndWritesWhatOneAtATimeDoes) {
    TempDir dir;
    const std::string arguments = WriteMixedBatch(dir.path() / "one");
    const CommandResult sequential = RunVellumar("--jobs=1 " + arguments, dir.File("one"));
    EXPECT_EQ(sequential.exitCode, 1);
    // The lines a reader and a library print, the lock message, the chained pair.
    for (const char* expected :
         {"File [bad.tga] is not supported.\nfailed: bad.tga",
          "libpng error: ", "Libpng error is occured.\nfailed: cut.png",
          "Libjpeg error is occured. Data is not "
          "completed.\nfailed: cutj.jpg",
          "\nfailed: held.tga.png (変換後の画像のファイルに書き込めません", "converted: same.png (",
          ")\nskipped: same.tga (同時にドロップした別の画像",
          // p0.png is named twice: one file, converted once.
          "処理が完了しました。成功：19 / 27（スキップ 3）（失敗 5）\n"}) {
        EXPECT_NE(sequential.output.find(expected), std::string::npos) << expected;
    }
    const auto expectedFiles = FolderContents(dir.path() / "one");
    for (const int jobs : {2, 3, 8}) {
        SCOPED_TRACE(jobs);
        const std::string folder = "many" + std::to_string(jobs);
        WriteMixedBatch(dir.path() / folder);
        const CommandResult parallel =
            RunVellumar("--jobs=" + std::to_string(jobs) + " " + arguments, dir.File(folder));
        EXPECT_EQ(parallel.exitCode, 1);
        EXPECT_EQ(parallel.output, sequential.output);
        EXPECT_TRUE(FolderContents(dir.path() / folder) == expectedFiles);
    }
}

namespace {

// Every file of a folder and its bytes, by name, as one comparable record.
std::map<std::string, Bytes> FolderFileBytes(const std::filesystem::path& folder) {
    std::map<std::string, Bytes> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            files[entry.path().filename().string()] = ReadFileBytes(entry.path().string());
        }
    }
    return files;
}

}  // namespace

// The command line's side of the output table: for each output, a target that cannot be written
// (immutable), a full disk and, for the copy, a writer that refuses the picture. The line names
// the output and the cause, the last line counts the failure, and no file changes.
TEST(VellumarProgram, NamesTheOutputAndTheCauseOfEveryFailedOutput) {
    const UiLanguage language = kRunLanguage;
    const struct {
        const char* arguments;
        const char* target;
        OutcomeReason notWritable;
        OutcomeReason diskFull;
    } outputs[] = {
        {"--convert=tga --no-accessory", "pic.tga", OutcomeReason::kCopyNotWritable,
         OutcomeReason::kCopyDiskFull},
        {"", "pic.x", OutcomeReason::kAccessoryNotWritable, OutcomeReason::kAccessoryDiskFull},
        {"--no-accessory --effect=billboard", "pic.fx", OutcomeReason::kEffectNotWritable,
         OutcomeReason::kEffectDiskFull},
        {"--no-accessory --pmx", "pic.pmx", OutcomeReason::kPmxNotWritable,
         OutcomeReason::kPmxDiskFull},
    };
    const Bytes foreign = {'m', 'i', 'n', 'e'};
    const auto expectFailure = [&](const std::string& arguments, const std::string& folder,
                                   OutcomeReason reason) {
        const auto before = FolderFileBytes(folder);
        const CommandResult run = RunVellumar(arguments + " pic.png", folder);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.output.find("failed: pic.png (" + ReasonText(reason, language) + ")\n"),
                  std::string::npos)
            << run.output;
        EXPECT_NE(run.output.find("0 / 1" + LoadTextUtf8(IDS_FAILED_PREFIX, language) + "1"),
                  std::string::npos)
            << run.output;
        EXPECT_TRUE(FolderFileBytes(folder) == before);
    };
    for (const auto& output : outputs) {
        SCOPED_TRACE(output.target);
        {
            TempDir dir;
            Bytes pixels = PatternRgba(4, 4, true);
            ASSERT_EQ(SavePng(4, 4, pixels.data(), dir.File("pic.png").c_str()), 0);
            WriteFileBytes(dir.File(output.target), foreign);
            const std::string target = ShellQuote(dir.File(output.target));
            if (RunCommand("chattr +i " + target).exitCode != 0) {
                GTEST_SKIP() << "chattr +i is not possible here";
            }
            expectFailure(output.arguments, dir.path().string(), output.notWritable);
            RunCommand("chattr -i " + target);
        }
        {
            TempDir dir;
            const std::string disk = dir.File("disk");
            std::filesystem::create_directory(disk);
            if (RunCommand("mount -t tmpfs -o size=64k tmpfs " + ShellQuote(disk)).exitCode != 0) {
                GTEST_SKIP() << "cannot mount a tmpfs here (needs root)";
            }
            Bytes pixels = PatternRgba(4, 4, true);
            ASSERT_EQ(SavePng(4, 4, pixels.data(), (disk + "/pic.png").c_str()), 0);
            WriteFileBytes(disk + "/" + output.target, foreign);
            RunCommand("cat /dev/zero > " + ShellQuote(disk + "/filler"));
            expectFailure(output.arguments, disk, output.diskFull);
            RunCommand("umount " + ShellQuote(disk));
        }
    }
    TempDir dir;
    Bytes pixels = PatternRgba(65501, 1, false);
    ASSERT_EQ(SavePng(65501, 1, pixels.data(), dir.File("pic.png").c_str()), 0);
    WriteFileBytes(dir.File("pic.jpg"), foreign);
    expectFailure("--convert=jpg", dir.path().string(), OutcomeReason::kCopyEncoderRefused);
}

// A folder holding sign.png dropped twice with a keyed TGA copy: the second drop lists the
// copy, sign.tga, too, and skips it rather than keying it again, so the copy has the pixels of
// one drop and only the copy it replaced is backed up.
TEST(VellumarProgram, AFolderDroppedTwiceGivesWhatOneDropGives) {
    TempDir dir;
    std::filesystem::create_directory(dir.File("art"));
    Bytes pixels = PatternRgba(6, 5, false);
    ASSERT_EQ(SavePng(6, 5, pixels.data(), dir.File("art/sign.png").c_str()), 0);
    const std::string arguments = "--convert=tga --color-key art";
    const CommandResult first = RunVellumar(arguments, dir.path());
    EXPECT_EQ(first.exitCode, 0) << first.output;
    const Bytes once = ReadFileBytes(dir.File("art/sign.tga"));
    const CommandResult second = RunVellumar(arguments, dir.path());
    EXPECT_EQ(second.exitCode, 1);
    const UiLanguage language = kRunLanguage;
    EXPECT_EQ(second.output,
              "converted: art/sign.png (" +
                  TextureNoteText(HostTextureCost(6, 5, TextureStorage::kBgra32), language) +
                  ")\nskipped: art/sign.tga (" +
                  ReasonText(OutcomeReason::kWrittenByDrop, language) + ")\n" +
                  LoadTextUtf8(IDS_DONE_PREFIX, language) + "1 / 2" +
                  LoadTextUtf8(IDS_SKIPPED_PREFIX, language) + "1" +
                  LoadTextUtf8(IDS_SKIPPED_SUFFIX, language) + "\n");
    EXPECT_EQ(ReadFileBytes(dir.File("art/sign.tga")), once);
    EXPECT_EQ(ReadFileBytes(dir.File("art/sign.tga.org")), once);
    EXPECT_FALSE(FileExists(dir.File("art/sign.tga.org2")));
}

// A photograph stored sideways (an EXIF orientation that turns it, written by Pillow) shown by
// the accessory or the model without a copy: its line says the host shows it as stored and that
// a copy would store it upright. A copy, an upright photograph, or only an effect say nothing.
TEST(VellumarProgram, ASidewaysPhotographWithoutACopySaysHowItWillShow) {
    TempDir dir;
    const CommandResult made = RunCommand("cd " + ShellQuote(dir.path().string()) +
                                          " && /usr/bin/python3 -c 'from PIL import Image\n"
                                          "photo = Image.new(\"RGB\", (8, 4), (200, 10, 10))\n"
                                          "exif = Image.Exif()\n"
                                          "exif[0x0112] = 6\n"
                                          "photo.save(\"turned.jpg\", exif=exif)\n"
                                          "exif[0x0112] = 1\n"
                                          "photo.save(\"upright.jpg\", exif=exif)\n"
                                          "photo.save(\"plain.jpg\")'");
    ASSERT_EQ(made.exitCode, 0) << made.output;
    const std::string note = LoadTextUtf8(IDS_NOTE_SHOWN_AS_STORED, kRunLanguage);
    // The texture shown: the picture as stored (8 x 4), or the copy upright (4 x 8); none for an
    // effect alone.
    const std::string stored =
        TextureNoteText(HostTextureCost(8, 4, TextureStorage::kBgra32), kRunLanguage);
    const std::string upright =
        TextureNoteText(HostTextureCost(4, 8, TextureStorage::kBgra32), kRunLanguage);
    const std::string separator = LoadTextUtf8(IDS_NOTE_SEPARATOR, kRunLanguage);
    const struct {
        const char* arguments;
        const char* picture;
        std::string noteText;  // empty: no note
    } cases[] = {
        {"", "turned.jpg", stored + separator + note},
        {"--no-accessory --pmx", "turned.jpg", stored + separator + note},
        {"--convert=png", "turned.jpg", upright},
        {"--convert=jpg", "turned.jpg", upright},
        {"--no-accessory --effect=normal", "turned.jpg", ""},
        {"", "upright.jpg", stored},
        {"", "plain.jpg", stored},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(std::string(entry.arguments) + " " + entry.picture);
        const CommandResult run =
            RunVellumar(std::string(entry.arguments) + " " + entry.picture, dir.path());
        EXPECT_EQ(run.exitCode, 0) << run.output;
        const std::string line = "converted: " + std::string(entry.picture) +
                                 (entry.noteText.empty() ? "" : " (" + entry.noteText + ")") + "\n";
        EXPECT_EQ(run.output.rfind(line, 0), 0u) << run.output;
    }
    // The English words name the window's option as its label does.
    EXPECT_NE(LoadTextUtf8(IDS_NOTE_SHOWN_AS_STORED, UiLanguage::kEnglish)
                  .find(LabelWithoutMnemonic(LoadTextUtf8(200, UiLanguage::kEnglish))),
              std::string::npos);
}
