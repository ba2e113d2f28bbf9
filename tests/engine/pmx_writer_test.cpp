// The PMX model, byte for byte for one small case; its recognition as this program's file; its
// place among a picture's outputs. What the model holds for every option is read back by two
// independent PMX parsers in tests/writers.
#include "engine/pmx_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/convert_file.h"
#include "image/tga_file.h"
#include "tests/support/recording_host.h"
#include "tests/support/test_support.h"

namespace {

std::string Fixture(const std::string& name) {
    return AsString(
        ReadFileBytes(std::string(VELLUMAR_SOURCE_DIR) + "/tests/fixtures/pmx/" + name));
}

// The model of a 2 x 1 picture "sign.tga" with the initial options, as program version 3.10
// writes it: its bytes were checked field by field against the format when it was made, and
// tests/writers reads the writer's models with two independent parsers.
TEST(PmxModelBytes, ASmallPictureGivesTheKnownFile) {
    const std::string bytes =
        PmxModelBytes("/art/sign.tga", "/art/sign.tga", 2, 1, ConversionOptions(), {}, "3.10");
    EXPECT_TRUE(bytes == Fixture("sign_2x1.pmx"));
}

TEST(PmxModelBytes, NamesTheModelByThePicturesBaseNameAsItIsWritten) {
    const struct {
        const char* picture;
        std::u16string name;
        std::u16string english;
    } cases[] = {
        {"/a/Sign.PNG", u"Sign", u"Sign"},
        {"/a/..my.Sign.v2.tga", u"..my.Sign.v2", u"..my.Sign.v2"},
        {"/a/看板.bmp", u"看板", u"__"},
        {"/a/간판 1.jpg", u"간판 1", u"__ 1"},
        {"/a/sign🎉.png", u"sign🎉", u"sign_"},
        {"/a/photo.png.tga", u"photo", u"photo"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.picture);
        const std::string bytes =
            PmxModelBytes(c.picture, c.picture, 1, 1, ConversionOptions(), {}, "1");
        // The model's two names are the first texts, after the 17 bytes of the header.
        size_t at = 17;
        for (const std::u16string* text : {&c.name, &c.english}) {
            ASSERT_GE(bytes.size(), at + 4);
            uint32_t length = 0;
            for (int i = 0; i < 4; ++i) {
                length |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + i])) << (8 * i);
            }
            at += 4;
            std::u16string read;
            for (uint32_t i = 0; i + 1 < length; i += 2) {
                read.push_back(static_cast<char16_t>(static_cast<uint8_t>(bytes[at + i]) |
                                                     static_cast<uint8_t>(bytes[at + i + 1]) << 8));
            }
            at += length;
            EXPECT_TRUE(read == *text);
        }
    }
}

TEST(IsOwnPmxContents, KnowsItsOwnModelsAndNoOtherFile) {
    const std::string own =
        PmxModelBytes("/a/sign.tga", "/a/sign.tga", 3, 2, ConversionOptions(), {}, "9.9");
    EXPECT_TRUE(IsOwnPmxContents(own));
    ConversionOptions outlined;
    outlined.fitOutline = 1;
    // An outline of the most pieces: cells of 3 pixels, the grid of a 300-pixel side.
    std::vector<PixelRect> pieces;
    for (int i = 0; i < 256; ++i)
        pieces.push_back(PixelRect{i % 16 * 6, i / 16 * 6, i % 16 * 6 + 3, i / 16 * 6 + 3});
    EXPECT_TRUE(IsOwnPmxContents(
        PmxModelBytes("/a/看板.tga", "/a/看板.tga", 300, 200, outlined, pieces, "9.9")));

    std::string changed = own;
    changed[17 + 4 + 8 + 4 + 8 + 4] = 'W';  // the comment's first letter
    const std::string otherComment = changed;
    const std::string empty;
    const std::string truncated = own.substr(0, 40);
    const std::string text = "PMX model? no, a note";
    for (const std::string* foreign : {&otherComment, &empty, &truncated, &text}) {
        EXPECT_FALSE(IsOwnPmxContents(*foreign));
    }
}

// The model is one more output: written beside the picture when asked, with the outline the
// accessory has, replacing its own earlier model and keeping anyone else's as a backup.
TEST(ConvertOneFile, WritesTheModelBesideThePictureAndKeepsAForeignOneAsBackup) {
    TempDir dir;
    const std::string picture = dir.File("sign.tga");
    ASSERT_EQ(SaveTga(4, 2, PatternRgba(4, 2, true).data(), picture.c_str()), 0);
    ConversionOptions options;
    options.makePmx = 1;
    RecordingHost host;
    ASSERT_TRUE(IsConverted(ConvertOneFile(picture.c_str(), options, host)));
    const std::string model = AsString(ReadFileBytes(dir.File("sign.pmx")));
    EXPECT_TRUE(IsOwnPmxContents(model));
    EXPECT_TRUE(FileExists(dir.File("sign.x")));

    ASSERT_TRUE(IsConverted(ConvertOneFile(picture.c_str(), options, host)));
    EXPECT_FALSE(FileExists(dir.File("sign.pmx.org")));

    WriteFileBytes(dir.File("sign.pmx"), Bytes{'m', 'i', 'n', 'e'});
    ASSERT_TRUE(IsConverted(ConvertOneFile(picture.c_str(), options, host)));
    EXPECT_EQ(ReadFileBytes(dir.File("sign.pmx.org")), (Bytes{'m', 'i', 'n', 'e'}));
    EXPECT_EQ(AsString(ReadFileBytes(dir.File("sign.pmx"))), model);
}

TEST(PlanConversion, PlansTheModelAfterTheAccessoryAndFollowsTheOutlineForEither) {
    ConversionOptions options;
    options.makePmx = 1;
    options.fitOutline = 1;
    options.effectKind = kEffectNormal;
    const ConversionPlan both = PlanConversion("/a/sign.tga", options, nullptr);
    ASSERT_EQ(both.targets.size(), 3u);
    EXPECT_EQ(both.targets[1].kind, OutputKind::kPmx);
    EXPECT_EQ(both.targets[1].path, "/a/sign.pmx");
    EXPECT_TRUE(both.fitOutline);
    options.makeAccessory = 0;
    const ConversionPlan modelOnly = PlanConversion("/a/sign.tga", options, nullptr);
    ASSERT_EQ(modelOnly.targets.size(), 2u);
    EXPECT_EQ(modelOnly.targets[0].kind, OutputKind::kPmx);
    EXPECT_TRUE(modelOnly.fitOutline);
}

}  // namespace
