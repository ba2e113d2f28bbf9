// Every TGA file of the public corpora either loads exactly as an independent decoder sees it,
// or is refused with the result its kind calls for.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "image/tga_file.h"
#include "tests/support/test_support.h"

namespace {

// One line of the table: a file's path under the corpus folder and the result LoadTga must return
// for it, kept as text.
struct CorpusRow {
    std::string path;
    std::string expected;
};

// Reads path, format and expected result from the first three tab-separated columns and keeps the
// TGA lines. A table that cannot be opened gives an empty list, which the count check in the test
// catches.
std::vector<CorpusRow> TgaRows(const std::string& corpus) {
    std::vector<CorpusRow> rows;
    std::ifstream table(corpus + "/expected.tsv");
    std::string line;
    std::getline(table, line);  // column names
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        CorpusRow row;
        std::string format;
        std::getline(fields, row.path, '\t');
        std::getline(fields, format, '\t');
        std::getline(fields, row.expected, '\t');
        if (format == "tga") rows.push_back(row);
    }
    return rows;
}

// Pillow misreads run-length packets that run across row ends; ImageMagick reads them right.
bool NeedsMagick(const std::string& path) {
    return path.find("tga-image-rs/testsuite/") != std::string::npos;
}

}  // namespace

TEST(TgaCorpus, EveryFileLoadsAsTheReferenceDecoderSeesItOrIsRefusedAsExpected) {
    const std::string corpus = CorpusDir();
    if (corpus.empty()) GTEST_SKIP() << "picture corpus not found";
    const std::vector<CorpusRow> rows = TgaRows(corpus);
    // A fixed count keeps a missing table or lost lines from passing as a test with nothing to do.
    ASSERT_EQ(rows.size(), 53u);

    TempDir dir;
    int loaded = 0;
    for (const CorpusRow& row : rows) {
        SCOPED_TRACE(row.path);
        const std::string path = corpus + "/" + row.path;
        PixelBlock block;
        int width = 0;
        int height = 0;
        // Captured and dropped: the reader may print messages, which this test does not compare.
        testing::internal::CaptureStdout();
        const int result = LoadTga(path.c_str(), &block, &width, &height, nullptr);
        testing::internal::GetCapturedStdout();
        ASSERT_EQ(std::to_string(result), row.expected);
        if (result != 0) continue;
        ++loaded;

        const std::string raw = dir.File("reference.rgba");
        const CommandResult decoded =
            RunCommand(std::string(VELLUMAR_SOURCE_DIR) + "/tests/oracles/decode_rgba.py " +
                       (NeedsMagick(row.path) ? "--magick " : "") + ShellQuote(path) + " " +
                       ShellQuote(raw));
        ASSERT_EQ(decoded.exitCode, 0) << decoded.output;
        // The decoder script prints width, a space and height; comparing them first makes the
        // later index arithmetic valid for both buffers.
        ASSERT_EQ(decoded.output, std::to_string(width) + " " + std::to_string(height) + "\n");
        const Bytes reference = ReadFileBytes(raw);
        const size_t bytes = static_cast<size_t>(width) * height * 4;
        ASSERT_EQ(reference.size(), bytes);
        for (size_t i = 0; i < bytes; ++i) {
            if (block[i] != reference[i]) {
                // With a width of 10, byte 46 belongs to pixel 11, at (1, 1), and is its channel
                // 2, blue.
                const size_t pixel = i / 4;
                FAIL() << "first difference at pixel (" << pixel % width << ", " << pixel / width
                       << ") channel " << i % 4 << ": ours " << int(block[i]) << ", reference "
                       << int(reference[i]);
            }
        }
    }
    // Pins how many files reached the pixel comparison; the other 41 end at the result check.
    EXPECT_EQ(loaded, 12);
}
