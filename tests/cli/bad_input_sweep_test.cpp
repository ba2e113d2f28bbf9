// Damaged pictures through the front end: every picture of the corpus and of tests/fixtures is
// cut short at sixteen evenly spaced lengths and has its header bytes flipped one at a time.
// Every damaged copy the program cannot read must be refused with a reader's result and the
// diagnostic line that goes with it, must leave no converted copy, accessory or effect file
// behind, and the program must never crash. A cut that removes picture data from a picture that
// loads whole must be refused.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "strings/load_text.h"
#include "strings/outcome_text.h"
#include "strings/string_ids.h"
#include "tests/support/test_support.h"

namespace {

enum class Format { kTga, kBmp, kPng, kJpeg, kWebp, kGif };

constexpr Format kFormats[] = {Format::kTga,  Format::kBmp,  Format::kPng,
                               Format::kJpeg, Format::kWebp, Format::kGif};

struct Fixture {
    std::string path;
    Format format;
};

// One row of a reader's failure table: the result and its diagnostic line on standard output,
// "%s" standing for the path; an empty line for a failure that prints none. A picture too large
// has the line kTooLargeLine, followed by its size and the limit.
struct FailureRow {
    int result;
    const char* line;
};

constexpr char kTooLargeLine[] = "File [%s] is too large: ";

// Whether the reason is one of a picture too large, with its size, in either language: the
// table's text up to its first figure.
bool IsTooLargeReason(const std::string& reason) {
    for (const int id : {IDS_REASON_TOO_LARGE_SIDE, IDS_REASON_TOO_LARGE_PIXELS}) {
        for (const UiLanguage language : {UiLanguage::kJapanese, UiLanguage::kEnglish}) {
            const std::string text = LoadTextUtf8(id, language);
            if (reason.rfind(text.substr(0, text.find("%1")), 0) == 0) return true;
        }
    }
    return false;
}

const std::vector<FailureRow>& FailureTable(Format format) {
    static const std::vector<FailureRow> tga = {
        {-2, ""},
        {-2, "File [%s] is not TGA."},
        {-2, "File [%s] data is not enough."},
        {-2, "File [%s] data is broken."},
        {-4, "File [%s] is not supported."},
        {-4, ""},
        {-5, kTooLargeLine},  // beyond the readers' pixel budget
        {-3, "TGAFile memory allocate error."},
    };
    static const std::vector<FailureRow> bmp = {
        {-2, ""},
        {-2, "File [%s] is not BMP."},
        {-2, "File [%s] data is not enough."},
        {-2, "File [%s] data is broken."},
        {-4, "File [%s] is not supported. Please use 24bit or 32bit BMP or small size."},
        {-5, kTooLargeLine},
        {-3, "BMPFile memory allocate error."},
    };
    static const std::vector<FailureRow> png = {
        {-2, "Libpng error is occured."},
        {-5, kTooLargeLine},
        {-3, "Libpng memory allocate error."},
        {-3, "PNGFile memory allocate error."},
    };
    static const std::vector<FailureRow> jpeg = {
        {-2, ""},
        {-2, "Libjpeg error is occured."},
        {-2, "Libjpeg error is occured. Data is not completed."},
        {-5, kTooLargeLine},
        {-3, "Libjpeg memory allocate error."},
    };
    static const std::vector<FailureRow> webp = {
        {-2, "File [%s] is not WebP."},
        {-2, "File [%s] data is broken."},
        {-5, kTooLargeLine},
        {-3, "WebPFile memory allocate error."},
    };
    static const std::vector<FailureRow> gif = {
        {-2, "File [%s] is not GIF."},
        {-2, "File [%s] data is broken."},
        {-5, kTooLargeLine},
        {-3, "GIFFile memory allocate error."},
    };
    switch (format) {
        case Format::kTga:
            return tga;
        case Format::kBmp:
            return bmp;
        case Format::kPng:
            return png;
        case Format::kWebp:
            return webp;
        case Format::kGif:
            return gif;
        case Format::kJpeg:
            break;
    }
    return jpeg;
}

const char* ExtensionOf(Format format) {
    switch (format) {
        case Format::kTga:
            return "tga";
        case Format::kBmp:
            return "bmp";
        case Format::kPng:
            return "png";
        case Format::kWebp:
            return "webp";
        case Format::kGif:
            return "gif";
        case Format::kJpeg:
            break;
    }
    return "jpg";
}

// The front end's words for a reader's result (the reason in "failed: PATH (...)").
// The reader's result behind the reason the command-line program printed, in either language.
int ResultOfReason(const std::string& reason) {
    const std::pair<OutcomeReason, int> rows[] = {
        {OutcomeReason::kPictureMissing, -1},  {OutcomeReason::kPictureBroken, -2},
        {OutcomeReason::kPictureNoMemory, -3}, {OutcomeReason::kPictureNotSupported, -4},
        {OutcomeReason::kPictureTooLarge, -5},
    };
    if (IsTooLargeReason(reason)) return -5;
    for (const auto& [outcome, result] : rows) {
        for (const UiLanguage language : {UiLanguage::kJapanese, UiLanguage::kEnglish}) {
            if (reason == ReasonText(outcome, language)) return result;
        }
    }
    return 0;
}

uint32_t Le16(const Bytes& b, size_t at) {
    return b[at] | (b[at + 1] << 8);
}
uint32_t Le32(const Bytes& b, size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
uint32_t Be32(const Bytes& b, size_t at) {
    return (static_cast<uint32_t>(b[at]) << 24) | (b[at + 1] << 16) | (b[at + 2] << 8) | b[at + 3];
}

// The length below which a file that loads whole no longer holds all of its picture, worked out
// from the format itself; 0 when it cannot be told, which exempts the file's cuts.
size_t PictureEnd(const Bytes& b, Format format) {
    switch (format) {
        case Format::kTga: {
            if (b.size() < 18) return 0;
            const size_t pixelBytes = (b[16] + 7u) / 8;
            const size_t pixels = static_cast<size_t>(Le16(b, 12)) * Le16(b, 14);
            // The ID field and the colour map come before the pixels.
            size_t at = 18 + b[0] + (b[1] == 1 ? Le16(b, 5) * ((b[7] + 7u) / 8) : 0);
            if (b[2] >= 1 && b[2] <= 3) return at + pixels * pixelBytes;
            // Run-length packets: walk them to the last pixel.
            for (size_t done = 0; done < pixels;) {
                if (at >= b.size()) return 0;
                const size_t count = (b[at] & 0x7F) + 1u;
                at += 1 + ((b[at] & 0x80) != 0 ? pixelBytes : count * pixelBytes);
                done += count;
            }
            return at;
        }
        case Format::kBmp: {
            if (b.size() < 54) return 0;
            // Run-length data may end early by its own marks; those cuts are exempt.
            if (Le32(b, 14) >= 40 && (Le32(b, 30) == 1 || Le32(b, 30) == 2)) return 0;
            const bool core = Le32(b, 14) == 12;
            const size_t width = core ? Le16(b, 18) : Le32(b, 18);
            const int32_t height =
                core ? static_cast<int32_t>(Le16(b, 20)) : static_cast<int32_t>(Le32(b, 22));
            const size_t bits = core ? Le16(b, 24) : Le16(b, 28);
            const size_t rowBytes = (width * bits + 31) / 32 * 4;
            const size_t rows =
                static_cast<size_t>(height < 0 ? -static_cast<int64_t>(height) : height);
            return std::max<size_t>(Le32(b, 10), 54) + rowBytes * rows;
        }
        case Format::kWebp:
            // The RIFF container says how long the file is.
            return b.size() < 8 ? 0 : 8 + static_cast<size_t>(Le32(b, 4));
        case Format::kGif: {
            // Near the end of the first frame's data: past the screen's colour table, the
            // extensions before the frame, the frame's header and colour table, up to its
            // fourth data byte from the end. The reader loads a frame whose data ends early once
            // every pixel is decoded; the last four bytes may hold no more than an end code, a
            // clear code before it and padding, so only a cut before them must remove pixels.
            auto skipBlocks = [&](size_t at) {
                while (at < b.size() && b[at] != 0) at += 1 + b[at];
                return at + 1;
            };
            if (b.size() < 13) return 0;
            size_t at = 13 + ((b[10] & 0x80) != 0 ? 3u << ((b[10] & 7) + 1) : 0);
            while (at < b.size() && b[at] == 0x21) at = skipBlocks(at + 2);
            if (at + 10 > b.size() || b[at] != 0x2C) return 0;
            const uint8_t flags = b[at + 9];
            at += 10 + ((flags & 0x80) != 0 ? 3u << ((flags & 7) + 1) : 0) + 1;
            std::vector<size_t> dataBytes;
            for (; at < b.size() && b[at] != 0; at += 1 + b[at]) {
                for (size_t i = at + 1; i <= at + b[at] && i < b.size(); ++i)
                    dataBytes.push_back(i);
            }
            return dataBytes.size() < 4 ? 0 : dataBytes[dataBytes.size() - 4] + 1;
        }
        case Format::kPng: {
            // The end of the last IDAT chunk that carries data, its CRC included.
            size_t end = 0;
            for (size_t at = 8; at + 12 <= b.size();) {
                const size_t length = Be32(b, at);
                if (std::memcmp(&b[at + 4], "IDAT", 4) == 0 && length > 0) end = at + 12 + length;
                at += 12 + length;
            }
            return end;
        }
        case Format::kJpeg: {
            // Only a sequential picture with one scan is decoded row by row as it is read; one
            // of several scans is read whole before the first row, where this sweep does not
            // work out which cuts remove picture data, so those are exempt (the reader refuses
            // the ones the library reports as cut short). The picture ends with the first
            // marker after the scan's data other than a restart marker; the last byte there may
            // hold only padding bits.
            size_t at = 2;
            while (at + 4 <= b.size() && b[at] == 0xFF) {
                const uint8_t marker = b[at + 1];
                if (marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE) return 0;
                at += 2 + ((b[at + 2] << 8) | b[at + 3]);
                if (marker == 0xDA) break;
            }
            for (; at + 1 < b.size(); ++at) {
                if (b[at] != 0xFF || b[at + 1] == 0x00 || b[at + 1] == 0xFF ||
                    (b[at + 1] >= 0xD0 && b[at + 1] <= 0xD7)) {
                    continue;
                }
                return b[at + 1] == 0xD9 ? at - 1 : 0;
            }
            return 0;
        }
    }
    return 0;
}

// The header bytes whose flips are tried, and whether a flip there must make the file unreadable.
struct HeaderByte {
    size_t offset;
    bool mustFail;
};

std::vector<HeaderByte> HeaderBytes(const Bytes& b, Format format) {
    std::vector<HeaderByte> bytes;
    auto add = [&](size_t from, size_t to, auto mustFail) {
        for (size_t i = from; i < std::min(to, b.size()); ++i) bytes.push_back({i, mustFail(i)});
    };
    switch (format) {
        case Format::kTga:
            // Colour-map type, image type and depth have no other value this reader accepts.
            add(0, 18, [](size_t i) { return i == 1 || i == 2 || i == 16; });
            break;
        case Format::kBmp:
            // Signature, file size, then every field up to the image size; the reserved words,
            // resolutions and colour counts are not read.
            add(0, 6, [](size_t i) { return i < 2; });
            add(10, 38, [](size_t) { return false; });
            break;
        case Format::kPng:
            // Three bytes of the signature, the header chunk's length and two of its name, then
            // every byte of its data (the CRC is made to match).
            for (size_t i : {0, 3, 7, 8, 9, 10, 11, 12, 15})
                add(i, i + 1, [](size_t) { return true; });
            add(16, 29, [](size_t) { return false; });
            break;
        case Format::kWebp:
            // The RIFF and WEBP signatures, the container's size, the first chunk's name.
            add(0, 16, [](size_t i) { return i < 4 || (i >= 8 && i < 12); });
            break;
        case Format::kGif:
            // The signature, then the logical screen.
            add(0, 13, [](size_t i) { return i < 3; });
            break;
        case Format::kJpeg: {
            add(0, 4, [](size_t i) { return i < 2; });
            // The frame header: precision, size, components. The high bytes of the size are
            // left alone: a progressive copy 256 times taller is buffered whole before the first
            // row and would take seconds here.
            for (size_t at = 2; at + 4 <= b.size() && b[at] == 0xFF;) {
                const uint8_t marker = b[at + 1];
                const size_t length = (b[at + 2] << 8) | b[at + 3];
                if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 &&
                    marker != 0xCC) {
                    add(at + 4, at + 5, [](size_t) { return false; });
                    add(at + 6, at + 7, [](size_t) { return false; });
                    add(at + 8, at + 2 + length, [](size_t) { return false; });
                    break;
                }
                if (marker == 0xDA) break;
                at += 2 + length;
            }
            break;
        }
    }
    return bytes;
}

// A flip inside the IHDR chunk gets a matching CRC, so it reaches the header's own checks.
void FixPngHeaderCrc(Bytes* b) {
    if (b->size() < 33) return;
    const uLong crc = crc32(0L, b->data() + 12, 17);
    for (int i = 0; i < 4; ++i) (*b)[29 + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
}

struct Variant {
    std::string name;     // file name in the batch's folder
    std::string fixture;  // the picture it was made from
    std::string what;     // how it was damaged
    bool cut = false;     // a cut copy, to be refused when the whole picture loads
    bool mustFail = false;
};

// The program reads a picture by its signature when it has one (a PNG saved as .jpg is a PNG), so
// its damaged copies fail as that format does; `named` is the format of the name.
Format FormatOfContents(const std::string& path, Format named) {
    const Bytes bytes = ReadFileBytes(path);
    const auto startsWith = [&](const char* signature, size_t length) {
        return bytes.size() >= length && std::memcmp(bytes.data(), signature, length) == 0;
    };
    if (startsWith("\x89PNG\r\n\x1a\n", 8)) return Format::kPng;
    if (startsWith("\xFF\xD8\xFF", 3)) return Format::kJpeg;
    if (startsWith("BM", 2)) return Format::kBmp;
    if (startsWith("GIF87a", 6) || startsWith("GIF89a", 6)) return Format::kGif;
    if (startsWith("RIFF", 4) && bytes.size() >= 12 &&
        std::memcmp(bytes.data() + 8, "WEBP", 4) == 0) {
        return Format::kWebp;
    }
    return named;
}

std::vector<Fixture> AllFixtures() {
    std::vector<Fixture> fixtures;
    const std::map<std::string, Format> byExtension = {
        {".tga", Format::kTga},  {".bmp", Format::kBmp},   {".png", Format::kPng},
        {".jpg", Format::kJpeg}, {".jpeg", Format::kJpeg}, {".webp", Format::kWebp},
        {".gif", Format::kGif}};
    const std::string corpus = CorpusDir();  // a missing corpus has failed the test already
    if (!corpus.empty()) {
        std::ifstream table(corpus + "/expected.tsv");
        std::string line;
        std::getline(table, line);  // column names
        while (std::getline(table, line)) {
            const std::string path = line.substr(0, line.find('\t'));
            std::string extension = std::filesystem::path(path).extension().string();
            std::transform(extension.begin(), extension.end(), extension.begin(), ::tolower);
            const auto found = byExtension.find(extension);
            if (found != byExtension.end()) {
                const std::string full = corpus + "/" + path;
                fixtures.push_back({full, FormatOfContents(full, found->second)});
            }
        }
    }
    const std::filesystem::path own = std::filesystem::path(VELLUMAR_SOURCE_DIR) / "tests/fixtures";
    if (std::filesystem::is_directory(own)) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(own)) {
            std::string extension = entry.path().extension().string();
            std::transform(extension.begin(), extension.end(), extension.begin(), ::tolower);
            const auto found = byExtension.find(extension);
            if (entry.is_regular_file() && found != byExtension.end()) {
                fixtures.push_back({entry.path().string(),
                                    FormatOfContents(entry.path().string(), found->second)});
            }
        }
    }
    return fixtures;
}

std::string Replace(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// Whether `line` is one of the picture modules' diagnostic lines (of any format).
bool IsModuleDiagnostic(const std::string& line) {
    if (line.rfind("File [", 0) == 0 && line.find("] is too large: ") != std::string::npos) {
        return true;
    }
    for (Format format : kFormats) {
        for (const FailureRow& row : FailureTable(format)) {
            const std::string text = row.line;
            if (text.empty()) continue;
            const size_t hole = text.find("%s");
            if (hole == std::string::npos) {
                if (line == text) return true;
            } else if (line.size() >= text.size() - 2 &&
                       line.compare(0, hole, text, 0, hole) == 0 &&
                       line.compare(line.size() - (text.size() - hole - 2), std::string::npos, text,
                                    hole + 2) == 0) {
                return true;
            }
        }
    }
    return false;
}

// Writes the whole picture, its sixteen cut copies and its flipped copies into `dir`.
void AddVariants(const Fixture& fixture, const Bytes& original, const std::string& prefix,
                 const TempDir& dir, std::vector<Variant>* variants) {
    const std::string extension = ExtensionOf(fixture.format);
    auto add = [&](const std::string& stem, const Bytes& bytes, const std::string& what, bool cut,
                   bool mustFail) {
        const std::string name = prefix + stem + "." + extension;
        WriteFileBytes(dir.File(name), bytes);
        variants->push_back({name, fixture.path, what, cut, mustFail});
    };
    add("whole", original, "whole file", false, false);
    const size_t pictureEnd = PictureEnd(original, fixture.format);
    for (size_t k = 0; k < 16; ++k) {
        const size_t length = original.size() * k / 16;
        const Bytes cut(original.begin(), original.begin() + static_cast<std::ptrdiff_t>(length));
        add("cut" + std::to_string(k), cut, "cut to " + std::to_string(length) + " bytes", true,
            length < pictureEnd);
    }
    for (const HeaderByte& header : HeaderBytes(original, fixture.format)) {
        Bytes flipped = original;
        flipped[header.offset] ^= 0xFF;
        if (fixture.format == Format::kPng && header.offset >= 16) FixPngHeaderCrc(&flipped);
        add("flip" + std::to_string(header.offset), flipped,
            "byte " + std::to_string(header.offset) + " flipped", false, header.mustFail);
    }
}

// Runs the program once over a batch of damaged copies of one format and checks each outcome.
void RunBatch(Format format, const TempDir& dir, const std::vector<Variant>& variants) {
    // The converted copy goes to another format, so a copy that loads never replaces itself.
    const std::string convertTo = format == Format::kTga ? "bmp" : "tga";
    std::string command = "cd " + ShellQuote(dir.path().string()) + " && " +
                          ShellQuote(VELLUMAR_CLI_PATH) + " --convert=" + convertTo +
                          " --color-key --clear-semi --effect=normal --";
    for (const Variant& variant : variants) command += " " + variant.name;
    const CommandResult run = RunCommand(command);

    ASSERT_TRUE(run.exitCode == 0 || run.exitCode == 1) << "exit status " << run.exitCode << "\n"
                                                        << run.output;
    EXPECT_EQ(run.output.find("Sanitizer"), std::string::npos) << run.output;

    // Lines between two outcome lines belong to the second one's picture.
    std::map<std::string, std::pair<std::string, std::vector<std::string>>> outcomes;
    std::vector<std::string> pending;
    std::istringstream lines(run.output);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("converted: ", 0) == 0) {
            // The picture's path, before the note on its texture.
            outcomes[line.substr(11, line.find(" (") - 11)] = {"", pending};
            pending.clear();
        } else if (line.rfind("failed: ", 0) == 0 && line.back() == ')') {
            const size_t open = line.find(" (");
            outcomes[line.substr(8, open - 8)] = {line.substr(open + 2, line.size() - open - 3),
                                                  pending};
            pending.clear();
        } else if (IsModuleDiagnostic(line)) {
            pending.push_back(line);
        }
    }

    const std::vector<FailureRow>& table = FailureTable(format);
    bool wholeLoads = false;
    for (const Variant& variant : variants) {
        SCOPED_TRACE(variant.fixture + ", " + variant.what);
        const auto found = outcomes.find(variant.name);
        if (found == outcomes.end()) {
            ADD_FAILURE() << "no outcome for " << variant.name;
            continue;
        }
        const auto& [reason, diagnostics] = found->second;
        if (variant.what == "whole file") wholeLoads = reason.empty();
        if (reason.empty()) {
            EXPECT_FALSE(variant.mustFail && (wholeLoads || !variant.cut))
                << "a damaged picture was converted";
            continue;
        }
        const int result = ResultOfReason(reason);
        const std::string diagnostic = diagnostics.empty() ? "" : diagnostics.back();
        const bool listed = diagnostics.size() <= 1 &&
                            std::any_of(table.begin(), table.end(), [&](const FailureRow& row) {
                                const std::string expected = Replace(row.line, "%s", variant.name);
                                // The size and the limit follow the line's words.
                                if (row.result == -5) {
                                    return result == -5 && diagnostic.rfind(expected, 0) == 0 &&
                                           diagnostic.back() == '.';
                                }
                                return row.result == result && diagnostic == expected;
                            });
        EXPECT_TRUE(listed) << "result and diagnostic not in the reader's table: " << reason
                            << " / " << (diagnostics.empty() ? "(no line)" : diagnostic);
        const std::string stem = variant.name.substr(0, variant.name.rfind('.') + 1);
        for (const std::string& output : {std::string("x"), std::string("fx"), convertTo}) {
            EXPECT_FALSE(FileExists(dir.File(stem + output))) << stem + output << " left behind";
        }
    }
}

}  // namespace

TEST(BadInputSweep, DamagedPicturesAreRefusedWithTheirDiagnosticAndLeaveNothingBehind) {
    const std::vector<Fixture> fixtures = AllFixtures();
    ASSERT_FALSE(fixtures.empty());
    // One run of the program per batch of copies keeps the sweep within a minute under the
    // sanitizers; a crash still names its batch, and the first copy without an outcome.
    constexpr size_t kBatchVariants = 1000;
    for (Format format : kFormats) {
        auto dir = std::make_unique<TempDir>();
        std::vector<Variant> variants;
        int index = 0;
        for (const Fixture& fixture : fixtures) {
            if (fixture.format != format) continue;
            AddVariants(fixture, ReadFileBytes(fixture.path), "p" + std::to_string(index++) + "-",
                        *dir, &variants);
            if (variants.size() >= kBatchVariants) {
                RunBatch(format, *dir, variants);
                variants.clear();
                dir = std::make_unique<TempDir>();
            }
        }
        if (!variants.empty()) RunBatch(format, *dir, variants);
    }
}
