// Differential test over the public picture corpora: every file either loads pixel for pixel as
// an independent decoder sees it, or is refused with the result its kind calls for.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "base/diagnostics.h"
#include "image/bmp_file.h"
#include "image/jpeg_file.h"
#include "image/png_file.h"
#include "image/tga_file.h"
#include "tests/image/pillow_reference.h"
#include "tests/support/test_support.h"

namespace {

// One row per reader: its name in the format column of expected.tsv, the reader, and the name
// of the row (PNG has two: LoadPng, and libpng reading every file, which LoadPng leaves to it
// only for some).
struct CorpusFormat {
    const char* name;
    PictureReader reader;
    const char* label;
};

void PrintTo(const CorpusFormat& format, std::ostream* out) {
    *out << format.label;
}

const CorpusFormat kCorpusFormats[] = {
    {"bmp", LoadBmp, "bmp"},
    {"png", LoadPng, "png"},
    {"png", LoadPngThroughLibpng, "png_libpng"},
    {"jpeg", LoadJpeg, "jpeg"},
    {"tga", LoadTga, "tga"},
};

// Files whose result differs from expected.tsv because the readers are stricter than the rules
// that table was worked out from: JPEG files whose later scans are missing are refused instead
// of loading with grey where they should be.
const std::map<std::string, std::string> kStricterResults = {
    // Multi-scan pictures cut short: the library reports the missing data while decompression
    // starts, which the reader counts like a report while the rows are decoded.
    {"jpeg-decoder/reftest/partial_progressive.jpg", "-2"},
    {"jpeg-pillow/truncated_jpeg.jpg", "-2"},
};

// Fuzzed files: only "loads or is refused as broken, without a crash or a leak" is expected of
// them, and the reference decoder's recovery from damage differs from the library's.
const std::string kCodesOnlyFolder = "jpeg-decoder/crashtest/";

// bmpsuite's bad files: how a reader treats them is its own choice (ours loads some of them,
// clamping a palette or ignoring a field), so only the result is checked.
const std::string kBadBmpFolder = "bmpsuite/b/";

// bmpsuite's good files must all be compared; elsewhere a file that neither reference decoder
// reads (a 2-bit BMP, odd bit fields, an unused TGA colour map) is checked by its result only.
const std::string kAlwaysComparedFolder = "bmpsuite/g/";

bool StartsWith(const std::string& path, const std::string& folder) {
    return path.rfind(folder, 0) == 0;
}

struct CorpusEntry {
    std::string path;      // relative to the corpus folder
    std::string expected;  // "0", "-2", "-4", "-5", or a choice the table leaves open
};

std::vector<CorpusEntry> EntriesOf(const std::string& corpus, const std::string& format) {
    std::vector<CorpusEntry> entries;
    std::ifstream in(corpus + "/expected.tsv");
    std::string line;
    std::getline(in, line);  // column names
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        CorpusEntry entry;
        std::string rowFormat;
        std::getline(fields, entry.path, '\t');
        std::getline(fields, rowFormat, '\t');
        std::getline(fields, entry.expected, '\t');
        if (rowFormat != format) continue;
        const auto stricter = kStricterResults.find(entry.path);
        if (stricter != kStricterResults.end()) entry.expected = stricter->second;
        entries.push_back(entry);
    }
    return entries;
}

// The result our readers give where the table leaves the choice open: greyscale and 16-bit PNG
// and restart-marker JPEG load; a BMP whose rows are shorter than its pixels is not supported.
bool ResultAllowed(const CorpusEntry& entry, int result) {
    if (StartsWith(entry.path, kCodesOnlyFolder)) {
        return result == 0 || result == kImageBadData || std::to_string(result) == entry.expected;
    }
    if (entry.expected == "0|-2") return result == 0;
    if (entry.expected == "refuse") return result == kImageNotSupported;
    return std::to_string(result) == entry.expected;
}

class CorpusTest : public testing::TestWithParam<CorpusFormat> {};

TEST_P(CorpusTest, LoadsAsTheReferenceDecoderOrRefusesByKind) {
    const std::string corpus = CorpusDir();
    ASSERT_FALSE(corpus.empty());
    const CorpusFormat& format = GetParam();
    const std::vector<CorpusEntry> entries = EntriesOf(corpus, format.name);
    ASSERT_FALSE(entries.empty());

    std::vector<std::string> paths;
    std::vector<std::string> compared;  // the files whose pixels are compared
    for (const CorpusEntry& entry : entries) {
        paths.push_back(corpus + "/" + entry.path);
        if (!StartsWith(entry.path, kCodesOnlyFolder)) compared.push_back(paths.back());
    }
    const std::vector<ReferencePicture> references = DecodeWithReference(format.name, compared);

    std::map<int, int> resultCounts;
    int matched = 0;
    int uncompared = 0;  // loaded, but no reference decoder reads them
    for (size_t i = 0; i < entries.size(); ++i) {
        const CorpusEntry& entry = entries[i];
        const PictureResult read = format.reader(paths[i].c_str());
        const int result = read.code;
        const PixelBlock& pixels = read.pixels;
        const int width = read.width;
        const int height = read.height;
        ++resultCounts[result];
        EXPECT_TRUE(ResultAllowed(entry, result))
            << entry.path << ": result " << result << ", expected " << entry.expected;
        if (result != kImageOk) {
            EXPECT_EQ(pixels, nullptr) << entry.path << ": a refused picture hands out a block";
            continue;
        }
        ASSERT_NE(pixels, nullptr) << entry.path;
        if (StartsWith(entry.path, kCodesOnlyFolder) || StartsWith(entry.path, kBadBmpFolder)) {
            continue;
        }
        const size_t reference = static_cast<size_t>(
            std::find(compared.begin(), compared.end(), paths[i]) - compared.begin());
        if (!references[reference].decoded && !StartsWith(entry.path, kAlwaysComparedFolder)) {
            ++uncompared;
            continue;
        }
        const std::string difference =
            FirstDifference(width, height, pixels.get(), references[reference]);
        EXPECT_EQ(difference, "") << entry.path;
        if (difference.empty()) ++matched;
    }

    std::string summary =
        std::string(format.label) + ": " + std::to_string(entries.size()) + " files;";
    for (const auto& [result, count] : resultCounts) {
        summary += " result " + std::to_string(result) + ": " + std::to_string(count) + ";";
    }
    summary += " equal to the reference: " + std::to_string(matched) +
               "; loaded without a reference: " + std::to_string(uncompared);
    RecordProperty("counts", summary);
    std::printf("%s\n", summary.c_str());
}

INSTANTIATE_TEST_SUITE_P(Formats, CorpusTest, testing::ValuesIn(kCorpusFormats),
                         [](const testing::TestParamInfo<CorpusFormat>& format) {
                             return std::string(format.param.label);
                         });

}  // namespace
