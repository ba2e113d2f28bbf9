// Which existing accessories and models are this program's own, replaced without a backup: only a
// file that is byte for byte what the writer writes for the target's picture under some options.
// Every other file at the target, however small the edit, is the user's and is backed up first.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/accessory_writer.h"
#include "engine/animation_effect_piece.h"
#include "engine/animation_motion.h"
#include "engine/convert_file.h"
#include "engine/effect_writer.h"
#include "engine/output_kinds.h"
#include "engine/pmx_writer.h"
#include "image/png_file.h"
#include "image/pow2.h"
#include "image/texture_shape.h"
#include "tests/support/recording_host.h"
#include "tests/support/test_support.h"

namespace {

// The options that shape the accessory's text and the model's bytes, each combination once, with
// the origin.
std::vector<ConversionOptions> ShapingOptions() {
    std::vector<ConversionOptions> all;
    for (int origin = kOriginTopRight; origin <= kOriginBottomLeft; ++origin) {
        for (const int version : {7, 5}) {
            for (const int lightingOff : {0, 1}) {
                for (const int shadow : {kShadowStrong, kShadowNormal, kShadowSlight}) {
                    for (const float castShadow : {1.0f, kCastShadowOffAlpha}) {
                        ConversionOptions options;
                        options.textureOrigin = origin;
                        options.mmdVersion = version;
                        options.lightingOff = lightingOff;
                        options.selfShadowLevel = shadow;
                        options.castShadowAlpha = castShadow;
                        all.push_back(options);
                    }
                }
            }
        }
    }
    return all;
}

std::string AccessoryBytes(const std::string& textureName, int width, int height,
                           const ConversionOptions& options,
                           const std::vector<PixelRect>& pieces = {}) {
    TempDir dir;
    const std::string path = dir.File("own.x");
    EXPECT_TRUE(WriteAccessoryText(path.c_str(), textureName, width, height, options, pieces));
    return AsString(ReadFileBytes(path));
}

bool OwnAt(OutputKind kind, const char* target, const std::string& contents) {
    return OutputKindOf(kind).ownContents(target, contents);
}

// A picture's outline at the grid of its size (cells of 6 pixels for 700 pixels a side):
// stripes that give many pieces, as TraceOutline cuts them.
std::vector<PixelRect> StripedOutline(int side) {
    Bytes rgba(static_cast<size_t>(side) * side * 4, 0);
    for (int y = 0; y < side; ++y) {
        for (int stripe = 0; stripe < 3; ++stripe) {
            const int left = (y / 3 + stripe * side / 3) % (side - 20);
            for (int x = left; x < left + 12; ++x)
                rgba[(static_cast<size_t>(y) * side + x) * 4 + 3] = 255;
        }
    }
    return TraceOutline(rgba.data(), side, side).pieces;
}

struct Size {
    int width;
    int height;
};
constexpr Size kSizes[] = {{1, 1}, {3, 2}, {640, 3}, {1600, 900}, {4093, 4096}, {30000, 7}};

// Every accessory and model the writers write, for each size, each combination of the options
// that shape them and an outline, reads back as their own.
TEST(OwnFiles, EveryFileTheWritersWriteIsTheirOwn) {
    const std::vector<ConversionOptions> shaping = ShapingOptions();
    for (const Size size : kSizes) {
        for (const ConversionOptions& options : shaping) {
            SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height) +
                         " origin " + std::to_string(options.textureOrigin) + " version " +
                         std::to_string(options.mmdVersion) + " lighting off " +
                         std::to_string(options.lightingOff) + " shadow " +
                         std::to_string(options.selfShadowLevel) + " cast " +
                         std::to_string(options.castShadowAlpha));
            ASSERT_TRUE(
                IsOwnAccessoryText(AccessoryBytes("sign.png", size.width, size.height, options)));
            ASSERT_TRUE(IsOwnPmxContents(PmxModelBytesNamed("Sign", "sign.png", size.width,
                                                            size.height, options, {}, "1.0")));
        }
    }
    const std::vector<PixelRect> outline = StripedOutline(700);
    ASSERT_GT(outline.size(), 100u);
    // A large text each: every seventh combination, which reaches every origin and material.
    for (size_t i = 0; i < shaping.size(); i += 7) {
        const ConversionOptions& options = shaping[i];
        SCOPED_TRACE(i);
        EXPECT_TRUE(IsOwnAccessoryText(AccessoryBytes("看板.png", 700, 700, options, outline)));
        EXPECT_TRUE(IsOwnPmxContents(
            PmxModelBytesNamed("看板", "看板.tga", 700, 700, options, outline, "4.2")));
    }
}

// How the conversion lays a shaped texture on the plane of a width x height picture.
TextureMapping MappingOfShape(int width, int height, int powerOfTwo, int largestSide) {
    TextureShape shape;
    shape.largestSide = largestSide;
    shape.powerOfTwo = powerOfTwo == 1   ? PowerOfTwoMode::kPad
                       : powerOfTwo == 2 ? PowerOfTwoMode::kScale
                                         : PowerOfTwoMode::kKeep;
    const TextureSides sides = ShapedTextureSides(width, height, shape);
    const PaddedExtent extent = PictureExtentInCanvas(sides.resampledWidth, sides.resampledHeight,
                                                      sides.width, sides.height);
    return TextureMapping{extent.u, extent.v, sides.width, sides.height};
}

std::vector<PixelRect> OutlineOfBlocks(int width, int height) {
    Bytes rgba(static_cast<size_t>(width) * height * 4, 0);
    // Three blocks clear of every edge, so no piece reaches the picture's sides.
    for (const PixelRect block :
         {PixelRect{width / 7, height / 5, width / 3, height / 2},
          PixelRect{width / 2, height / 3, width * 5 / 6, height * 3 / 4},
          PixelRect{width / 4, height * 3 / 5, width / 2, height * 4 / 5}}) {
        for (int y = block.top; y < block.bottom; ++y) {
            for (int x = block.left; x < block.right; ++x) {
                rgba[(static_cast<size_t>(y) * width + x) * 4 + 3] = 255;
            }
        }
    }
    return TraceOutline(rgba.data(), width, height).pieces;
}

// Five combinations of the origin and the material's options, which reach every anchor variant
// of both axes.
std::vector<ConversionOptions> FewShapingOptions() {
    std::vector<ConversionOptions> shaping;
    for (const int origin :
         {kOriginTopRight, kOriginTop, kOriginCenter, kOriginLeft, kOriginBottomLeft}) {
        ConversionOptions options;
        options.textureOrigin = origin;
        options.mmdVersion = origin % 2 == 0 ? 5 : 7;
        options.selfShadowLevel = origin % 3;
        shaping.push_back(options);
    }
    return shaping;
}

// The accessory with the last digit of its first corner's v changed.
std::string WithFirstVChanged(std::string accessory) {
    const size_t count = accessory.find(';', accessory.find("MeshTextureCoords {"));
    const size_t v = accessory.find(';', accessory.find("; ", count + 1) + 2);
    accessory[v - 1] = accessory[v - 1] == '1' ? '2' : '1';
    return accessory;
}

// Where the vertices of a model named "sign" by version "1.0" start: after the 17 bytes of the
// header, the four texts and the count. Each vertex is its position, normal, texture coordinate,
// weight type, bone and edge scale.
constexpr size_t kFirstVertexOfSign = 17 + 4 + 8 + 4 + 8 + 4 + 24 + 4 + 24 + 4;
constexpr size_t kVertexBytes = 12 + 12 + 8 + 1 + 1 + 4;

// Every accessory and model written with a shaped texture (padded or scaled to powers of two, a
// largest side, both: the mappings the options give, which a DDS copy's also are) reads back as
// its own, whole or cut to an outline; one texture coordinate changed makes it the user's.
TEST(OwnFiles, ShapedTexturesAreTheirOwn) {
    const struct {
        int width;
        int height;
        bool outline;
    } sizes[] = {{1, 1, false},       {3, 2, false},     {640, 3, false},     {1600, 900, false},
                 {4093, 4096, false}, {30000, 7, false}, {9000, 5000, false}, {5000, 9001, false},
                 {700, 700, true},    {300, 1000, true}, {2500, 1300, true}};
    const std::vector<ConversionOptions> shaping = FewShapingOptions();
    TempDir dir;
    const std::string path = dir.File("own.x");
    for (const auto& size : sizes) {
        const std::vector<PixelRect> pieces =
            size.outline ? OutlineOfBlocks(size.width, size.height) : std::vector<PixelRect>{};
        ASSERT_TRUE(!size.outline || pieces.size() > 2u);
        for (const int powerOfTwo : {0, 1, 2}) {
            for (const int largestSide : {0, 2048, 4096, 8192}) {
                const TextureMapping mapping =
                    MappingOfShape(size.width, size.height, powerOfTwo, largestSide);
                for (const ConversionOptions& options : shaping) {
                    SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height) +
                                 " pow2 " + std::to_string(powerOfTwo) + " largest " +
                                 std::to_string(largestSide) + " origin " +
                                 std::to_string(options.textureOrigin));
                    StdioFile file = OpenFile(path.c_str(), "wb");
                    ASSERT_TRUE(file);
                    ASSERT_TRUE(WriteAccessoryTextStream(file.get(), "sign.png", size.width,
                                                         size.height, options, pieces, mapping));
                    ASSERT_EQ(std::fclose(file.release()), 0);
                    const std::string accessory = AsString(ReadFileBytes(path));
                    const std::string model =
                        PmxModelBytesNamed("sign", "sign.png", size.width, size.height, options,
                                           pieces, "1.0", mapping);
                    ASSERT_TRUE(IsOwnAccessoryText(accessory));
                    ASSERT_TRUE(IsOwnPmxContents(model));

                    // The first corner's v: its last digit, and a bit of the model's.
                    EXPECT_FALSE(IsOwnAccessoryText(WithFirstVChanged(accessory)));
                    std::string editedModel = model;
                    // The first vertex's v, after its position and normal.
                    editedModel[kFirstVertexOfSign + 6 * 4 + 4] ^= 0x01;
                    EXPECT_FALSE(IsOwnPmxContents(editedModel));
                }
            }
        }
    }
}

// An animation's accessory (one frame's plane on the first cell of its sheet) and model (every
// frame's plane, each on its cell, all but the first collapsed), as the conversion writes them,
// read back as their own: frame sizes, frame counts up to the most, each largest side offered, the
// sheet as it is and padded to powers of two, frames scaled down into the sheet, outlines. A
// texture coordinate of the first cell, or of the last frame's, changed makes either the user's.
TEST(OwnFiles, AnimationFilesAreTheirOwn) {
    const struct {
        int width;
        int height;
        int frames;
        int largestSide;
        bool padded;
        bool outline;
    } animations[] = {
        {60, 40, 3, 8192, false, false},     {60, 40, 3, 8192, true, false},
        {1, 1, 2, 8192, false, false},       {16, 16, 512, 8192, true, false},
        {640, 480, 300, 2048, false, false},  // scaled down into the sheet
        {5000, 4000, 3, 8192, true, false},   // scaled, and padded
        {9000, 20, 2, 4096, false, false},    // frames wider than the sheet
        {300, 200, 7, 8192, false, true},    {640, 480, 40, 2048, true, true},
    };
    TempDir dir;
    const std::string path = dir.File("own.x");
    for (const auto& animation : animations) {
        SpriteSheetLayout sheet;
        ASSERT_TRUE(ChooseSpriteSheetLayout(animation.width, animation.height, animation.frames,
                                            animation.largestSide, &sheet));
        TextureMapping sheetTexture;
        const int textureWidth = NextPowerOfTwo(sheet.sheetWidth);
        const int textureHeight = NextPowerOfTwo(sheet.sheetHeight);
        if (animation.padded &&
            (textureWidth != sheet.sheetWidth || textureHeight != sheet.sheetHeight)) {
            const PaddedExtent extent = PictureExtentInCanvas(sheet.sheetWidth, sheet.sheetHeight,
                                                              textureWidth, textureHeight);
            sheetTexture = TextureMapping{extent.u, extent.v, textureWidth, textureHeight};
        }
        const PmxFrames frames = PmxFramesOfSheet(sheet, sheetTexture);
        const std::vector<PixelRect> pieces =
            animation.outline ? OutlineOfBlocks(animation.width, animation.height)
                              : std::vector<PixelRect>{};
        for (const ConversionOptions& options : FewShapingOptions()) {
            SCOPED_TRACE(std::to_string(animation.width) + "x" + std::to_string(animation.height) +
                         " frames " + std::to_string(animation.frames) + " largest " +
                         std::to_string(animation.largestSide) + " padded " +
                         std::to_string(animation.padded) + " outline " +
                         std::to_string(animation.outline) + " origin " +
                         std::to_string(options.textureOrigin));
            StdioFile file = OpenFile(path.c_str(), "wb");
            ASSERT_TRUE(file);
            ASSERT_TRUE(WriteAccessoryTextStream(file.get(), "anim.png", animation.width,
                                                 animation.height, options, pieces,
                                                 frames.cells[0]));
            ASSERT_EQ(std::fclose(file.release()), 0);
            const std::string accessory = AsString(ReadFileBytes(path));
            const std::string model =
                PmxModelBytesNamed("sign", "anim.png", animation.width, animation.height, options,
                                   pieces, "1.0", {}, frames);
            EXPECT_TRUE(IsOwnAccessoryText(accessory));
            EXPECT_TRUE(IsOwnPmxContents(model));

            EXPECT_FALSE(IsOwnAccessoryText(WithFirstVChanged(accessory)));
            // The last vertex's v: a collapsed frame's, read from its cell alone.
            std::string editedModel = model;
            const size_t vertices = frames.cells.size() * std::max<size_t>(1, pieces.size()) * 4;
            const size_t lastVertex = kFirstVertexOfSign + (vertices - 1) * kVertexBytes;
            editedModel[lastVertex + 6 * 4 + 4] ^= 0x01;
            EXPECT_FALSE(IsOwnPmxContents(editedModel));
        }
    }
}

// A motion names its model by the picture's base name in Shift_JIS, as the host reads it (cut to
// the field between characters), or by its ASCII form when the name has no form there. Either is
// ours at a target of that name in any case of its letters, and so is a motion of an earlier
// version, which named every model by the ASCII form; at a target of another name it is not.
TEST(OwnFiles, AMotionNamesItsModelInShiftJis) {
    const FrameTable table = MakeFrameTable({100, 200}, 0);
    const std::string kanban = "\x8A\xC5\x94\xC2";  // 看板
    const struct {
        const char* name;
        std::string field;
        const char* target;
    } motions[] = {
        {"看板", kanban, "/a/看板.vmd"},
        {"Sign", "Sign", "/a/sign.vmd"},
        {"看板看板看板看板看板看板", kanban + kanban + kanban + kanban + kanban,
         "/a/看板看板看板看板看板看板.vmd"},
        {"Sign\xF0\x9F\x99\x82", "Sign_", "/a/sign\xF0\x9F\x99\x82.vmd"},  // an emoji
    };
    for (const auto& motion : motions) {
        SCOPED_TRACE(motion.target);
        const std::string bytes = AnimationMotionBytes(motion.name, table, 60);
        ASSERT_GT(bytes.size(), 50u);
        std::string field = motion.field;
        field.resize(20, '\0');
        EXPECT_EQ(bytes.substr(30, 20), field);
        EXPECT_TRUE(OwnAt(OutputKind::kMotion, motion.target, bytes));
        EXPECT_FALSE(OwnAt(OutputKind::kMotion, "/a/other.vmd", bytes));
    }
    const std::string earlier = VmdMotionBytes("__", AnimationMorphKeys(table, 60));
    EXPECT_TRUE(OwnAt(OutputKind::kMotion, "/a/看板.vmd", earlier));
    EXPECT_FALSE(OwnAt(OutputKind::kMotion, "/a/看.vmd", earlier));
}

// What the own-file fuzz target found: an accessory whose texture coordinates span almost nothing
// along an axis asked the animation's read-back for a side beyond any int. It is the user's,
// read without undefined behaviour (this build stops at any).
TEST(OwnFiles, AFileTheFuzzerFoundIsTheUsers) {
    const std::string found =
        AsString(ReadFileBytes(std::string(VELLUMAR_SOURCE_DIR) +
                               "/tests/fixtures/fuzz/own-accessory-first-side-beyond-int.x"));
    ASSERT_FALSE(found.empty());
    EXPECT_FALSE(IsOwnAccessoryText(found));
}

// An animation of a loop count in the billions, as an animated PNG's may be: its motion plays for
// the hour an endless one may play at most (not for gigabytes of keys), and its effect and
// motion are their checks' own.
TEST(OwnFiles, AnAnimationOfBillionsOfPlaysIsOurs) {
    const FrameTable table = MakeFrameTable({100, 250}, INT32_MAX);
    const std::vector<MorphKey> keys = AnimationMorphKeys(table, 60);
    ASSERT_FALSE(keys.empty());
    // The last change before the hour: the second frame of the 10,286th play, at 3,599.85 s.
    EXPECT_EQ(keys.back().frame, uint32_t(TimelineFrameOfMs(10285 * 350 + 100)));
    EXPECT_EQ(table.plays, kMostPlays);
    EXPECT_TRUE(OwnAt(OutputKind::kMotion, "/a/sign.vmd", AnimationMotionBytes("sign", table, 60)));
    SpriteSheetLayout layout;
    ASSERT_TRUE(ChooseSpriteSheetLayout(10, 6, 2, kSpriteSheetLargestSide, &layout));
    const std::string piece =
        AnimationEffectPiece(table, layout, layout.sheetWidth, layout.sheetHeight);
    std::string text;
    for (const char c : AnimatedEffectText(kEffectNormal, 0, 0, piece)) {
        if (c == '\n') text += '\r';
        text += c;
    }
    EXPECT_TRUE(IsOwnEffectText(text));
}

// Edits a user makes in a text or model editor, each of which makes the file the user's.
TEST(OwnFiles, AnyEditMakesTheFileTheUsers) {
    ConversionOptions options;
    const std::string accessory = AccessoryBytes("sign.png", 40, 30, options);
    const std::string model = PmxModelBytesNamed("sign", "sign.png", 40, 30, options, {}, "1.0");
    ASSERT_TRUE(OwnAt(OutputKind::kAccessory, "/a/sign.x", accessory));
    ASSERT_TRUE(OwnAt(OutputKind::kPmx, "/a/sign.pmx", model));
    // The copy's texture and another picture format of the same name are the picture's too.
    EXPECT_TRUE(OwnAt(OutputKind::kAccessory, "/a/sign.x", AccessoryBytes("sign.tga", 9, 9, {})));
    EXPECT_TRUE(OwnAt(OutputKind::kPmx, "/a/sign.pmx",
                      PmxModelBytesNamed("Sign", "sign.bmp", 9, 9, options, {}, "1.0")));

    auto replaced = [](std::string text, std::string_view from, std::string_view to) {
        const size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) text.replace(at, from.size(), to);
        return text;
    };
    std::string modelVertex = model;
    modelVertex[modelVertex.size() / 3] ^= 0x01;
    // The first vertex's x, after the 17 bytes of the header, the four texts and the count.
    std::string modelNan = model;
    modelNan.replace(kFirstVertexOfSign, 4, std::string("\x00\x00\xc0\x7f", 4));
    // Six pixels cells: a piece of five is no cell of the grid.
    const std::vector<PixelRect> offGrid = {PixelRect{0, 0, 5, 6}, PixelRect{12, 12, 18, 18}};
    const std::vector<PixelRect> onGrid = {PixelRect{0, 0, 6, 6}, PixelRect{12, 12, 18, 18}};
    ASSERT_TRUE(OwnAt(OutputKind::kAccessory, "/a/sign.x",
                      AccessoryBytes("sign.png", 700, 700, options, onGrid)));
    std::string lfOnly = accessory;
    std::erase(lfOnly, '\r');
    const struct {
        const char* edit;
        OutputKind kind;
        const char* target;
        std::string contents;
    } edits[] = {
        {"bytes appended to the model", OutputKind::kPmx, "/a/sign.pmx", model + "rig"},
        {"a material colour", OutputKind::kAccessory, "/a/sign.x",
         replaced(accessory, "   1.000000;1.000000;1.000000;1.000000;;",
                  "   1.000000;0.500000;1.000000;1.000000;;")},
        {"a number of a vertex", OutputKind::kAccessory, "/a/sign.x",
         replaced(accessory, "0.030000;", "0.030001;")},
        {"a byte of the model's mesh", OutputKind::kPmx, "/a/sign.pmx", modelVertex},
        {"a vertex that is no number", OutputKind::kAccessory, "/a/sign.x",
         replaced(accessory, "0.030000;", "nan;")},
        {"a model vertex that is no number", OutputKind::kPmx, "/a/sign.pmx", modelNan},
        {"the texture name", OutputKind::kAccessory, "/a/sign.x",
         AccessoryBytes("other.png", 40, 30, options)},
        {"the model's texture name", OutputKind::kPmx, "/a/sign.pmx",
         PmxModelBytesNamed("sign", "other.png", 40, 30, options, {}, "1.0")},
        {"the model's name", OutputKind::kPmx, "/a/sign.pmx",
         PmxModelBytesNamed("rigged", "sign.png", 40, 30, options, {}, "1.0")},
        {"a piece that is no cell of the grid", OutputKind::kAccessory, "/a/sign.x",
         AccessoryBytes("sign.png", 700, 700, options, offGrid)},
        {"a model piece that is no cell of the grid", OutputKind::kPmx, "/a/sign.pmx",
         PmxModelBytesNamed("sign", "sign.png", 700, 700, options, offGrid, "1.0")},
        {"line ends of another system", OutputKind::kAccessory, "/a/sign.x", lfOnly},
        {"a note added", OutputKind::kAccessory, "/a/sign.x",
         replaced(accessory, " MeshNormals", " // a note\r\n MeshNormals")},
        {"cut short", OutputKind::kAccessory, "/a/sign.x",
         accessory.substr(0, accessory.size() - 1)},
        {"emptied", OutputKind::kPmx, "/a/sign.pmx", ""},
    };
    for (const auto& edit : edits) {
        SCOPED_TRACE(edit.edit);
        EXPECT_FALSE(OwnAt(edit.kind, edit.target, edit.contents));
    }
}

// A model written by an earlier version of the program (its version string in the comment) is
// still its own.
TEST(OwnFiles, AModelOfAnEarlierVersionIsOurs) {
    const std::string earlier = AsString(
        ReadFileBytes(std::string(VELLUMAR_SOURCE_DIR) + "/tests/fixtures/pmx/sign_2x1.pmx"));
    EXPECT_TRUE(OwnAt(OutputKind::kPmx, "/art/sign.pmx", earlier));
    EXPECT_FALSE(OwnAt(OutputKind::kPmx, "/art/board.pmx", earlier));
}

std::map<std::string, Bytes> FolderFiles(const std::filesystem::path& folder) {
    std::map<std::string, Bytes> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::u8string name = entry.path().filename().u8string();
        const std::u8string path = entry.path().u8string();
        files[std::string(name.begin(), name.end())] =
            ReadFileBytes(std::string(path.begin(), path.end()));
    }
    return files;
}

// Through the conversion: the picture's own files, written under other options, are replaced
// without a backup; an edited one is kept byte for byte as NAME.org beside the fresh output.
TEST(OwnFiles, TheConversionBacksUpEditedFilesOnly) {
    for (const char* stem : {"sign", "看板"}) {
        SCOPED_TRACE(stem);
        TempDir dir;
        const std::string picture = dir.File(std::string(stem) + ".png");
        const std::string accessory = dir.File(std::string(stem) + ".x");
        const std::string model = dir.File(std::string(stem) + ".pmx");
        Bytes pixels = PatternRgba(40, 30, true);
        ASSERT_EQ(SavePng(40, 30, pixels.data(), picture.c_str()), 0);
        ConversionOptions options;
        options.makePmx = 1;
        options.fitOutline = 1;
        RecordingHost host;
        testing::internal::CaptureStdout();
        ASSERT_TRUE(IsConverted(ConvertOneFile(picture.c_str(), options, host)));
        const Bytes freshAccessory = ReadFileBytes(accessory);
        const Bytes freshModel = ReadFileBytes(model);

        // Written under other options: ours.
        ConversionOptions other = options;
        other.textureOrigin = kOriginBottomLeft;
        other.mmdVersion = 5;
        other.fitOutline = 0;
        ASSERT_TRUE(IsConverted(ConvertOneFile(picture.c_str(), other, host)));
        ASSERT_TRUE(IsConverted(ConvertOneFile(picture.c_str(), options, host)));
        EXPECT_TRUE(
            FolderFiles(dir.path()) ==
            (std::map<std::string, Bytes>{{std::string(stem) + ".png", ReadFileBytes(picture)},
                                          {std::string(stem) + ".x", freshAccessory},
                                          {std::string(stem) + ".pmx", freshModel}}));

        // Edited: the user's, kept.
        std::string edited = AsString(freshAccessory);
        edited.replace(edited.find("1.000000;1.000000;1.000000;1.000000;;"), 8, "0.250000");
        const Bytes editedAccessory(edited.begin(), edited.end());
        Bytes editedModel = freshModel;
        editedModel.push_back('!');
        WriteFileBytes(accessory, editedAccessory);
        WriteFileBytes(model, editedModel);
        ASSERT_TRUE(IsConverted(ConvertOneFile(picture.c_str(), options, host)));
        testing::internal::GetCapturedStdout();
        EXPECT_TRUE(
            FolderFiles(dir.path()) ==
            (std::map<std::string, Bytes>{{std::string(stem) + ".png", ReadFileBytes(picture)},
                                          {std::string(stem) + ".x", freshAccessory},
                                          {std::string(stem) + ".x.org", editedAccessory},
                                          {std::string(stem) + ".pmx", freshModel},
                                          {std::string(stem) + ".pmx.org", editedModel}}));
    }
}

}  // namespace

// A picture dropped again with the same texture shape finds its accessory and model its own:
// neither is backed up, both are as the first drop left them (the copy, as every copy, is).
TEST(OwnFiles, ADropAgainWithAShapedTextureBacksUpNothing) {
    const struct {
        const char* name;
        int width;
        int height;
        int powerOfTwo;
        int largestSide;
        int outputFormat;
        int fitOutline;
    } drops[] = {
        {"pad", 40, 30, 1, 0, kFormatTga, 0},
        {"scale", 40, 30, 2, 0, kFormatBmp, 0},
        {"largest side", 2100, 30, 0, 2048, kFormatBmp, 0},
        {"dds", 40, 30, 0, 0, kFormatDds, 0},
        {"pad and largest side with an outline", 2100, 300, 1, 2048, kFormatTga, 1},
        {"scale with an outline", 100, 70, 2, 0, kFormatTga, 1},
        {"dds with an outline", 100, 70, 0, 0, kFormatDds, 1},
    };
    for (const auto& drop : drops) {
        SCOPED_TRACE(drop.name);
        TempDir dir;
        const std::string picture = dir.File("sign.png");
        Bytes pixels = PatternRgba(drop.width, drop.height, true);
        ASSERT_EQ(SavePng(drop.width, drop.height, pixels.data(), picture.c_str()), 0);
        ConversionOptions options;
        options.makePmx = 1;
        options.convertImage = 1;
        options.powerOfTwo = drop.powerOfTwo;
        options.largestSide = drop.largestSide;
        options.outputFormat = drop.outputFormat;
        options.fitOutline = drop.fitOutline;
        RecordingHost host;
        testing::internal::CaptureStdout();
        const bool first = IsConverted(ConvertOneFile(picture.c_str(), options, host));
        const Bytes accessory = ReadFileBytes(dir.File("sign.x"));
        const Bytes model = ReadFileBytes(dir.File("sign.pmx"));
        const bool second = IsConverted(ConvertOneFile(picture.c_str(), options, host));
        testing::internal::GetCapturedStdout();
        ASSERT_TRUE(first && second);
        ASSERT_FALSE(accessory.empty() || model.empty());
        std::vector<std::string> names;
        for (const auto& [name, bytes] : FolderFiles(dir.path())) names.push_back(name);
        EXPECT_EQ(std::count(names.begin(), names.end(), "sign.x.org"), 0)
            << testing::PrintToString(names);
        EXPECT_EQ(std::count(names.begin(), names.end(), "sign.pmx.org"), 0);
        EXPECT_TRUE(ReadFileBytes(dir.File("sign.x")) == accessory);
        EXPECT_TRUE(ReadFileBytes(dir.File("sign.pmx")) == model);
    }
}
