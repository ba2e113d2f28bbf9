// The per-file conversion and the drop batch, end to end in temporary folders.
#include "engine/convert_file.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/drop_batch.h"
#include "engine/file_outcome.h"
#include "engine/name_rules.h"
#include "image/tga_file.h"
#include "tests/support/recording_host.h"
#include "tests/support/test_support.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

// "p<index><extension>", built by appending: GCC 12 takes a literal put before a temporary
// string for an overlapping copy (-Wrestrict).
std::string NumberedName(size_t index, const char* extension) {
    std::string name = "p";
    name += std::to_string(index);
    name += extension;
    return name;
}

// Writes an RGBA picture as a TGA file through the module's own writer.
void WriteTga(const std::string& path, int width, int height, Bytes pixels) {
    ASSERT_EQ(SaveTga(width, height, pixels.data(), path.c_str()), 0);
}

Bytes LoadTgaPixels(const std::string& path) {
    const PictureResult read = LoadTga(path.c_str());
    if (read.code != 0) return {};
    return Bytes(read.pixels.get(),
                 read.pixels.get() + static_cast<size_t>(read.width) * read.height * 4);
}

ConversionOptions CopyAsTga() {
    ConversionOptions options;
    options.convertImage = 1;
    options.outputFormat = kFormatTga;
    return options;
}

// Windows names are case-insensitive: a dropped Sign.TGA and its derived sign.tga are one file.
#ifdef _WIN32
constexpr bool kNamesAreCaseSensitive = false;
#else
constexpr bool kNamesAreCaseSensitive = true;
#endif

}  // namespace

TEST(ConvertOneFile, CopyOverTheDroppedTgaKeepsTheOriginalAsBackup) {
    TempDir dir;
    const std::string picture = dir.File("sign.tga");
    WriteTga(picture, 4, 3, PatternRgba(4, 3, true));
    const Bytes originalFile = ReadFileBytes(picture);

    ConversionOptions options = CopyAsTga();
    options.colorKeyCorner = 1;
    const Converted first = ConvertRecorded(picture, options);
    ASSERT_EQ(first.result, 0);
    EXPECT_TRUE(first.inUse.empty());
    EXPECT_EQ(ReadFileBytes(picture + ".org"), originalFile);
    const Bytes firstCopy = ReadFileBytes(picture);
    EXPECT_NE(firstCopy, originalFile);  // the corner colour became transparent white
    EXPECT_TRUE(FileExists(dir.File("sign.x")));
    EXPECT_FALSE(FileExists(dir.File("sign.fx")));

    // Later drops back up the copy they replace under the next free name; the picture as it was
    // before the first drop stays in NAME.org.
    ASSERT_EQ(ConvertRecorded(picture, options).result, 0);
    EXPECT_EQ(ReadFileBytes(picture + ".org"), originalFile);
    EXPECT_EQ(ReadFileBytes(picture + ".org2"), firstCopy);
    const Bytes secondCopy = ReadFileBytes(picture);
    ASSERT_EQ(ConvertRecorded(picture, options).result, 0);
    EXPECT_EQ(ReadFileBytes(picture + ".org"), originalFile);
    EXPECT_EQ(ReadFileBytes(picture + ".org2"), firstCopy);
    EXPECT_EQ(ReadFileBytes(picture + ".org3"), secondCopy);
    EXPECT_FALSE(FileExists(picture + ".org4"));
}

// A backup takes the number above every name of the series that is taken (by a file or a
// folder), so the newest backup always has the highest number, whatever gaps lie below it;
// nothing that exists is replaced.
TEST(ConvertOneFile, ABackupTakesTheNumberAboveEveryTakenName) {
    const struct {
        const char* taken[3];
        bool folder;  // the taken names are folders rather than files
        const char* expected;
    } cases[] = {
        {{"pic.tga.org"}, false, "pic.tga.org2"},
        {{"pic.tga.org", "pic.tga.org3"}, false, "pic.tga.org4"},
        {{"pic.tga.org", "pic.tga.org2", "pic.tga.org3"}, false, "pic.tga.org4"},
        {{"pic.tga.org2"}, false, "pic.tga.org3"},
        {{"pic.tga.org9", "pic.tga.org10"}, false, "pic.tga.org11"},
        {{"pic.tga.org02", "pic.tga.orgx"}, false, "pic.tga.org"},
        {{"pic.tga.org"}, true, "pic.tga.org2"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const std::string picture = dir.File("pic.tga");
        WriteTga(picture, 2, 2, PatternRgba(2, 2, true));
        const Bytes before = ReadFileBytes(picture);
        for (const char* name : c.taken) {
            if (name == nullptr) continue;
            if (c.folder) {
                std::filesystem::create_directory(dir.File(name));
            } else {
                WriteFileBytes(dir.File(name), {'o', 'l', 'd'});
            }
        }
        ConversionOptions options = CopyAsTga();
        options.alphaCutThreshold = 254;
        ASSERT_EQ(ConvertRecorded(picture, options).result, 0) << c.expected;
        EXPECT_EQ(ReadFileBytes(dir.File(c.expected)), before) << c.expected;
        for (const char* name : c.taken) {
            if (name != nullptr && !c.folder) {
                EXPECT_EQ(ReadFileBytes(dir.File(name)), (Bytes{'o', 'l', 'd'})) << name;
            }
        }
    }
}

TEST(ConvertOneFile, DerivesEveryOutputNameFromTheLowerCasedBaseName) {
    TempDir dir;
    std::filesystem::create_directory(dir.File("Set1.2"));
    const std::string picture = dir.File("Set1.2/Logo.Final.TGA");
    WriteTga(picture, 2, 2, PatternRgba(2, 2, false));
    ConversionOptions options = CopyAsTga();
    options.effectKind = kEffectBillboard;
    ASSERT_EQ(ConvertRecorded(picture, options).result, 0);
    EXPECT_TRUE(FileExists(dir.File("Set1.2/logo.final.tga")));
    EXPECT_TRUE(FileExists(dir.File("Set1.2/logo.final.x")));
    // The copy replaces a file only where the dropped name and the derived one are the same file.
    EXPECT_EQ(FileExists(dir.File("Set1.2/logo.final.tga.org")), !kNamesAreCaseSensitive);
}

// The plan works out every name once: the base path (lower case), the base name as written (the
// model's name), the texture file and its accessory form, and each output's path from the base.
TEST(PlanConversion, WorksOutEveryNameOnceFromTheName) {
    struct Case {
        const char* path;
        bool copy;
        const char* basePath;
        const char* baseName;
        const char* textureFileName;
        std::vector<std::string> targets;
    };
    const Case cases[] = {
        {"/art/Sign.PNG",
         false,
         "/art/sign.",
         "Sign",
         "Sign.PNG",
         {"/art/sign.x", "/art/sign.pmx"}},
        {"/art/..my..Sign.v2.tga.bak",
         true,
         "/art/..my.sign.v2.",
         "..my..Sign.v2",
         "..my.sign.v2.tga",
         {"/art/..my.sign.v2.tga", "/art/..my.sign.v2.x", "/art/..my.sign.v2.pmx"}},
        {"/art/photo.png.jpg",
         true,
         "/art/photo.",
         "photo",
         "photo.tga",
         {"/art/photo.tga", "/art/photo.x", "/art/photo.pmx"}},
        {"/art/anim.GIF",
         false,
         "/art/anim.",
         "anim",
         "anim.png",
         {"/art/anim.png", "/art/anim.x", "/art/anim.pmx"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        ConversionOptions options = c.copy ? CopyAsTga() : ConversionOptions();
        options.makePmx = 1;
        const ConversionPlan plan = PlanConversion(c.path, options, nullptr);
        ASSERT_EQ(plan.refusal, FailureCause::kNone);
        EXPECT_EQ(plan.basePath, c.basePath);
        EXPECT_EQ(plan.baseName, c.baseName);
        EXPECT_EQ(plan.textureFileName, c.textureFileName);
        EXPECT_EQ(plan.accessoryTextureName, c.textureFileName);  // ASCII: the same bytes
        std::vector<std::string> targets;
        for (const OutputTarget& target : plan.targets) targets.push_back(target.path);
        EXPECT_EQ(targets, c.targets);
    }
    const ConversionPlan notPicture =
        PlanConversion("/art/notes.txt", ConversionOptions(), nullptr);
    EXPECT_EQ(notPicture.refusal, FailureCause::kNotPictureName);
    EXPECT_TRUE(notPicture.targets.empty());
}

TEST(ConvertOneFile, ANameWithTextAfterThePictureTokenIsReadAsThatFormat) {
    TempDir dir;
    const std::string picture = dir.File("logo.tga.txt");
    WriteTga(picture, 2, 1, PatternRgba(2, 1, true));
    ConversionOptions options = CopyAsTga();
    ASSERT_EQ(ConvertRecorded(picture, options).result, 0);
    EXPECT_EQ(LoadTgaPixels(dir.File("logo.tga")), PatternRgba(2, 1, true));
    EXPECT_TRUE(FileExists(dir.File("logo.x")));
}

TEST(ConvertOneFile, WithoutACopyThePictureIsNotTouchedAndOnlyTheAccessoryIsWritten) {
    TempDir dir;
    const std::string picture = dir.File("Sign.TGA");
    WriteTga(picture, 3, 3, PatternRgba(3, 3, true));
    const Bytes before = ReadFileBytes(picture);
    ConversionOptions options;   // the panel's initial state
    options.colorKeyCorner = 1;  // ignored without a copy
    options.alphaCutThreshold = 254;
    const Converted converted = ConvertRecorded(picture, options);
    ASSERT_EQ(converted.result, 0);
    EXPECT_EQ(ReadFileBytes(picture), before);
    EXPECT_FALSE(FileExists(picture + ".org"));
    if (kNamesAreCaseSensitive) {
        EXPECT_FALSE(FileExists(dir.File("sign.tga")));
    }
    EXPECT_TRUE(FileExists(dir.File("sign.x")));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              2);
}

TEST(ConvertOneFile, WithEveryOutputOffThePictureIsStillRead) {
    TempDir dir;
    ConversionOptions nothing;
    nothing.makeAccessory = 0;
    const std::string good = dir.File("good.tga");
    WriteTga(good, 1, 1, PatternRgba(1, 1, false));
    const std::string bad = dir.File("bad.tga");
    WriteFileBytes(bad, {1, 2, 3});

    EXPECT_EQ(ConvertRecorded(good, nothing).result, 0);
    const Converted refused = ConvertRecorded(bad, nothing);
    EXPECT_EQ(refused.result, -1);
    EXPECT_EQ(refused.report.stage, FailureStage::kRead);
    EXPECT_EQ(refused.report.cause, FailureCause::kBadData);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              2);
}

TEST(ConvertOneFile, FailsWithoutWritingForNoPictureTokenOrAnUnreadablePicture) {
    TempDir dir;
    const Converted noToken = ConvertRecorded(dir.File("README"), CopyAsTga());
    EXPECT_EQ(noToken.result, -1);
    EXPECT_EQ(noToken.report.cause, FailureCause::kNotPictureName);
    EXPECT_TRUE(noToken.calls.empty()) << "refused before it is read";
    const Converted missing = ConvertRecorded(dir.File("missing.tga"), CopyAsTga());
    EXPECT_EQ(missing.result, -1);
    EXPECT_EQ(missing.report.cause, FailureCause::kCannotOpen);
    EXPECT_EQ(missing.calls, std::vector<std::string>{"read"});
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

// A folder in the target's place cannot be written; it is not a file in use, so the host is not
// told of one.
TEST(ConvertOneFile, AFolderInTheTargetsPlaceCannotBeWrittenAndNothingIsWritten) {
    TempDir dir;
    const std::string picture = dir.File("pic.tga");
    WriteTga(picture, 2, 2, PatternRgba(2, 2, true));
    std::filesystem::create_directory(dir.File("pic.bmp"));
    ConversionOptions options = CopyAsTga();
    options.outputFormat = kFormatBmp;
    options.effectKind = kEffectNormal;
    const Converted converted = ConvertRecorded(picture, options);
    EXPECT_EQ(converted.result, -1);
    EXPECT_EQ(converted.report.stage, FailureStage::kOutput);
    EXPECT_EQ(converted.report.output, OutputKind::kCopy);
    EXPECT_EQ(converted.report.cause, OutputFailure::kNotWritable);
    EXPECT_TRUE(converted.inUse.empty());
    EXPECT_FALSE(FileExists(dir.File("pic.bmp.org")));
    EXPECT_FALSE(FileExists(dir.File("pic.x")));
    EXPECT_FALSE(FileExists(dir.File("pic.fx")));
}

// A picture whose name is as long as the file system allows (255 bytes; Wine keeps Windows
// names in a Linux file system) leaves no room for ".org": the backup cannot be made under any
// name of the series.
std::string NameWithoutRoomForABackup() {
    return std::string(250, 'p') + ".tga";
}

TEST(ConvertOneFile, AFailedBackupLeavesTheTargetUntouchedAndStops) {
    TempDir dir;
    const std::string picture = dir.File(NameWithoutRoomForABackup());
    WriteTga(picture, 2, 2, PatternRgba(2, 2, true));
    const Bytes before = ReadFileBytes(picture);
    ASSERT_EQ(before.empty(), false);
    const Converted converted = ConvertRecorded(picture, CopyAsTga());
    EXPECT_EQ(converted.result, -1);
    EXPECT_EQ(converted.report.stage, FailureStage::kOutput);
    EXPECT_EQ(converted.report.cause, OutputFailure::kBackup);
    EXPECT_EQ(ReadFileBytes(picture), before);
    EXPECT_FALSE(FileExists(picture.substr(0, picture.size() - 3) + "x"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              1);
}

// Every target is probed before the first is written: an accessory that cannot be written
// stops the picture before its copy replaces anything.
TEST(ConvertOneFile, AnAccessoryThatCannotBeWrittenStopsThePictureBeforeItsCopy) {
    TempDir dir;
    const std::string picture = dir.File("pic.tga");
    WriteTga(picture, 2, 2, PatternRgba(2, 2, true));
    const Bytes before = ReadFileBytes(picture);
    std::filesystem::create_directory(dir.File("pic.x"));
    ConversionOptions options = CopyAsTga();
    options.alphaCutThreshold = 254;
    const Converted converted = ConvertRecorded(picture, options);
    EXPECT_EQ(converted.result, -1);
    EXPECT_EQ(converted.report.stage, FailureStage::kOutput);
    EXPECT_EQ(converted.report.output, OutputKind::kAccessory);
    EXPECT_EQ(converted.report.cause, OutputFailure::kNotWritable);
    EXPECT_TRUE(converted.inUse.empty());
    EXPECT_EQ(ReadFileBytes(picture), before);
    EXPECT_FALSE(FileExists(dir.File("pic.tga.org")));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              2);
}

// Paths are UTF-8 on every platform: a picture named in any script converts, and its outputs
// carry the same name.
TEST(ConvertOneFile, UnicodeNamesConvertAndKeepTheirName) {
    TempDir dir;
    std::filesystem::create_directory(PathOfUtf8(dir.File("絵")));
    const std::string picture = dir.File("絵/Ünïcødé.TGA");
    WriteTga(picture, 2, 2, PatternRgba(2, 2, false));
    ConversionOptions options = CopyAsTga();
    options.effectKind = kEffectNormal;
    options.makeAccessory = 0;  // the texture name's code page is the next test's concern
    ASSERT_EQ(ConvertRecorded(picture, options).result, 0);
    // Only the ASCII capitals are lowered.
    EXPECT_EQ(LoadTgaPixels(dir.File("絵/Ünïcødé.tga")), PatternRgba(2, 2, false));
    EXPECT_TRUE(FileExists(dir.File("絵/Ünïcødé.fx")));
}

namespace {

// A picture whose name the accessory's texture string cannot carry, as `stem`.TGA: with an
// accessory asked for it is refused with `refusal` before anything is read or written (the folder
// holds the picture alone), a PMX model asked too or not; without one it converts, its copy
// replacing the picture's own file where names ignore case (`backup`, null where they do not),
// and its model, which names the texture in UTF-16, is written.
void ExpectRefusedUnlessNoAccessoryIsMade(const std::string& stem, FailureCause refusal,
                                          const char* backup) {
    struct Case {
        const char* what;
        int convertImage;
        int makeAccessory;
        int makePmx;
        bool converted;
    };
    const Case cases[] = {
        {"accessory only", 0, 1, 0, false},         {"copy and accessory", 1, 1, 0, false},
        {"accessory and model", 0, 1, 1, false},    {"copy without accessory", 1, 0, 0, true},
        {"model without accessory", 0, 0, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string picture = dir.File(stem + ".TGA");
        WriteTga(picture, 2, 2, PatternRgba(2, 2, true));
        const Bytes pictureBytes = ReadFileBytes(picture);
        ConversionOptions options = CopyAsTga();
        options.convertImage = c.convertImage;
        options.makeAccessory = c.makeAccessory;
        options.makePmx = c.makePmx;
        options.colorKeyCorner = 1;
        options.effectKind = kEffectBillboard;
        const Converted converted = ConvertRecorded(picture, options);
        EXPECT_TRUE(converted.inUse.empty());
        if (c.converted) {
            EXPECT_EQ(converted.result, 0);
            if (backup != nullptr && c.convertImage == 1) {
                EXPECT_TRUE(FileExists(dir.File(stem + backup)));
            }
            EXPECT_TRUE(FileExists(dir.File(stem + ".fx")));
            EXPECT_EQ(FileExists(dir.File(stem + ".pmx")), c.makePmx == 1);
            continue;
        }
        EXPECT_EQ(converted.result, -1);
        EXPECT_EQ(converted.report.cause, refusal);
        EXPECT_EQ(ReadFileBytes(picture), pictureBytes);
        size_t files = 0;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
            (void)entry;
            ++files;
        }
        EXPECT_EQ(files, 1u) << "only the picture itself";
    }
}

}  // namespace

#ifdef _WIN32
// The accessory names its texture in the system code page, the host application's. A name with
// Japanese, Korean and accented Latin letters has a form in none of the ANSI code pages.
TEST(ConvertOneFile, ATextureNameTheSystemCodePageCannotHoldIsRefusedUnlessNoAccessoryIsMade) {
    if (GetACP() == CP_UTF8) GTEST_SKIP() << "every name has a form in code page 65001";
    ExpectRefusedUnlessNoAccessoryIsMade("表그림café", FailureCause::kTextureName, ".tga.org");
}
#else
// Outside Windows a name may hold a double quote, which the accessory's quoted texture string
// cannot carry.
TEST(ConvertOneFile, ATextureNameHoldingADoubleQuoteIsRefusedUnlessNoAccessoryIsMade) {
    ExpectRefusedUnlessNoAccessoryIsMade("say \"hi\"", FailureCause::kTextureQuote, nullptr);
    // A quote in a folder's name is not in the texture name, which is the file's name alone.
    TempDir dir;
    std::filesystem::create_directory(PathOfUtf8(dir.File("\"art\"")));
    const std::string picture = dir.File("\"art\"/plain.tga");
    WriteTga(picture, 2, 2, PatternRgba(2, 2, true));
    EXPECT_EQ(ConvertRecorded(picture, CopyAsTga()).result, 0);
    EXPECT_TRUE(FileExists(dir.File("\"art\"/plain.x")));
}
#endif

TEST(TransparencyPasses, AlphaCutAt254ClearsEverySemiTransparentPixelAndKeepsColour) {
    TempDir dir;
    const std::string picture = dir.File("alpha.tga");
    const Bytes pixels = {10, 20, 30, 255, 40, 50, 60, 254, 70, 80, 90, 1, 1, 2, 3, 0};
    WriteTga(picture, 4, 1, pixels);
    ConversionOptions options = CopyAsTga();
    options.alphaCutThreshold = 254;
    ASSERT_EQ(ConvertRecorded(picture, options).result, 0);
    EXPECT_EQ(LoadTgaPixels(picture),
              (Bytes{10, 20, 30, 255, 40, 50, 60, 0, 70, 80, 90, 0, 1, 2, 3, 0}));
}

TEST(TransparencyPasses, ColorKeyTurnsEveryPixelOfTheCornerColourTransparentWhite) {
    TempDir dir;
    const std::string picture = dir.File("key.tga");
    // The corner has alpha 0 and is keyed all the same; alpha is not compared.
    const Bytes pixels = {200, 100, 50, 0, 200, 100, 50, 255, 200, 100, 51, 255,
                          9,   9,   9,  9, 200, 100, 50, 128, 1,   1,   1,  1};
    WriteTga(picture, 3, 2, pixels);
    ConversionOptions options = CopyAsTga();
    options.colorKeyCorner = 1;
    options.alphaCutThreshold = 254;
    ASSERT_EQ(ConvertRecorded(picture, options).result, 0);
    EXPECT_EQ(LoadTgaPixels(picture), (Bytes{255, 255, 255, 0, 255, 255, 255, 0, 200, 100, 51, 255,
                                             9,   9,   9,   0, 255, 255, 255, 0, 1,   1,   1,  0}));

    const std::string plain = dir.File("plain.tga");
    WriteTga(plain, 5, 4, Bytes(5 * 4 * 4, 77));
    ConversionOptions keyOnly = CopyAsTga();
    keyOnly.colorKeyCorner = 1;
    ASSERT_EQ(ConvertRecorded(plain, keyOnly).result, 0);
    Bytes white(5 * 4 * 4, 255);
    for (size_t i = 3; i < white.size(); i += 4) white[i] = 0;
    EXPECT_EQ(LoadTgaPixels(plain), white);
}

TEST(ConvertDroppedFiles, CountsSuccessesAndSkipsRejectedNames) {
    TempDir dir;
    const std::string one = dir.File("one.tga");
    const std::string two = dir.File("two.tga");
    WriteTga(one, 1, 1, PatternRgba(1, 1, false));
    WriteTga(two, 1, 1, PatternRgba(1, 1, false));
    const std::string stage = dir.File("stage.x");
    WriteFileBytes(stage, {'x'});
    const std::string broken = dir.File("broken.tga");
    WriteFileBytes(broken, {0});

    const ConversionOptions options;
    RecordingHost first;
    RecordingHost second;
    testing::internal::CaptureStdout();
    EXPECT_EQ(ConvertDroppedFiles({one.c_str(), stage.c_str(), two.c_str()}, options, first), 2);
    EXPECT_EQ(ConvertDroppedFiles({one.c_str(), stage.c_str(), broken.c_str()}, options, second),
              1);
    EXPECT_EQ(ConvertDroppedFiles({}, options, first), 0);
    testing::internal::GetCapturedStdout();
    std::vector<std::string> seen;
    for (const RecordingHost::Outcome& outcome : second.outcomes) {
        const bool refusedByName = ReasonOf(outcome.report) == OutcomeReason::kNotPictureName;
        seen.push_back(std::string(refusedByName ? "skip " : "") + outcome.path + " " +
                       std::to_string(ResultOf(outcome.report)));
    }
    EXPECT_EQ(seen,
              (std::vector<std::string>{one + " 0", "skip " + stage + " -1", broken + " -1"}));
    EXPECT_EQ(ReadFileBytes(stage), Bytes{'x'});
}

// Paths whose conversions could read or write one another's files share a key, so a batch on
// several threads runs them one after another; any other two paths may run at once.
TEST(ConversionChainKey, PathsThatCanTouchTheSameFilesShareAKey) {
    struct Case {
        const char* first;
        const char* second;
        bool shared;
    };
    const Case cases[] = {
        // a.png's copy as TGA replaces a.tga, which the second path reads.
        {"a.png", "a.tga", true},
        // The same accessory a.x, and one name in two spellings of the folder.
        {"dir/a.png", "dir/a.jpg.bak", true},
        {"dir/a.png", "./dir/../dir/A.PNG", true},
        // The backup of the copy's target is named after the same base.
        {"a.tga", "a.tga.org", true},
        {"a.png", "b.png", false},
        {"a.b.png", "a.png", false},
        {".a.png", "a.png", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " " + c.second);
        const std::string first = ConversionChainKey(c.first);
        ASSERT_FALSE(first.empty());
        EXPECT_EQ(first == ConversionChainKey(c.second), c.shared);
    }
    EXPECT_EQ(ConversionChainKey("notes.txt"), "");
}

// The batch on several threads tells every path's outcome once, on the host it asked for, and
// finishes the paths in input order with the sequential batch's count.
TEST(ConvertDroppedFilesInParallel, TellsEveryOutcomeAndFinishesInInputOrder) {
    TempDir dir;
    std::vector<std::string> names;
    for (int i = 0; i < 12; ++i) {
        names.push_back(dir.File(NumberedName(i, ".tga")));
        WriteTga(names.back(), 3, 2, PatternRgba(3, 2, false));
    }
    names.push_back(dir.File("stage.x"));
    names.push_back(dir.File("broken.tga"));
    WriteFileBytes(names.back(), {0});
    names.push_back(dir.File("p3.tga.org"));  // chained behind p3.tga
    std::vector<const char*> paths;
    for (const std::string& name : names) paths.push_back(name.c_str());

    struct Batch : ParallelBatchHost {
        explicit Batch(size_t files) : hosts(files) {}
        ConversionHost& HostForFile(size_t index) override { return hosts[index]; }
        void FileFinished(size_t index) override { finished.push_back(index); }
        std::vector<RecordingHost> hosts;
        std::vector<size_t> finished;
    };
    for (const int jobs : {1, 2, 5}) {
        SCOPED_TRACE(jobs);
        Batch batch(paths.size());
        testing::internal::CaptureStdout();
        EXPECT_EQ(ConvertDroppedFilesInParallel(paths, ConversionOptions(), jobs, batch), 12);
        testing::internal::GetCapturedStdout();
        std::vector<size_t> inOrder(paths.size());
        for (size_t i = 0; i < inOrder.size(); ++i) inOrder[i] = i;
        EXPECT_EQ(batch.finished, inOrder);
        for (size_t i = 0; i < paths.size(); ++i) {
            ASSERT_EQ(batch.hosts[i].outcomes.size(), 1u) << names[i];
            EXPECT_EQ(batch.hosts[i].outcomes[0].path, names[i]);
        }
    }
}

// A stop during the batch on several threads: the paths already begun finish and are told, no
// other path is begun or written, and every path is still finished in input order.
TEST(ConvertDroppedFilesInParallel, AStopLetsThePathsUnderWayFinishAndBeginsNoOther) {
    TempDir dir;
    std::vector<std::string> names;
    for (int i = 0; i < 8; ++i) {
        names.push_back(dir.File(NumberedName(i, ".tga")));
        WriteTga(names.back(), 3, 2, PatternRgba(3, 2, false));
    }
    std::vector<const char*> paths;
    for (const std::string& name : names) paths.push_back(name.c_str());

    // The first path to end asks for the stop; a path begun before that still finishes.
    struct StoppingHost : RecordingHost {
        std::atomic<bool>* stop = nullptr;
        bool StopRequested() override { return *stop; }
        void FileDone(const char* path, const ConversionReport& report) override {
            RecordingHost::FileDone(path, report);
            *stop = true;
        }
    };
    struct Batch : ParallelBatchHost {
        explicit Batch(size_t files) : hosts(files) {
            for (StoppingHost& host : hosts) host.stop = &stop;
        }
        ConversionHost& HostForFile(size_t index) override { return hosts[index]; }
        void FileFinished(size_t index) override { finished.push_back(index); }
        std::atomic<bool> stop{false};
        std::vector<StoppingHost> hosts;
        std::vector<size_t> finished;
    };
    for (const int jobs : {1, 3}) {
        SCOPED_TRACE(jobs);
        Batch batch(paths.size());
        testing::internal::CaptureStdout();
        const int successes =
            ConvertDroppedFilesInParallel(paths, ConversionOptions(), jobs, batch);
        testing::internal::GetCapturedStdout();
        size_t told = 0;
        for (size_t i = 0; i < paths.size(); ++i) {
            const std::string accessory = dir.File(NumberedName(i, ".x"));
            EXPECT_LE(batch.hosts[i].outcomes.size(), 1u) << names[i];
            EXPECT_EQ(FileExists(accessory), batch.hosts[i].outcomes.size() == 1) << names[i];
            told += batch.hosts[i].outcomes.size();
            std::remove(accessory.c_str());
        }
        EXPECT_GE(told, 1u);
        EXPECT_LE(told, static_cast<size_t>(jobs));
        EXPECT_EQ(successes, static_cast<int>(told));
        EXPECT_EQ(batch.finished.size(), paths.size());
        for (size_t i = 0; i < batch.finished.size(); ++i) EXPECT_EQ(batch.finished[i], i);
    }
}
