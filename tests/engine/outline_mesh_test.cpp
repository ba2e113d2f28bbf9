// The outline mesh: its pieces, and the accessory written from them in a conversion.
#include "engine/outline_mesh.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/accessory_writer.h"
#include "engine/convert_file.h"
#include "image/tga_file.h"
#include "tests/support/recording_host.h"
#include "tests/support/test_support.h"

namespace {

// Transparent white with opaque blocks from (left, top) to (right, bottom) exclusive.
Bytes WithBlocks(int width, int height, std::initializer_list<PixelRect> blocks) {
    Bytes rgba(static_cast<size_t>(width) * height * 4, 255);
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 0;
    for (const PixelRect& b : blocks) {
        for (int y = b.top; y < b.bottom; ++y) {
            for (int x = b.left; x < b.right; ++x) {
                rgba[(static_cast<size_t>(y) * width + x) * 4 + 3] = 255;
            }
        }
    }
    return rgba;
}

bool Overlap(const PixelRect& a, const PixelRect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

}  // namespace

TEST(TraceOutline, APictureWithNothingToCutIsOneWholePiece) {
    const Bytes opaque = WithBlocks(7, 5, {{0, 0, 7, 5}});
    const Bytes empty = WithBlocks(7, 5, {});
    for (const Bytes* rgba : {&opaque, &empty}) {
        const OutlineMesh mesh = TraceOutline(rgba->data(), 7, 5);
        ASSERT_EQ(mesh.pieces.size(), 1u);
        const PixelRect& whole = mesh.pieces[0];
        EXPECT_TRUE(whole.left == 0 && whole.top == 0 && whole.right == 7 && whole.bottom == 5);
    }
}

TEST(TraceOutline, SeparatePartsBecomeSeparatePiecesWithAOnePixelMargin) {
    // Two blocks far apart in a 100 x 40 picture: cells of one pixel.
    const Bytes rgba = WithBlocks(100, 40, {{10, 10, 20, 30}, {60, 5, 90, 15}});
    const OutlineMesh mesh = TraceOutline(rgba.data(), 100, 40);
    EXPECT_EQ(mesh.cellSize, 1);
    ASSERT_EQ(mesh.pieces.size(), 2u);
    const PixelRect expected[] = {{59, 4, 91, 16}, {9, 9, 21, 31}};
    for (const PixelRect& piece : mesh.pieces) {
        bool found = false;
        for (const PixelRect& e : expected) {
            found = found || (piece.left == e.left && piece.top == e.top &&
                              piece.right == e.right && piece.bottom == e.bottom);
        }
        EXPECT_TRUE(found) << piece.left << "," << piece.top << " " << piece.right << ","
                           << piece.bottom;
    }
    // A part at the picture's edge is cut there.
    const Bytes corner = WithBlocks(30, 30, {{0, 0, 5, 5}});
    const OutlineMesh cornerMesh = TraceOutline(corner.data(), 30, 30);
    ASSERT_EQ(cornerMesh.pieces.size(), 1u);
    EXPECT_EQ(cornerMesh.pieces[0].right, 6);
    EXPECT_EQ(cornerMesh.pieces[0].left, 0);
}

// Larger pictures take cells of several pixels: a visible pixel on a cell's last or first row or
// column reaches into the cell beside it, and the picture's last cell may be narrower than the
// rest. 1000 and 1001 pixels along give cells of 8.
TEST(TraceOutline, TheOnePixelMarginReachesAcrossCellBorders) {
    struct Row {
        int width, height, x, y;
        PixelRect expected;
    };
    const Row rows[] = {
        {1000, 40, 15, 7, {8, 0, 24, 16}},          // last column and row of a cell
        {1000, 40, 16, 8, {8, 0, 24, 16}},          // first column and row of the next one
        {1000, 40, 20, 12, {16, 8, 24, 16}},        // inside a cell: that cell alone
        {1001, 40, 1000, 39, {992, 32, 1001, 40}},  // the narrow last cell, at the corner
        {40, 1001, 0, 1000, {0, 992, 8, 1001}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.x) + ", " + std::to_string(row.y));
        const Bytes rgba =
            WithBlocks(row.width, row.height, {{row.x, row.y, row.x + 1, row.y + 1}});
        const OutlineMesh mesh = TraceOutline(rgba.data(), row.width, row.height);
        EXPECT_EQ(mesh.cellSize, 8);
        ASSERT_EQ(mesh.pieces.size(), 1u);
        const PixelRect& piece = mesh.pieces[0];
        EXPECT_EQ(piece.left, row.expected.left);
        EXPECT_EQ(piece.top, row.expected.top);
        EXPECT_EQ(piece.right, row.expected.right);
        EXPECT_EQ(piece.bottom, row.expected.bottom);
    }
    // One transparent pixel, found in the last row only, still cuts an outline; here the margin
    // covers everything, so it is the whole picture in one piece.
    Bytes nearlyOpaque = WithBlocks(1000, 40, {{0, 0, 1000, 40}});
    nearlyOpaque[(39 * 1000 + 999) * 4 + 3] = 0;
    const OutlineMesh mesh = TraceOutline(nearlyOpaque.data(), 1000, 40);
    EXPECT_EQ(mesh.cellSize, 8);
    ASSERT_EQ(mesh.pieces.size(), 1u);
    EXPECT_EQ(mesh.pieces[0].right, 1000);
    EXPECT_EQ(mesh.pieces[0].bottom, 40);
}

TEST(TraceOutline, ACheckerboardStaysUnderTheCapWithoutOverlaps) {
    constexpr int kSide = 512;
    Bytes rgba(kSide * kSide * 4, 0);
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            if ((x / 3 + y / 5) % 2 == 0 && (x * 7 + y) % 11 < 2) {
                rgba[(static_cast<size_t>(y) * kSide + x) * 4 + 3] = 255;
            }
        }
    }
    const OutlineMesh mesh = TraceOutline(rgba.data(), kSide, kSide);
    EXPECT_LE(mesh.pieces.size(), kMaxOutlinePieces);
    for (size_t i = 0; i < mesh.pieces.size(); ++i) {
        for (size_t j = i + 1; j < mesh.pieces.size(); ++j) {
            ASSERT_FALSE(Overlap(mesh.pieces[i], mesh.pieces[j])) << i << " " << j;
        }
    }
}

// A conversion asked for the outline writes it; the accessory is this program's own, so the
// next conversion replaces it without a backup, while a user's edit beyond a number is kept.
TEST(TraceOutline, TheConversionWritesTheOutlineAsItsOwnAccessory) {
    TempDir dir;
    const std::string picture = dir.File("sign.tga");
    Bytes rgba = WithBlocks(40, 30, {{5, 5, 15, 25}, {25, 5, 35, 10}});
    ASSERT_EQ(SaveTga(40, 30, rgba.data(), picture.c_str()), 0);
    ConversionOptions options;
    options.fitOutline = 1;
    RecordingHost host;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(IsConverted(ConvertOneFile(picture.c_str(), options, host)));
    const std::string text = AsString(ReadFileBytes(dir.File("sign.x")));
    EXPECT_NE(text.find("Mesh {\r\n 8;\r\n"), std::string::npos) << text;
    EXPECT_TRUE(IsOwnAccessoryText(text));
    ASSERT_TRUE(IsConverted(ConvertOneFile(picture.c_str(), options, host)));
    EXPECT_FALSE(FileExists(dir.File("sign.x.org")));

    // Without the option the same picture is the rectangle again.
    options.fitOutline = 0;
    ASSERT_TRUE(IsConverted(ConvertOneFile(picture.c_str(), options, host)));
    EXPECT_NE(AsString(ReadFileBytes(dir.File("sign.x"))).find("Mesh {\r\n 4;\r\n"),
              std::string::npos);
    EXPECT_FALSE(FileExists(dir.File("sign.x.org")));

    // An outline of the most pieces, far larger than a rectangle's text, is still recognised.
    Bytes scattered = WithBlocks(700, 700, {});
    // Three slanted stripes: every row of cells has its own runs.
    for (int y = 0; y < 700; ++y) {
        for (int stripe = 0; stripe < 3; ++stripe) {
            const int left = (y / 3 + stripe * 230) % 680;
            for (int x = left; x < left + 12; ++x) scattered[(y * 700 + x) * 4 + 3] = 255;
        }
    }
    const std::string large = dir.File("large.tga");
    ASSERT_EQ(SaveTga(700, 700, scattered.data(), large.c_str()), 0);
    options.fitOutline = 1;
    ASSERT_TRUE(IsConverted(ConvertOneFile(large.c_str(), options, host)));
    ASSERT_TRUE(IsConverted(ConvertOneFile(large.c_str(), options, host)));
    testing::internal::GetCapturedStdout();
    EXPECT_GT(ReadFileBytes(dir.File("large.x")).size(), 64u * 1024);
    EXPECT_FALSE(FileExists(dir.File("large.x.org")));

    std::string edited = text;
    edited.insert(edited.find(" MeshNormals"), " // a note\r\n");
    EXPECT_FALSE(IsOwnAccessoryText(edited));
    std::string oddCount = text;
    oddCount.replace(oddCount.find(" 8;"), 3, " 7;");
    EXPECT_FALSE(IsOwnAccessoryText(oddCount));
}

// Both switches work on what the texture holds: a JPEG copy holds no alpha, so it gets neither.
TEST(TraceOutline, AJpegCopyKeepsTheRectangleAndItsColours) {
    for (const int format : {kFormatTga, kFormatBmp, kFormatPng, kFormatJpg}) {
        ConversionOptions options;
        options.convertImage = 1;
        options.outputFormat = format;
        options.edgeFill = 1;
        options.fitOutline = 1;
        const ConversionPlan plan = PlanConversion("/art/sign.gif", options, nullptr);
        EXPECT_EQ(plan.edgeFill, format != kFormatJpg) << format;
        EXPECT_EQ(plan.fitOutline, format != kFormatJpg) << format;
    }
    // Without a copy the accessory shows the picture itself, whose alpha is followed.
    ConversionOptions asItIs;
    asItIs.fitOutline = 1;
    asItIs.edgeFill = 1;
    const ConversionPlan plan = PlanConversion("/art/sign.png", asItIs, nullptr);
    EXPECT_TRUE(plan.fitOutline);
    EXPECT_FALSE(plan.edgeFill);  // the passes and the fill belong to a converted copy
}
