// Inputs the fuzz targets found, kept in tests/fixtures/fuzz/: each must be refused with its
// result and diagnostic. Under the sanitizer preset an overflow or a read outside a block on
// the way there fails the test as well.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "image/bmp_file.h"
#include "image/gif_file.h"
#include "image/jpeg_file.h"
#include "image/png_file.h"
#include "image/tga_file.h"
#include "image/webp_file.h"
#include "tests/image/picture_io.h"
#include "tests/support/test_support.h"

namespace {

struct FuzzFinding {
    const char* fixture;
    PictureReader reader;
    int expectedResult;
    const char* expectedDiagnostic;  // a part of the reader's line on standard output
};

const FuzzFinding kFindings[] = {
    // A width of 2^30 made the row stride, width * 3, overflow int before the side limit was
    // tested.
    {"bmp-width-times-three-overflows.bmp", LoadBmp, kImageTooLarge,
     "is too large: 1073741824 x 1 pixels; the limit is 10241 pixels a side.\n"},
    // A 76-byte file whose text chunk declares 760 MB: the library obtained and filled that
    // much before it met the end of the file. Chunks that cannot change the pixels are now
    // skipped unread.
    {"png-text-chunk-claims-760mb.png", LoadPng, kImageBadData, "Libpng error is occured.\n"},
    // A 69-byte file declaring 60000 x 60000 pixels: the 60000 row buffers, 14.4 GB, were
    // obtained before the first row was decoded. A canvas beyond the readers' pixel budget is
    // now refused from its header.
    {"png-declares-60000x60000.png", LoadPng, kImageTooLarge,
     "is too large: 60000 x 60000 pixels; the limit is 268435456 pixels in all.\n"},
    // A 359-byte GIF with a 13600 x 13621 screen and neither colour table: its 740 MB block was
    // obtained and cleared before the missing colours were noticed (seconds under the
    // sanitizers). The frame's colours and size are now checked first.
    {"gif-13600x13621-screen-without-colours.gif", LoadGif, kImageBadData, "data is broken.\n"},
    // The same in 46 bytes, reported as a time-out.
    {"gif-13344x13621-screen-without-colours.gif", LoadGif, kImageBadData, "data is broken.\n"},
    // A 784-byte GIF with a 6144 x 8192 screen whose frame's data is broken, reported as a
    // time-out while the machine was loaded: it is refused after its 200 MB block is obtained
    // and cleared (0.03 s natively, about a second under the sanitizers), as a picture of that
    // size must be; kept to hold the refusal.
    {"gif-6144x8192-screen-broken-data-time-out.gif", LoadGif, kImageBadData, "data is broken.\n"},
    // Files of 18 to 60 bytes whose ID field runs past the end: the reader sought past it, the
    // file's length could then not be told, and the check that the pixels fit was skipped, so
    // a block of up to 16 GB was obtained (time-outs under the sanitizers). The field is now
    // read, and a short one is short data.
    // A 286-byte WebP with a damaged first chunk name and an alpha chunk, reported as a time-out
    // while the machine was loaded: it is refused in 0.02 s natively and 1.7 s under the
    // sanitizers, after its 100 MB block is obtained; kept to hold the refusal.
    {"webp-damaged-alpha-chunk-time-out.webp", LoadWebp, kImageBadData, "data is broken.\n"},
    {"tga-id-field-beyond-the-end-1.tga", LoadTga, kImageBadData, "data is not enough.\n"},
    {"tga-id-field-beyond-the-end-2.tga", LoadTga, kImageBadData, "data is not enough.\n"},
    {"tga-id-field-beyond-the-end-3.tga", LoadTga, kImageBadData, "data is not enough.\n"},
    {"tga-id-field-beyond-the-end-4.tga", LoadTga, kImageBadData, "data is not enough.\n"},
    {"tga-id-field-beyond-the-end-5.tga", LoadTga, kImageBadData, "data is not enough.\n"},
    // Baseline files of 556 and 330 bytes declaring 65496 x 62211 and 65498 x 65481 pixels:
    // their 16 GB block was obtained before the data ran out at the first row (seconds and 2 GB
    // of shadow memory under the sanitizers). They are now refused by their size, before the
    // block, as larger than the reader takes.
    {"jpeg-556-bytes-declaring-65496x62211.jpg", LoadJpeg, kImageTooLarge,
     "is too large: 65496 x 62211 pixels; the limit is 268435456 pixels in all.\n"},
    {"jpeg-330-bytes-declaring-65498x65481.jpg", LoadJpeg, kImageTooLarge,
     "is too large: 65498 x 65481 pixels; the limit is 268435456 pixels in all.\n"},
};

}  // namespace

TEST(FuzzRegression, FoundInputsAreRefusedCleanly) {
    for (const FuzzFinding& finding : kFindings) {
        SCOPED_TRACE(finding.fixture);
        const std::string path =
            std::string(VELLUMAR_SOURCE_DIR) + "/tests/fixtures/fuzz/" + finding.fixture;
        ASSERT_TRUE(FileExists(path));
        const LoadResult load = LoadPicture(finding.reader, path);
        const std::string& output = load.output;
        EXPECT_EQ(load.result, finding.expectedResult);
        EXPECT_FALSE(load.pixels);
        EXPECT_NE(output.find(finding.expectedDiagnostic), std::string::npos) << output;
    }
}

// A damaged 613-byte file of the public corpora declares a progressive 49157 x 27397 picture.
// libjpeg buffers such a picture whole before its first row; it took 3.5 GB and minutes before
// the data ran out. It met the decoder's memory cap at once, and is now refused by its size
// before the library buffers anything.
TEST(FuzzRegression, AJpegWhoseHeaderAsksForGigabytesIsTooLarge) {
    const std::string corpus = CorpusDir();
    ASSERT_FALSE(corpus.empty());
    const std::string path =
        corpus + "/jpeg-decoder/crashtest/imagetestsuite/6903d4538fd33c8fd0ded32cb30d618e.jpg";
    const PictureResult read = LoadJpeg(path.c_str());
    const std::string output = StandardOutputText(read.detail);
    std::string libraryMessage;
    for (const CapturedOutput::Piece& piece : read.detail.pieces) {
        if (piece.toStandardError) libraryMessage += piece.text;
    }
    EXPECT_EQ(read.code, kImageTooLarge);
    EXPECT_FALSE(read.pixels);
    EXPECT_EQ(output, "File [" + path +
                          "] is too large: 49157 x 27397 pixels; the limit is 268435456 pixels "
                          "in all.\n");
    // The library's warning about its damaged markers stays; it never reached its memory cap.
    EXPECT_EQ(libraryMessage.find("Backing store not supported"), std::string::npos)
        << libraryMessage;
}

// A 54-byte lossless WebP of 14915 x 15361 pixels, reported as a time-out: a valid picture
// within the format's limits, and a lossless picture's pixels cannot be bounded by its file's
// size, so it loads whole (libwebp holds its own copy while it decodes: about 1.8 GB for a
// moment). Its red and green are 0 and its blue and alpha run from 0 to 255, as libwebp's
// dwebp writes it: the header's "no alpha" bit is only a hint, so the decoded alpha is kept.
TEST(FuzzRegression, ASmallLosslessWebPOfTwoHundredMegapixelsLoadsWhole) {
    const std::string path = std::string(VELLUMAR_SOURCE_DIR) +
                             "/tests/fixtures/fuzz/webp-54-bytes-lossless-14915x15361.webp";
    const PictureResult read = LoadWebp(path.c_str());
    ASSERT_EQ(read.code, kImageOk);
    const PixelBlock& block = read.pixels;
    const int width = read.width;
    const int height = read.height;
    ASSERT_TRUE(block);
    EXPECT_EQ(width, 14915);
    EXPECT_EQ(height, 15361);
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    size_t redOrGreen = 0;
    uint8_t lowest[4] = {255, 255, 255, 255};
    uint8_t highest[4] = {0, 0, 0, 0};
    for (size_t i = 0; i < pixels; ++i) {
        const uint8_t* pixel = block.get() + i * 4;
        redOrGreen += (pixel[0] != 0 || pixel[1] != 0) ? 1 : 0;
        for (int c = 2; c < 4; ++c) {
            lowest[c] = std::min(lowest[c], pixel[c]);
            highest[c] = std::max(highest[c], pixel[c]);
        }
    }
    EXPECT_EQ(redOrGreen, 0u);
    for (int c = 2; c < 4; ++c) {
        EXPECT_EQ(lowest[c], 0) << c;
        EXPECT_EQ(highest[c], 255) << c;
    }
}
