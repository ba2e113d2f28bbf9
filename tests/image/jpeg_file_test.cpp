/*
 * Checks LoadJpeg and SaveJpeg against libjpeg itself, against Pillow and against each other.
 * Reader tests build a file from computed samples, with libjpeg or with cjpeg and convert, load
 * it, and compare the pixels with Pillow's; truncated files must give a set result, an exact
 * diagnostic and no pixels. Writer tests save four-byte pixels, then load the file back, inspect
 * it with Pillow or compare its bytes with a file libjpeg wrote from packed rows. Each test works
 * in its own TempDir, and results are asserted before pixels are touched, since a failed load
 * leaves width and height at -1.
 */
#include "image/jpeg_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

// jpeglib.h uses size_t and FILE without including their headers.
#include <jpeglib.h>

#include <cstdio>

#include "base/diagnostics.h"
#include "tests/image/picture_io.h"
#include "tests/image/pillow_reference.h"
#include "tests/support/test_support.h"

namespace {

// A JPEG file built in a test with libjpeg: the given samples, quality 100.
struct JpegFixture {
    int width = 1;
    int height = 1;
    // Must agree with `components`: 1 for grey, 3 for RGB, 4 for CMYK. Both go to libjpeg as they
    // are, and a mismatch is a library error.
    J_COLOR_SPACE space = JCS_RGB;
    int components = 3;
    bool progressive = false;
    unsigned restartInterval = 0;  // MCUs between restart markers, 0 for none
    Bytes samples;                 // width * height * components, top row first
};

// Returns void because ASSERT_NE needs it; a failed open therefore leaves only this helper, and
// the calling test goes on to its next statement.
void WriteJpegFixture(const std::string& path, const JpegFixture& fixture) {
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    jpeg_compress_struct info{};
    jpeg_error_mgr error{};
    // The error manager has to be in place before jpeg_create_compress, which may already report
    // through it. The standard one ends the process on an error, so a fixture must describe a
    // picture libjpeg accepts.
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = static_cast<JDIMENSION>(fixture.width);
    info.image_height = static_cast<JDIMENSION>(fixture.height);
    info.input_components = fixture.components;
    info.in_color_space = fixture.space;
    // Chooses the file's colour space from in_color_space, so that is set first. It also resets
    // quality, scan script and restart interval, so the three settings below have to follow it.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 100, TRUE);
    if (fixture.progressive) jpeg_simple_progression(&info);
    info.restart_interval = fixture.restartInterval;
    jpeg_start_compress(&info, TRUE);
    const size_t rowBytes =
        static_cast<size_t>(fixture.width) * static_cast<size_t>(fixture.components);
    // libjpeg takes rows through pointers to non-const samples, and the fixture is const, so the
    // rows come from a copy.
    Bytes samples = fixture.samples;
    while (info.next_scanline < info.image_height) {
        // jpeg_write_scanlines advances next_scanline, which both ends the loop and finds the row:
        // 37 RGB pixels make 111 bytes, so row 2 starts at byte 222. The samples must hold
        // `height` such rows.
        JSAMPROW row = samples.data() + info.next_scanline * rowBytes;
        jpeg_write_scanlines(&info, &row, 1);
    }
    // Flushes the last coded data and the end marker to the file, so it comes before fclose.
    // Destroying the compressor does not close the file.
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::fclose(file);
}

// Samples that vary from pixel to pixel without being noise.
Bytes SmoothSamples(int width, int height, int components) {
    Bytes samples;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The cast wraps at 256: the last sample of a 37 x 21 RGB picture is 180 + 60 + 120 =
            // 360, stored as 104. The picture thus has a few sharp edges among its slopes.
            for (int c = 0; c < components; ++c)
                samples.push_back(static_cast<uint8_t>(x * 5 + y * 3 + c * 60));
        }
    }
    return samples;
}

// Samples that the coder cannot squeeze much: most of the file is scan data.
Bytes NoiseSamples(int width, int height) {
    Bytes samples(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    // A fixed seed gives the same bytes, and so the same cut points in the truncated files, on
    // every run.
    uint32_t state = 12345;
    for (uint8_t& sample : samples) {
        state = state * 1103515245u + 12345u;
        // Takes bits 16 to 23, because the low bits of such a generator repeat after short
        // periods. The first state is 3554416254, which gives the sample 220.
        sample = static_cast<uint8_t>(state >> 16);
    }
    return samples;
}

// Also checks, through LoadPicture, that the reader prints nothing. Test for kImageOk before
// calling Block() on the result: otherwise its sides are -1.
LoadResult LoadFile(const std::string& path) {
    return LoadPicture(LoadJpeg, path);
}

// `output` is replaced, not appended to, with what the writer printed, its last line finished.
int SaveFile(int width, int height, uint8_t* pixels, const std::string& path, std::string* output) {
    return SavePicture(SaveJpeg, width, height, pixels, path, output);
}

bool AllOpaque(const Bytes& rgba) {
    // Starts at the first alpha byte and steps a whole pixel. An empty block passes, so callers
    // check the load first.
    for (size_t i = 3; i < rgba.size(); i += 4) {
        if (rgba[i] != 255) return false;
    }
    return true;
}

// The largest difference of red, green or blue between two blocks of equal size.
int LargestColourDifference(const Bytes& a, const Bytes& b) {
    int largest = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        // Index 3 of each four is alpha and is skipped, so a saved alpha of 100 that loads as 255
        // does not count. The bytes are promoted to int, so the difference may be negative before
        // abs.
        if (i % 4 != 3) largest = std::max(largest, std::abs(a[i] - b[i]));
    }
    return largest;
}

TEST(JpegReader, ReadsBaselineProgressiveAndRestartMarkedFilesAlike) {
    // Neither side is a multiple of 8 or 16, so the right and bottom blocks are partly padding
    // that must not show up in the pixels.
    const int width = 37;
    const int height = 21;
    const Bytes samples = SmoothSamples(width, height, 3);
    struct Case {
        const char* name;
        bool progressive;
        unsigned restartInterval;
    };
    const Case cases[] = {
        {"baseline", false, 0},
        {"progressive", true, 0},
        {"restart marker after every MCU", false, 1},
    };
    TempDir dir;
    std::vector<Bytes> blocks;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.File(std::string(c.name) + ".jpg");
        WriteJpegFixture(path, {.width = width,
                                .height = height,
                                .progressive = c.progressive,
                                .restartInterval = c.restartInterval,
                                .samples = samples});
        const LoadResult load = LoadFile(path);
        // Has to stop the test here: Block() below would build a range from sides of -1 and no
        // pixels.
        ASSERT_EQ(load.result, kImageOk) << load.output;
        EXPECT_EQ(load.output, "");
        EXPECT_EQ(load.width, width);
        EXPECT_EQ(load.height, height);
        const Bytes block = load.Block();
        EXPECT_TRUE(AllOpaque(block));
        // The corner is held as blue, green, red, the reverse of the block's order: a first pixel
        // of 10, 20, 30 must give a corner of 30, 20, 10.
        EXPECT_EQ(Bytes(load.corner, load.corner + 3), (Bytes{block[2], block[1], block[0]}));
        EXPECT_EQ(FirstDifference(width, height, block.data(), DecodeWithReference("jpeg", path)),
                  "");
        blocks.push_back(block);
    }
    // The same coefficients, however they are ordered in the file, give the same pixels.
    EXPECT_EQ(blocks[1], blocks[0]);
    EXPECT_EQ(blocks[2], blocks[0]);
}

// A 24-bit PPM of a smooth picture with detail, for Debian's JPEG tools to encode.
Bytes PpmOf(int width, int height) {
    // A single newline must separate the 255 from the samples. For 37 x 21 the header is 13 bytes
    // and the samples 2331.
    const std::string header =
        "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    Bytes ppm(header.begin(), header.end());
    const Bytes samples = SmoothSamples(width, height, 3);
    ppm.insert(ppm.end(), samples.begin(), samples.end());
    return ppm;
}

TEST(JpegReader, DecodesGreyCmykArithmeticAndEverySamplingAsPillow) {
    TempDir dir;
    const std::string source = dir.File("source.ppm");
    WriteFileBytes(source, PpmOf(37, 21));
    const std::string in = ShellQuote(source);
    struct Case {
        const char* name;
        std::string command;  // writes the file named by the last argument
    };
    // Each command ends in a redirection, so appending the quoted path completes it. The names
    // serve only as trace labels; the files are numbered instead.
    const Case cases[] = {
        {"greyscale", "/usr/bin/cjpeg -grayscale " + in + " >"},
        {"arithmetic coding", "/usr/bin/cjpeg -arithmetic " + in + " >"},
        {"progressive arithmetic", "/usr/bin/cjpeg -arithmetic -progressive " + in + " >"},
        {"sampling 1x1", "/usr/bin/cjpeg -sample 1x1 " + in + " >"},
        {"sampling 2x1", "/usr/bin/cjpeg -sample 2x1 " + in + " >"},
        {"sampling 1x2", "/usr/bin/cjpeg -sample 1x2 " + in + " >"},
        {"sampling 4x1", "/usr/bin/cjpeg -sample 4x1 " + in + " >"},
        {"sampling 4x2", "/usr/bin/cjpeg -sample 4x2 " + in + " >"},
        {"sampling 3x2", "/usr/bin/cjpeg -sample 3x2 " + in + " >"},
        {"CMYK from ImageMagick (Adobe, inverted)",
         "/usr/bin/convert " + in + " -colorspace CMYK jpeg:- >"},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.File("case" + std::to_string(index++) + ".jpg");
        // A missing or failing tool fails the test here rather than being skipped.
        ASSERT_EQ(RunCommand(c.command + ShellQuote(path)).exitCode, 0);
        const LoadResult load = LoadFile(path);
        ASSERT_EQ(load.result, kImageOk) << load.output;
        EXPECT_EQ(load.output, "");
        // Equality is exact, with no tolerance: the reader must upsample chroma and convert
        // colours just as Pillow does.
        EXPECT_EQ(FirstDifference(load.width, load.height, load.pixels.get(),
                                  DecodeWithReference("jpeg", path)),
                  "");
    }
    // Grey and CMYK as libjpeg writes them itself.
    const JpegFixture fixtures[] = {
        {.width = 8,
         .height = 8,
         .space = JCS_GRAYSCALE,
         .components = 1,
         .samples = SmoothSamples(8, 8, 1)},
        {.width = 8,
         .height = 8,
         .space = JCS_CMYK,
         .components = 4,
         .samples = SmoothSamples(8, 8, 4)},
    };
    for (const JpegFixture& fixture : fixtures) {
        SCOPED_TRACE(fixture.components);
        // Both fixtures use this name; opening with "wb" empties the file before the second is
        // written.
        const std::string path = dir.File("fixture.jpg");
        WriteJpegFixture(path, fixture);
        const LoadResult load = LoadFile(path);
        ASSERT_EQ(load.result, kImageOk);
        EXPECT_EQ(FirstDifference(load.width, load.height, load.pixels.get(),
                                  DecodeWithReference("jpeg", path)),
                  "");
    }
}

TEST(JpegReader, RefusesBrokenFiles) {
    TempDir dir;
    const std::string whole = dir.File("whole.jpg");
    // Noise keeps the headers a small part of the file, so that a cut at half its length falls
    // within the scan data.
    WriteJpegFixture(whole, {.width = 64, .height = 64, .samples = NoiseSamples(64, 64)});
    const Bytes file = ReadFileBytes(whole);
    const Bytes withRestarts = [&] {
        const std::string path = dir.File("restarts.jpg");
        WriteJpegFixture(
            path,
            {.width = 64, .height = 64, .restartInterval = 2, .samples = NoiseSamples(64, 64)});
        return ReadFileBytes(path);
    }();
    const Bytes progressive = [&] {
        const std::string path = dir.File("progressive.jpg");
        WriteJpegFixture(
            path,
            {.width = 64, .height = 64, .progressive = true, .samples = NoiseSamples(64, 64)});
        return ReadFileBytes(path);
    }();

    struct Case {
        const char* name;
        Bytes file;
        const char* output;
    };
    // The shorter line is expected when no picture can be started from the file, the longer one
    // when the data ends after decoding could begin.
    const char* libraryError = "Libjpeg error is occured.\n";
    const char* notCompleted = "Libjpeg error is occured. Data is not completed.\n";
    const Case cases[] = {
        {"a PNG named jpg",
         {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13},
         libraryError},
        {"an empty file", {}, libraryError},
        {"tables only", {0xFF, 0xD8, 0xFF, 0xD9}, libraryError},
        {"cut in the middle of the scan",
         Bytes(file.begin(), file.begin() + static_cast<long>(file.size() / 2)), notCompleted},
        {"with restart markers, cut in the middle of the scan",
         Bytes(withRestarts.begin(),
               withRestarts.begin() + static_cast<long>(withRestarts.size() / 2)),
         notCompleted},
        // Its scans are read whole before the first row; the missing ones would come out grey.
        {"progressive, cut in the middle of its scans",
         Bytes(progressive.begin(),
               progressive.begin() + static_cast<long>(progressive.size() / 2)),
         notCompleted},
    };
    const std::string path = dir.File("broken.jpg");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFileBytes(path, c.file);
        const LoadResult load = LoadFile(path);
        EXPECT_EQ(load.result, kImageBadData);
        EXPECT_EQ(load.output, c.output);
        // Rows decoded before the cut must not be handed out as a partial picture.
        EXPECT_EQ(load.pixels, nullptr);
    }
    EXPECT_EQ(LoadFile(dir.File("missing.jpg")).result, kImageCannotOpen);
}

TEST(JpegReader, DecodesCorpusPairsOfTheSameCoefficientsAlike) {
    const std::string corpus = CorpusDir();
    // Without the corpus the test fails instead of passing with nothing compared.
    ASSERT_FALSE(corpus.empty());
    const std::pair<const char*, const char*> pairs[] = {
        {"jpeg-decoder/reftest/mozilla/jpg-progressive.jpg",
         "jpeg-decoder/reftest/mozilla/jpg-size-32x32.jpg"},
        {"jpeg-libjpeg-turbo/testimgari.jpg", "jpeg-libjpeg-turbo/testimgint.jpg"},
        {"jpeg-decoder/reftest/extraneous-data.jpg",
         "jpeg-decoder/reftest/mozilla/jpg-size-16x16.jpg"},
        {"jpeg-pillow/truncated_app14.jpg", "jpeg-pillow/pil_sample_rgb.jpg"},
    };
    for (const auto& [first, second] : pairs) {
        SCOPED_TRACE(first);
        const LoadResult a = LoadFile(corpus + "/" + first);
        const LoadResult b = LoadFile(corpus + "/" + second);
        ASSERT_EQ(a.result, kImageOk);
        ASSERT_EQ(b.result, kImageOk);
        // Sides are compared first, since blocks of 8 x 2 and 2 x 8 have equal lengths and could
        // match byte for byte.
        ASSERT_EQ(a.width, b.width);
        ASSERT_EQ(a.height, b.height);
        EXPECT_EQ(a.Block(), b.Block());
    }
}

// A picture whose colours change slowly, so that halved chroma loses little of it.
Bytes GradientRgba(int width, int height, uint8_t alpha) {
    Bytes rgba;
    rgba.reserve(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Red fits a byte up to x = 39 (20 + 39 * 6 = 254) and wraps from x = 40; green wraps
            // from y = 41. Tests that allow a small colour difference need sides below that; a
            // width of 30 reaches only 194.
            rgba.push_back(static_cast<uint8_t>(20 + x * 6));
            rgba.push_back(static_cast<uint8_t>(200 - y * 5));
            rgba.push_back(static_cast<uint8_t>(90 + x * 2 + y * 3));
            rgba.push_back(alpha);
        }
    }
    return rgba;
}

TEST(JpegWriter, SavedPicturesLoadBackCloseToTheOriginal) {
    TempDir dir;
    for (const auto& [width, height] :
         std::vector<std::pair<int, int>>{{1, 1}, {16, 16}, {30, 14}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        const Bytes original = GradientRgba(width, height, 100);
        // The writer gets a non-const pointer, so it works on a copy and the comparison below
        // shows that it left the pixels alone.
        Bytes block = original;
        const std::string path = dir.File("round.jpg");
        std::string output;
        ASSERT_EQ(SaveFile(width, height, block.data(), path, &output), kImageOk);
        EXPECT_EQ(output, "");
        EXPECT_EQ(block, original);
        const LoadResult load = LoadFile(path);
        ASSERT_EQ(load.result, kImageOk);
        ASSERT_EQ(load.width, width);
        ASSERT_EQ(load.height, height);
        EXPECT_TRUE(AllOpaque(load.Block()));
        // Halved chroma and rounding cost a little colour even at quality 100, hence the margin of
        // 6.
        EXPECT_LE(LargestColourDifference(load.Block(), original), 6);
        EXPECT_EQ(
            FirstDifference(width, height, load.pixels.get(), DecodeWithReference("jpeg", path)),
            "");
    }
}

TEST(JpegWriter, WritesBaselineQuality100WithHalvedChroma) {
    TempDir dir;
    Bytes block = GradientRgba(16, 16, 255);
    const std::string path = dir.File("out.jpg");
    std::string output;
    ASSERT_EQ(SaveFile(16, 16, block.data(), path, &output), kImageOk);
    const CommandResult described = RunCommand(
        "/usr/bin/python3 -c " +
        ShellQuote(
            "import sys\nfrom PIL import Image, JpegImagePlugin\nim = Image.open(sys.argv[1])\n"
            "values = sorted({v for table in im.quantization.values() for v in table})\n"
            "print(im.mode, len(im.quantization), values, JpegImagePlugin.get_sampling(im),"
            " 'progressive' in im.info, im.info.get('jfif_version'))") +
        " " + ShellQuote(path));
    // In order: RGB mode, two quantization tables, 1 as their only value, sampling 2 (Pillow's
    // number for 4:2:0), not progressive, JFIF 1.1. Quality 100 scales each table entry to 0,
    // which libjpeg raises to 1.
    EXPECT_EQ(described.output, "RGB 2 [1] 2 False (1, 1)\n");
}

TEST(JpegWriter, DropsAlphaAndKeepsTheColourOfTransparentPixels) {
    struct Case {
        uint8_t red, green, blue;
    };
    TempDir dir;
    // The two colours catch different mistakes: white at alpha 0 would turn black if multiplied by
    // alpha, and 200,0,0 would turn white if blended over a white ground.
    for (const Case& c : {Case{255, 255, 255}, Case{200, 0, 0}}) {
        SCOPED_TRACE(std::to_string(c.red) + "," + std::to_string(c.green) + "," +
                     std::to_string(c.blue));
        Bytes block;
        for (int i = 0; i < 64; ++i) block.insert(block.end(), {c.red, c.green, c.blue, 0});
        const std::string path = dir.File("clear.jpg");
        std::string output;
        ASSERT_EQ(SaveFile(8, 8, block.data(), path, &output), kImageOk);
        const LoadResult load = LoadFile(path);
        ASSERT_EQ(load.result, kImageOk);
        Bytes expected;
        for (int i = 0; i < 64; ++i) expected.insert(expected.end(), {c.red, c.green, c.blue, 255});
        EXPECT_TRUE(AllOpaque(load.Block()));
        // One flat colour has no detail to lose, so only rounding in the colour conversion is
        // allowed for.
        EXPECT_LE(LargestColourDifference(load.Block(), expected), 2);
    }
}

// The writer hands the library the block's four-byte rows where they lie; the file must be the
// one libjpeg writes from the packed R,G,B rows of the same picture at quality 100, whatever the
// fourth byte holds, for sides that are and are not multiples of the library's blocks.
TEST(JpegWriter, WritesTheBlockAsItsPackedRowsWould) {
    TempDir dir;
    for (const auto& [width, height] :
         std::vector<std::pair<int, int>>{{1, 1}, {17, 9}, {64, 33}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        Bytes block = GradientRgba(width, height, 255);
        Bytes packed;
        for (size_t i = 0; i < block.size(); i += 4) {
            // Gives neighbouring pixels different fourth bytes: 0, 28, 56 and so on, wrapping at
            // 256, so pixel 10 gets 280 - 256 = 24. Any of them leaking into the coded colours
            // would change the file.
            block[i + 3] = static_cast<uint8_t>(i * 7);
            packed.insert(packed.end(), {block[i], block[i + 1], block[i + 2]});
        }
        const Bytes original = block;
        std::string output;
        ASSERT_EQ(SaveFile(width, height, block.data(), dir.File("block.jpg"), &output), kImageOk);
        // The remaining fields keep their defaults: RGB, three components, baseline, no restart
        // markers. Changing those defaults would break the byte comparison below.
        JpegFixture fixture;
        fixture.width = width;
        fixture.height = height;
        fixture.samples = packed;
        WriteJpegFixture(dir.File("packed.jpg"), fixture);
        EXPECT_EQ(block, original);
        EXPECT_EQ(ReadFileBytes(dir.File("block.jpg")), ReadFileBytes(dir.File("packed.jpg")));
    }
}

TEST(JpegWriter, LibraryErrorsEndTheCallNotTheProgram) {
    TempDir dir;
    // Large enough for 70000 x 1 and 1 x 70000, the biggest sizes below, so the refusal rests on
    // the size and not on a short block.
    Bytes block(70000 * 4, 128);
    struct Case {
        int width, height;
    };
    // libjpeg takes sides from 1 to 65500, so each of these has one side out of range.
    for (const Case& c : {Case{0, 1}, Case{1, 0}, Case{70000, 1}, Case{1, 70000}, Case{-5, 1}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        std::string output;
        // Getting a result back is itself part of the test, as libjpeg's standard error handler
        // would exit the process.
        EXPECT_EQ(SaveFile(c.width, c.height, block.data(), dir.File("bad.jpg"), &output),
                  kImageBadData);
        EXPECT_EQ(output, "Libjpeg error is occured. Data is not completed.\n");
    }
    // The next picture is written as usual.
    std::string output;
    EXPECT_EQ(SaveFile(2, 2, block.data(), dir.File("good.jpg"), &output), kImageOk);
    EXPECT_EQ(LoadFile(dir.File("good.jpg")).result, kImageOk);
}

TEST(JpegWriter, ReportsAFileThatCannotBeCreated) {
    TempDir dir;
    Bytes block = GradientRgba(2, 2, 255);
    // Nothing creates the directory "missing", so the file cannot be opened. The line printed is
    // the same as for a library error; only the result code tells the two apart.
    const std::string path = dir.File("missing/out.jpg");
    std::string output;
    EXPECT_EQ(SaveFile(2, 2, block.data(), path, &output), kImageCannotOpen);
    EXPECT_EQ(output, "Libjpeg error is occured. Data is not completed.\n");
    EXPECT_FALSE(FileExists(path));
}

}  // namespace
