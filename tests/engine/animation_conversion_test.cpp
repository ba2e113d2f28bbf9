// An animated GIF, WebP or PNG converted with animations playing: the sprite sheet written as the
// copy holds, cell by cell, the frames an independent decoder composites (Pillow's frame
// sequence, ImageMagick's -coalesce where Pillow departs from the browsers, the APNG
// disassembler's frames for a PNG), read back by Pillow; the
// effect's frame table is the delays that decoder reports; a still picture is as without the
// option. The pictures are made and read by Linux programs, so those tests run in the native
// builds only; the own-file check of the effect runs on every build.
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "engine/animation_effect_piece.h"
#include "engine/convert_file.h"
#include "engine/effect_writer.h"
#include "engine/plane_mesh.h"
#include "image/animation_frames.h"
#include "image/resample.h"
#include "image/sprite_sheet.h"
#include "strings/outcome_text.h"
#include "tests/support/recording_host.h"
#include "tests/support/test_support.h"

#ifndef _WIN32
#include "tests/image/animation_reference.h"

namespace {

struct SheetCase {
    const char* name;
    std::string convertArguments;  // ImageMagick's, for a GIF and the WebP made from it
    const char* gifReference;      // "pillow", or "magick" where Pillow 9.4 departs from browsers
    int largestSide = kSpriteSheetLargestSide;
    const char* apngCase = nullptr;  // else an animated PNG of tests/oracles/make_apng.py
};

std::vector<SheetCase> SheetCases() {
    std::string many;
    for (int i = 0; i < 300; ++i) {
        many += "'(' -size 40x30 xc:'rgb(" + std::to_string(i % 250) + "," +
                std::to_string(250 - i % 200) + "," + std::to_string(i * 7 % 256) +
                ")' -fill black -draw 'rectangle " + std::to_string(i % 30) + ",3,39,9' ')' ";
    }
    return {
        {"disposal to background, transparent, smaller frames",
         "-dispose Background -delay 20 " + kFirstFrame + kSecondFrame + kThirdFrame, "magick"},
        {"disposal to previous, transparent",
         "-dispose None -delay 20 " + kFirstFrame + "-dispose Previous " + kSecondFrame +
             "-dispose None " + kThirdFrame,
         "pillow"},
        {"no disposal, opaque",
         "-dispose None -delay 10 " + kOpaqueFirstFrame + kSecondFrame + kThirdFrame, "pillow"},
        {"zero and one hundredth delays, loop 3",
         "-loop 3 -delay 0 " + kOpaqueFirstFrame + "-delay 1 " + kSecondFrame + "-delay 2 " +
             kThirdFrame,
         "pillow"},
        {"300 frames scaled into a small sheet", "-loop 0 -delay 4 " + many, "pillow", 256},
        {"APNG, disposal to previous", "", "apngdis", kSpriteSheetLargestSide, "dispose previous"},
        {"APNG, translucent frames over each other", "", "apngdis", kSpriteSheetLargestSide,
         "blend over translucent"},
        {"APNG, palette, zero delays", "", "apngdis", kSpriteSheetLargestSide, "palette with tRNS"},
        {"APNG, zero delays, three plays", "", "apngdis", 16, "zero delays"},
    };
}

ConversionOptions Animate() {
    ConversionOptions options;
    options.animate = 1;
    return options;
}

// Converts `path` as the options say, its sheet held to `largestSide`.
Converted ConvertWithSide(const std::string& path, const ConversionOptions& options,
                          int largestSide) {
    ConversionPlan plan = PlanConversion(path.c_str(), options);
    plan.sheetLargestSide = largestSide;
    Converted converted;
    RecordingHost host;
    testing::internal::CaptureStdout();
    converted.report = RunConversion(plan, host);
    testing::internal::GetCapturedStdout();
    converted.result = IsConverted(converted.report) ? 0 : -1;
    return converted;
}

// The cell of frame `index` cut out of a sheet's pixels.
Bytes CellOf(const ReferencePicture& sheet, const SpriteSheetLayout& layout, int index) {
    Bytes cell;
    const int left = index % layout.columns * layout.cellWidth;
    const int top = index / layout.columns * layout.cellHeight;
    for (int y = 0; y < layout.cellHeight; ++y) {
        const size_t from = (size_t(top + y) * size_t(sheet.width) + size_t(left)) * 4;
        cell.insert(cell.end(), sheet.rgba.begin() + std::ptrdiff_t(from),
                    sheet.rgba.begin() + std::ptrdiff_t(from + size_t(layout.cellWidth) * 4));
    }
    return cell;
}

// The smallest power of two not below `side`.
int PowerOfTwoAtLeast(int side) {
    int power = 1;
    while (power < side) power *= 2;
    return power;
}

// The sheet of `picture`'s conversion with `options` (its copy `copyExtension`, read back by
// Pillow as `copyKind`), cell by cell, against `reference`; the effect's frame table against its
// delays and its cell against the texture's sides. With `padded`, the texture has the next
// power-of-two sides and the sheet lies at its top-left, the margin transparent.
void ExpectSheetAndTableOf(const std::string& picture, const ReferenceAnimation& reference,
                           bool gif, int largestSide, const ConversionOptions& options = Animate(),
                           const std::string& copyKind = "png", bool padded = false) {
    ASSERT_TRUE(reference.decoded);
    const Converted converted = ConvertWithSide(picture, options, largestSide);
    ASSERT_EQ(converted.result, 0) << ReasonText(ReasonOf(converted.report), UiLanguage::kEnglish);
    const std::string base = picture.substr(0, picture.rfind('.'));
    const int count = int(reference.frames.size());
    SpriteSheetLayout layout;
    ASSERT_TRUE(
        ChooseSpriteSheetLayout(reference.width, reference.height, count, largestSide, &layout));
    const ReferencePicture sheet = DecodeWithReference(copyKind, base + "." + copyKind);
    ASSERT_TRUE(sheet.decoded);
    const int textureWidth = padded ? PowerOfTwoAtLeast(layout.sheetWidth) : layout.sheetWidth;
    const int textureHeight = padded ? PowerOfTwoAtLeast(layout.sheetHeight) : layout.sheetHeight;
    ASSERT_EQ(sheet.width, textureWidth);
    ASSERT_EQ(sheet.height, textureHeight);
    EXPECT_EQ(converted.report.sheetScaled.scaled, layout.scaled);
    for (int y = 0; y < sheet.height; ++y) {
        for (int x = y < layout.sheetHeight ? layout.sheetWidth : 0; x < sheet.width; ++x) {
            ASSERT_EQ(sheet.rgba[(size_t(y) * size_t(sheet.width) + size_t(x)) * 4 + 3], 0)
                << "margin texel " << x << ", " << y;
        }
    }
    for (int i = 0; i < layout.columns * layout.rows; ++i) {
        SCOPED_TRACE("cell " + std::to_string(i));
        const Bytes cell = CellOf(sheet, layout, i);
        if (i >= count) {
            EXPECT_EQ(cell, Bytes(cell.size(), 0));
            continue;
        }
        Bytes expected = reference.frames[size_t(i)];
        if (layout.scaled) {
            // The frames are scaled by the pictures' resampler: the decoder's frame scaled so.
            PixelBlock scaled;
            ASSERT_EQ(ResampleRgba(expected.data(), reference.width, reference.height,
                                   layout.cellWidth, layout.cellHeight, &scaled),
                      kImageOk);
            expected.assign(scaled.get(), scaled.get() + cell.size());
        }
        EXPECT_EQ(
            FirstVisibleDifference(layout.cellWidth, layout.cellHeight, cell.data(), expected), "");
    }

    const std::string effect = AsString(ReadFileBytes(base + ".fx"));
    EXPECT_TRUE(IsOwnEffectText(effect));
    std::string lf;
    for (const char c : effect) {
        if (c != '\r') lf += c;
    }
    AnimationPieceValues values;
    ASSERT_TRUE(ReadAnimationPieceValues(lf.substr(lf.find(kAnimationPieceFirstLine)), &values));
    std::vector<int64_t> starts;
    int64_t at = 0;
    for (const int declared : reference.durationsMs) {
        starts.push_back(at);
        at += declared <= 10 ? 100 : declared;  // as browsers play a delay of 0 or 10 ms
    }
    EXPECT_EQ(values.table.startMs, starts);
    EXPECT_EQ(values.table.playMs, at);
    EXPECT_EQ(values.table.plays, PlaysOfDeclaredLoop(gif, reference.loop));
    EXPECT_EQ(values.columns, layout.columns);
    EXPECT_NEAR(values.cellU, double(layout.cellWidth) / textureWidth, 1e-6);
    EXPECT_NEAR(values.cellV, double(layout.cellHeight) / textureHeight, 1e-6);
}

}  // namespace

TEST(AnimationConversion, TheSheetHoldsTheFramesADecoderCompositesAndTheEffectTheirDelays) {
    TempDir dir;
    int index = 0;
    for (const SheetCase& c : SheetCases()) {
        SCOPED_TRACE(c.name);
        if (c.apngCase != nullptr) {
            const std::string png = dir.File("apng" + std::to_string(index++) + ".png");
            ASSERT_EQ(MakeApng(c.apngCase, png), "");
            // A PNG sheet would replace the animation: its copy is a TGA.
            ConversionOptions tga = Animate();
            tga.convertImage = 1;
            tga.outputFormat = kFormatTga;
            ExpectSheetAndTableOf(png, DecodeAnimationWithReference(c.gifReference, png), false,
                                  c.largestSide, tga, "tga");
            continue;
        }
        const std::string gif = dir.File("made" + std::to_string(index) + ".gif");
        const std::string webp = dir.File("webp" + std::to_string(index++) + ".webp");
        ASSERT_EQ(MakeGifAndWebp(c.convertArguments, gif, webp), "");
        {
            SCOPED_TRACE("GIF");
            ExpectSheetAndTableOf(gif, DecodeAnimationWithReference(c.gifReference, gif), true,
                                  c.largestSide);
        }
        if (std::string(c.gifReference) == "pillow") {
            SCOPED_TRACE("WebP");
            ExpectSheetAndTableOf(webp, DecodeAnimationWithReference("pillow", webp), false,
                                  c.largestSide);
        }
    }
}

// With power-of-two sides asked for, or a DDS copy, the sheet is padded, never scaled: every cell
// still equals its frame, the effect's cell is the cell's share of the padded texture, and the
// accessory shows the first cell, from half a texel of the texture inside it.
TEST(AnimationConversion, APowerOfTwoSheetIsPaddedAndKeepsItsCells) {
    TempDir dir;
    const std::string gif = dir.File("sign.gif");
    const std::string webp = dir.File("sign.webp");
    ASSERT_EQ(
        MakeGifAndWebp("-dispose None -delay 20 " + kOpaqueFirstFrame + kSecondFrame + kThirdFrame,
                       gif, webp),
        "");
    const ReferenceAnimation reference = DecodeAnimationWithReference("pillow", gif);
    ConversionOptions pad = Animate();
    pad.powerOfTwo = 1;
    ConversionOptions scale = Animate();
    scale.powerOfTwo = 2;
    ConversionOptions dds = Animate();
    dds.convertImage = 1;
    dds.outputFormat = kFormatDds;
    const struct {
        const char* name;
        ConversionOptions options;
        const char* copyKind;
    } cases[] = {{"pad", pad, "png"}, {"scale", scale, "png"}, {"dds", dds, "dds"}};
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        ExpectSheetAndTableOf(gif, reference, true, kSpriteSheetLargestSide, entry.options,
                              entry.copyKind, true);
        // Three 12 x 8 frames: one column of three rows, 12 x 24, in a 16 x 32 texture; the first
        // cell from half a texel inside its top-left corner to half a texel inside its other.
        const std::string accessory = AsString(ReadFileBytes(dir.File("sign.x")));
        EXPECT_NE(accessory.find("  0.031250; 0.015625;,\r\n  0.718750; 0.015625;,\r\n"
                                 "  0.718750; 0.234375;,\r\n  0.031250; 0.234375;;"),
                  std::string::npos);
    }
}

// The largest side asked for bounds an animation's sheet too.
TEST(AnimationConversion, TheLargestSideBoundsTheSheet) {
    ConversionOptions options = Animate();
    options.largestSide = 2048;
    EXPECT_EQ(PlanConversion("a.gif", options).sheetLargestSide, 2048);
    EXPECT_EQ(PlanConversion("a.gif", Animate()).sheetLargestSide, kSpriteSheetLargestSide);
}

// Frames scaled down are named on the results line with their sizes and the sheet's side, after
// the texture the host loads.
TEST(AnimationConversion, ScaledFramesAreNamedOnTheResultsLine) {
    TempDir dir;
    const std::string gif = dir.File("big.gif");
    ASSERT_EQ(RunCommand("/usr/bin/convert -delay 10 -size 60x40 xc:red xc:lime xc:blue " +
                         ShellQuote(gif))
                  .exitCode,
              0);
    const Converted converted = ConvertWithSide(gif, Animate(), 64);
    ASSERT_EQ(converted.result, 0);
    FileOutcome outcome{gif, converted.report};
    EXPECT_EQ(OutcomeNoteText(outcome, UiLanguage::kEnglish),
              "texture 64 × 64, 21.3 KiB; the animation's frames were scaled down from 60 x 40 "
              "to 32 x 21 pixels to fit the sheet's largest side of 64");
    const Converted unscaled = ConvertWithSide(gif, Animate(), kSpriteSheetLargestSide);
    EXPECT_EQ(OutcomeNoteText(FileOutcome{gif, unscaled.report}, UiLanguage::kEnglish),
              "texture 64 × 128, 42.7 KiB");
}

// A still GIF or WebP, a PNG of one frame, and every other picture, converts as without the
// option: the same files, byte for byte, and no effect.
TEST(AnimationConversion, AStillPictureIsUnaffected) {
    const struct {
        const char* name;
        const char* apngCase;  // else made by ImageMagick
    } stills[] = {{"still.gif", nullptr},
                  {"still.webp", nullptr},
                  {"still.png", nullptr},
                  {"still.png", "one frame"}};
    for (const auto& still : stills) {
        const char* name = still.name;
        SCOPED_TRACE(std::string(name) + (still.apngCase != nullptr ? " (APNG)" : ""));
        std::map<std::string, Bytes> outputs[2];
        for (int animate = 0; animate < 2; ++animate) {
            TempDir dir;
            const std::string path = dir.File(name);
            const std::string png = dir.File("source.png");
            std::string command = "/usr/bin/convert -size 7x5 xc:none -fill red -draw 'point 2,2' ";
            command += std::string(name) == "still.webp"
                           ? ShellQuote(png) + " && /usr/bin/cwebp -quiet -lossless " +
                                 ShellQuote(png) + " -o " + ShellQuote(path)
                           : ShellQuote(path);
            if (still.apngCase != nullptr) {
                ASSERT_EQ(MakeApng(still.apngCase, path), "");
            } else {
                ASSERT_EQ(RunCommand(command + " 2>&1").exitCode, 0);
            }
            ConversionOptions options;
            options.animate = animate;
            options.makePmx = 1;
            ASSERT_EQ(ConvertRecorded(path, options).result, 0);
            for (const char* extension : {".x", ".pmx", ".png", ".fx", ".vmd"}) {
                const std::string output = dir.File(std::string("still") + extension);
                if (output != path && FileExists(output)) {
                    outputs[animate][extension] = ReadFileBytes(output);
                }
            }
        }
        EXPECT_TRUE(outputs[0] == outputs[1]);
        EXPECT_EQ(outputs[1].count(".fx"), 0u);
        EXPECT_EQ(outputs[1].count(".vmd"), 0u);
    }
}

// An animation dropped again with the same options finds its accessory, model, effect and motion
// its own: none is backed up, and each is as the first drop left it (the sheet, as every copy,
// is backed up). Whole or cut to an outline, at other origins, padded, as DDS, frames scaled
// down to a largest side, a model of 40 frames of many pieces, past a megabyte, and a motion of
// an hour, of megabytes.
TEST(AnimationConversion, ADropAgainBacksUpNoAccessoryModelEffectOrMotion) {
    std::string checkered = "-delay 5 -loop 0 ";
    for (int i = 0; i < 40; ++i) {
        checkered += "'(' -size 200x200 pattern:checkerboard -transparent '#999999' -fill 'rgb(" +
                     std::to_string(i * 6) + ",0,0)' -draw 'point 1,1' ')' ";
    }
    const std::string threeFrames =
        "-dispose Background -delay 20 " + kFirstFrame + kSecondFrame + kThirdFrame;
    const struct {
        const char* name;
        std::string convertArguments;
        bool webp;
        int fitOutline;
        int origin;
        int powerOfTwo;
        int outputFormat;
        int largestSide;
        int animateSeconds = 60;
    } drops[] = {
        {"as it is", threeFrames, false, 0, kOriginCenter, 0, kFormatPng, 0},
        {"WebP", threeFrames, true, 0, kOriginCenter, 0, kFormatPng, 0},
        {"outline, bottom left", threeFrames, false, 1, kOriginBottomLeft, 0, kFormatPng, 0},
        {"padded TGA", threeFrames, false, 0, kOriginLeft, 1, kFormatTga, 0},
        {"DDS with an outline, top right", threeFrames, true, 1, kOriginTopRight, 0, kFormatDds, 0},
        {"frames scaled to the largest side",
         "-delay 10 -size 1500x1000 xc:red xc:lime '(' xc:blue -fill none -draw 'point 9,9' ')' ",
         false, 0, kOriginTop, 0, kFormatPng, 2048},
        {"40 frames of many pieces", checkered, false, 1, kOriginCenter, 0, kFormatPng, 0},
        // Frames of 40 ms without end for an hour: a motion of megabytes.
        {"an hour of an endless animation",
         "-loop 0 -delay 4 -size 8x8 xc:red xc:lime xc:blue xc:yellow ", false, 0, kOriginCenter, 0,
         kFormatPng, 0, 3600},
    };
    for (const auto& drop : drops) {
        SCOPED_TRACE(drop.name);
        TempDir dir;
        const std::string gif = dir.File("anim.gif");
        const std::string webp = dir.File("anim.webp");
        ASSERT_EQ(MakeGifAndWebp(drop.convertArguments, gif, webp), "");
        std::filesystem::remove(PathOfUtf8(drop.webp ? gif : webp));
        const std::string picture = drop.webp ? webp : gif;
        ConversionOptions options = Animate();
        options.makePmx = 1;
        options.convertImage = 1;
        options.fitOutline = drop.fitOutline;
        options.textureOrigin = drop.origin;
        options.powerOfTwo = drop.powerOfTwo;
        options.outputFormat = drop.outputFormat;
        options.largestSide = drop.largestSide;
        options.animateSeconds = drop.animateSeconds;
        ASSERT_EQ(ConvertRecorded(picture, options).result, 0);
        std::map<std::string, Bytes> first;
        for (const char* extension : {".x", ".pmx", ".fx", ".vmd"}) {
            first[extension] = ReadFileBytes(dir.File(std::string("anim") + extension));
            ASSERT_FALSE(first[extension].empty()) << extension;
        }
        if (std::string(drop.name) == "40 frames of many pieces") {
            ASSERT_GT(first[".pmx"].size(), size_t{1} << 20);
        }
        if (drop.animateSeconds == 3600) {
            ASSERT_GT(first[".vmd"].size(), size_t{4} << 20);
        }
        ASSERT_EQ(ConvertRecorded(picture, options).result, 0);
        for (const auto& [extension, bytes] : first) {
            SCOPED_TRACE(extension);
            EXPECT_FALSE(FileExists(dir.File("anim" + extension + ".org")));
            EXPECT_TRUE(ReadFileBytes(dir.File("anim" + extension)) == bytes);
        }
    }
}

#endif  // _WIN32

// The effect's own-file check takes an animated effect only as this program writes it for some
// animation: other values written in the writer's own form (another start time, other plays)
// are still its text, as an accessory's numbers are; any other change makes it the user's.
TEST(AnimationConversion, AnEditedAnimatedEffectIsTheUsers) {
    SpriteSheetLayout layout;
    ASSERT_TRUE(ChooseSpriteSheetLayout(10, 6, 5, kSpriteSheetLargestSide, &layout));
    const std::string piece = AnimationEffectPiece(MakeFrameTable({100, 250, 70, 100, 100}, 2),
                                                   layout, layout.sheetWidth, layout.sheetHeight);
    for (const int kind : {kEffectNormal, kEffectBillboard}) {
        std::string text;
        for (const char c : AnimatedEffectText(kind, 0, 1, piece)) {
            if (c == '\n') text += '\r';
            text += c;
        }
        EXPECT_TRUE(IsOwnEffectText(text));
        const auto edited = [&text](const std::string& from, const std::string& to) {
            std::string changed = text;
            const size_t at = changed.find(from);
            EXPECT_NE(at, std::string::npos) << from;
            if (at != std::string::npos) changed.replace(at, from.size(), to);
            return changed;
        };
        EXPECT_TRUE(IsOwnEffectText(edited("0.350", "0.351")));
        EXPECT_TRUE(IsOwnEffectText(edited("AnimationPlays = 2.0", "AnimationPlays = 3.0")));
        for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
                 {"0.350", "0.35"},
                 {"AnimationPlays = 2.0", "AnimationPlays = 2"},
                 {"Out.Tex = AnimationTexCoord", "Out.Tex = AnimationTexCoords"},
                 {"SyncInEditMode = true", "SyncInEditMode = false"},
                 {"static const int AnimationFrames", "\r\nstatic const int AnimationFrames"}}) {
            EXPECT_FALSE(IsOwnEffectText(edited(from, to))) << to;
        }
        EXPECT_FALSE(IsOwnEffectText(text.substr(0, text.size() - 1)));
    }
}

// Each frame's cell lies on the plane where the sheet holds it, in the sheet itself or in a
// texture padded to larger sides: the cell's share of the texture, from its top-left corner.
TEST(AnimationConversion, EachCellLiesWhereTheSheetHoldsIt) {
    SpriteSheetLayout layout;
    ASSERT_TRUE(ChooseSpriteSheetLayout(13, 7, 5, kSpriteSheetLargestSide, &layout));
    ASSERT_EQ(layout.columns, 2);  // 26 x 21
    const struct {
        const char* texture;
        TextureMapping cell;
        int width;
        int height;
    } cases[] = {
        {"the sheet", FrameCellMapping(layout, 3), 26, 21},
        {"padded", FrameCellMapping(layout, 3, TextureMapping{26.0 / 32, 21.0 / 32, 32, 32}), 32,
         32},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.texture);
        // The fourth cell is the second row's second: 13 pixels across and 7 down from the corner.
        EXPECT_DOUBLE_EQ(c.cell.u0, 13.0 / c.width);
        EXPECT_DOUBLE_EQ(c.cell.v0, 7.0 / c.height);
        EXPECT_DOUBLE_EQ(c.cell.u, 13.0 / c.width);
        EXPECT_DOUBLE_EQ(c.cell.v, 7.0 / c.height);
        EXPECT_EQ(c.cell.width, c.width);
        EXPECT_EQ(c.cell.height, c.height);
    }
}

// An animated PNG whose sheet would be a PNG copy, under the picture's own name, is refused with
// its reason before anything is read or written (the sheet would take the animation's place, and
// the next drop would find a still picture there); with a copy of another format it plays, and
// without the option it converts as a still picture. A GIF named .png is the same.
TEST(AnimationConversion, ASheetThatWouldReplaceItsAnimationIsRefused) {
    const std::string fixture =
        std::string(VELLUMAR_SOURCE_DIR) + "/tests/fixtures/animation/three-colours.png";
    const std::string gifFixture =
        std::string(VELLUMAR_SOURCE_DIR) + "/tests/fixtures/animation/three-colours.gif";
    ConversionOptions animate;
    animate.animate = 1;
    ConversionOptions tga = animate;
    tga.convertImage = 1;
    tga.outputFormat = kFormatTga;
    const struct {
        const char* name;
        const std::string& source;
        ConversionOptions options;
        bool refused;
    } cases[] = {
        {"an animated PNG, a PNG sheet", fixture, animate, true},
        {"a GIF named .png, a PNG sheet", gifFixture, animate, true},
        {"an animated PNG, a TGA sheet", fixture, tga, false},
        {"an animated PNG, not played", fixture, ConversionOptions(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string picture = dir.File("sign.png");
        WriteFileBytes(picture, ReadFileBytes(c.source));
        const Converted converted = ConvertRecorded(picture, c.options);
        if (!c.refused) {
            EXPECT_EQ(converted.result, 0);
            continue;
        }
        EXPECT_EQ(ReasonOf(converted.report), OutcomeReason::kSheetReplacesAnimation);
        EXPECT_EQ(KindOf(ReasonOf(converted.report)), OutcomeKind::kSkipped);
        EXPECT_EQ(ReasonText(OutcomeReason::kSheetReplacesAnimation, UiLanguage::kEnglish),
                  "The animation's sheet would replace the picture itself, so it was not "
                  "converted (choose a format other than PNG for the converted picture)");
        // Nothing written: the picture alone, as it was.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                                std::filesystem::directory_iterator()),
                  1);
        EXPECT_TRUE(ReadFileBytes(picture) == ReadFileBytes(c.source));
    }
}
