#include "image/dds_file.h"

#include <gtest/gtest.h>
#include <sys/mount.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/convert_file.h"
#include "engine/edge_fill.h"
#include "image/jpeg_file.h"
#include "image/mip_levels.h"
#include "image/png_file.h"
#include "image/pow2.h"
#include "image/resample.h"
#include "tests/support/recording_host.h"
#include "tests/support/test_support.h"

namespace {

// What tests/oracles/dds_levels.py read in a DDS file: its lines by their first word (level and
// psnr lines by their first two).
struct OracleReport {
    int exitCode = -1;
    std::string output;
    std::map<std::string, std::string> facts;
};

OracleReport ReadWithOracle(const std::string& path, const std::string& reference = "") {
    OracleReport report;
    std::string command =
        "/usr/bin/python3 " +
        ShellQuote(std::string(VELLUMAR_SOURCE_DIR) + "/tests/oracles/dds_levels.py") + " " +
        ShellQuote(path);
    if (!reference.empty()) command += " " + ShellQuote(reference);
    const CommandResult result = RunCommand(command);
    report.exitCode = result.exitCode;
    report.output = result.output;
    std::istringstream lines(result.output);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string key;
        std::string second;
        words >> key;
        if (key == "level" || key == "psnr") {
            words >> second;
            key += " " + second;
        }
        std::string rest;
        std::getline(words >> std::ws, rest);
        report.facts[key] = rest;
    }
    return report;
}

// A pattern with every alpha, and two transparent patches of strong colour (white, as the
// colour key leaves, and red) beside visible texels: averaging straight colour would show them.
Bytes CutOutPattern(int width, int height) {
    Bytes pixels = PatternRgba(width, height, true);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* pixel = pixels.data() + (static_cast<size_t>(y) * width + x) * 4;
            if (x % 8 < 3 && y % 4 < 2) {
                const bool white = (x / 8 + y / 4) % 2 == 0;
                pixel[0] = 255;
                pixel[1] = white ? 255 : 0;
                pixel[2] = white ? 255 : 0;
                pixel[3] = 0;
            }
        }
    }
    return pixels;
}

// The corpus photograph, resampled to the nearest powers of two (256 x 128), with a soft round
// cut-out when `cutOut` is set.
bool Photograph(bool cutOut, Bytes* pixels, int* width, int* height) {
    const std::string path = CorpusDir() + "/jpeg-libjpeg-turbo/testorig.jpg";
    const PictureResult loaded = LoadJpeg(path.c_str());
    if (loaded.code != kImageOk) return false;
    const int loadedWidth = loaded.width;
    const int loadedHeight = loaded.height;
    *width = NearestPowerOfTwo(loadedWidth);
    *height = NearestPowerOfTwo(loadedHeight);
    PixelBlock resampled;
    if (ResampleRgba(loaded.pixels.get(), loadedWidth, loadedHeight, *width, *height, &resampled) !=
        kImageOk) {
        return false;
    }
    pixels->assign(resampled.get(), resampled.get() + static_cast<size_t>(*width) * *height * 4);
    if (cutOut) {
        for (int y = 0; y < *height; ++y) {
            for (int x = 0; x < *width; ++x) {
                const double dx = (x - *width / 2.0) / (*width / 2.0);
                const double dy = (y - *height / 2.0) / (*height / 2.0);
                const double edge = std::sqrt(dx * dx + dy * dy);
                const double alpha = std::fmin(1.0, std::fmax(0.0, (1.0 - edge) * 6.0));
                (*pixels)[(static_cast<size_t>(y) * *width + x) * 4 + 3] =
                    static_cast<uint8_t>(std::lround(alpha * 255.0));
            }
        }
    }
    return true;
}

}  // namespace

// Every level of an uncompressed file against numpy's premultiplied average of the level above,
// as another reader finds them in the file.
TEST(WriteDdsFile, EachLevelIsThePremultipliedAverageOfTheOneAbove) {
    const struct {
        int width;
        int height;
    } cases[] = {{64, 32}, {1, 8}, {8, 1}, {1, 1}, {256, 256}, {4, 64}};
    TempDir dir;
    for (const auto& entry : cases) {
        const std::string name = std::to_string(entry.width) + "x" + std::to_string(entry.height);
        SCOPED_TRACE(name);
        const Bytes picture = CutOutPattern(entry.width, entry.height);
        const std::string path = dir.File(name + ".dds");
        DdsWritten written;
        ASSERT_EQ(WriteDdsFile(picture.data(), entry.width, entry.height, DdsOptions(),
                               path.c_str(), &written),
                  kImageOk);
        const int levels = FullMipChainLevels(entry.width, entry.height);
        EXPECT_EQ(written.levels, levels);
        EXPECT_EQ(written.storage, TextureStorage::kBgra32);
        const OracleReport report = ReadWithOracle(path);
        ASSERT_EQ(report.exitCode, 0) << report.output;
        EXPECT_EQ(report.facts.at("format"), "BGRA32");
        EXPECT_EQ(report.facts.at("size"),
                  std::to_string(entry.width) + " " + std::to_string(entry.height));
        EXPECT_EQ(report.facts.at("levels"), std::to_string(levels));
        EXPECT_EQ(report.facts.at("pillow-level0"), "same");
        EXPECT_EQ(report.facts.at("magick-level0"), "same");
        int levelWidth = entry.width;
        int levelHeight = entry.height;
        for (int index = 0; index < levels; ++index) {
            const auto found = report.facts.find("level " + std::to_string(index));
            ASSERT_NE(found, report.facts.end()) << report.output;
            std::istringstream words(found->second);
            int w = 0;
            int h = 0;
            std::string difference;
            words >> w >> h >> difference;
            EXPECT_EQ(w, levelWidth);
            EXPECT_EQ(h, levelHeight);
            if (index > 0) {
                EXPECT_LE(std::stod(difference), 1.0) << "level " << index;
            }
            levelWidth = levelWidth > 1 ? levelWidth / 2 : 1;
            levelHeight = levelHeight > 1 ? levelHeight / 2 : 1;
        }
    }
}

// BC1 for an opaque picture, BC3 for one with transparency; decoded by Pillow (level 0 by
// ImageMagick too, alike), every level stays close to the uncompressed one.
TEST(WriteDdsFile, CompressedLevelsDecodeCloseToTheUncompressedOnes) {
    const struct {
        bool cutOut;
        TextureStorage storage;
        const char* format;
        double leastPsnr;
    } cases[] = {
        {false, TextureStorage::kBc1, "DXT1", 34.0},
        {true, TextureStorage::kBc3, "DXT5", 34.0},
    };
    TempDir dir;
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.format);
        Bytes picture;
        int width = 0;
        int height = 0;
        ASSERT_TRUE(Photograph(entry.cutOut, &picture, &width, &height));
        ASSERT_EQ(width, 256);
        ASSERT_EQ(height, 128);
        const std::string plainPath = dir.File(std::string(entry.format) + "-plain.dds");
        const std::string packedPath = dir.File(std::string(entry.format) + ".dds");
        ASSERT_EQ(WriteDdsFile(picture.data(), width, height, DdsOptions(), plainPath.c_str()),
                  kImageOk);
        DdsOptions options;
        options.encoding = DdsEncoding::kCompressed;
        DdsWritten written;
        ASSERT_EQ(
            WriteDdsFile(picture.data(), width, height, options, packedPath.c_str(), &written),
            kImageOk);
        EXPECT_EQ(written.storage, entry.storage);
        EXPECT_EQ(ReadFileBytes(packedPath).size(),
                  kDdsHeaderBytes + HostTextureCost(width, height, entry.storage).bytes);
        const OracleReport report = ReadWithOracle(packedPath, plainPath);
        ASSERT_EQ(report.exitCode, 0) << report.output;
        EXPECT_EQ(report.facts.at("format"), entry.format);
        EXPECT_EQ(report.facts.at("levels"), std::to_string(written.levels));
        EXPECT_EQ(report.facts.at("pillow-level0"), "same");
        EXPECT_EQ(report.facts.at("magick-level0"), "same");
        // Level 0 and the chain as a whole; the small levels of a photograph put a whole
        // region's colours in one block of four, so their error is larger (about 20 dB at
        // 8 x 4) and is only shown.
        std::string psnrs;
        for (int index = 0; index < written.levels; ++index) {
            psnrs += report.facts.at("psnr " + std::to_string(index)) + " ";
        }
        EXPECT_GE(std::stod(report.facts.at("psnr 0")), entry.leastPsnr);
        EXPECT_GE(std::stod(report.facts.at("psnr all")), entry.leastPsnr);
        RecordProperty(std::string("psnr_") + entry.format,
                       psnrs + "all " + report.facts.at("psnr all"));
        std::printf("%s PSNR by level (dB): %s; all levels: %s\n", entry.format, psnrs.c_str(),
                    report.facts.at("psnr all").c_str());
    }
}

// The fill runs on every level the writer makes, in order, before the next is made from it:
// a visible texel's colour reaches the transparent texels of every level.
TEST(WriteDdsFile, TheLevelFillRunsOnEveryMadeLevel) {
    const int side = 16;
    Bytes picture(static_cast<size_t>(side) * side * 4, 255);  // transparent white...
    for (size_t i = 3; i < picture.size(); i += 4) picture[i] = 0;
    uint8_t* dot = picture.data();  // ...but for one green texel at the top-left
    dot[0] = 0, dot[1] = 180, dot[2] = 0, dot[3] = 255;
    ASSERT_TRUE(FillEdgeColours(picture.data(), side, side));

    static std::vector<int> filledWidths;
    filledWidths.clear();
    DdsOptions options;
    options.levelFill = [](uint8_t* pixels, int width, int height) {
        filledWidths.push_back(width);
        return FillEdgeColours(pixels, width, height);
    };
    TempDir dir;
    const std::string path = dir.File("dot.dds");
    ASSERT_EQ(WriteDdsFile(picture.data(), side, side, options, path.c_str()), kImageOk);
    EXPECT_EQ(filledWidths, (std::vector<int>{8, 4, 2, 1}));
    const Bytes file = ReadFileBytes(path);
    size_t offset = kDdsHeaderBytes;
    for (int width = side; width >= 1; width /= 2) {
        ASSERT_GE(file.size(), offset + static_cast<size_t>(width) * width * 4);
        // The texel at the bottom-right of each level, stored as blue, green, red, alpha.
        const uint8_t* corner = file.data() + offset + (static_cast<size_t>(width) * width - 1) * 4;
        EXPECT_EQ(corner[0], 0) << width;
        EXPECT_EQ(corner[1], 180) << width;
        EXPECT_EQ(corner[2], 0) << width;
        offset += static_cast<size_t>(width) * width * 4;
    }
    EXPECT_EQ(offset, file.size());

    options.levelFill = [](uint8_t*, int, int) { return false; };
    EXPECT_EQ(WriteDdsFile(picture.data(), side, side, options, path.c_str()), kImageNoMemory);
}

TEST(WriteDdsFile, RefusesSidesThatAreNotPowersOfTwoAndAnUnwritablePath) {
    const Bytes picture = PatternRgba(160, 64, true);
    TempDir dir;
    const std::string path = dir.File("columns.dds");
    EXPECT_EQ(WriteDdsFile(picture.data(), 160, 64, DdsOptions(), path.c_str()),
              kImageNotSupported);
    EXPECT_FALSE(FileExists(path));
    EXPECT_EQ(WriteDdsFile(picture.data(), 0, 64, DdsOptions(), path.c_str()), kImageTooLarge);
    EXPECT_EQ(
        WriteDdsFile(picture.data(), 64, 64, DdsOptions(), dir.File("missing/folder.dds").c_str()),
        kImageCannotOpen);
}

TEST(DdsStorageFor, Bc1WithoutTransparencyBc3WithItAndNoBlocksBelowFourTexels) {
    const struct {
        int width;
        int height;
        bool opaque;
        DdsEncoding encoding;
        TextureStorage storage;
    } cases[] = {
        {8, 8, true, DdsEncoding::kCompressed, TextureStorage::kBc1},
        {8, 8, false, DdsEncoding::kCompressed, TextureStorage::kBc3},
        {4, 4, true, DdsEncoding::kCompressed, TextureStorage::kBc1},
        {2, 4, false, DdsEncoding::kCompressed, TextureStorage::kBgra32},
        {64, 1, true, DdsEncoding::kCompressed, TextureStorage::kBgra32},
        {8, 8, false, DdsEncoding::kBgra32, TextureStorage::kBgra32},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(std::to_string(entry.width) + " x " + std::to_string(entry.height));
        Bytes picture = PatternRgba(entry.width, entry.height, false);
        // One texel that is not quite opaque makes the picture one with transparency.
        if (!entry.opaque) picture[picture.size() - 1] = 254;
        EXPECT_EQ(DdsStorageFor(picture.data(), entry.width, entry.height, entry.encoding),
                  entry.storage);
    }
}

// A disk that fills up while the levels are written: the write is reported as failed, whether the
// last bytes go out with a level or when the file is closed.
TEST(WriteDdsFile, ReportsAFullDisk) {
    TempDir dir;
    const std::filesystem::path disk = dir.path() / "disk";
    std::filesystem::create_directory(disk);
    if (mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k") != 0) {
        GTEST_SKIP() << "no tmpfs could be mounted (the tests run as root)";
    }
    for (const DdsEncoding encoding : {DdsEncoding::kBgra32, DdsEncoding::kCompressed}) {
        const Bytes picture = PatternRgba(512, 256, true);  // 512 KiB uncompressed, 170 compressed
        DdsOptions options;
        options.encoding = encoding;
        const std::string path = (disk / "full.dds").string();
        EXPECT_EQ(WriteDdsFile(picture.data(), 512, 256, options, path.c_str()), kImageBadData);
        std::filesystem::remove(path);
    }
    umount(disk.c_str());
}

// The DDS copy a conversion writes (--convert=dds, a 200 x 100 part of the cut-out photograph,
// padded to 256 x 128): read by the oracle, every level is the premultiplied average of the one
// above within 1; packed (--dds-compress), BC3, its levels decode close to the uncompressed
// copy's.
TEST(WriteDdsFile, TheConvertersCopyHasItsLevelsAndPacksCloseToThem) {
    TempDir dir;
    Bytes photograph;
    int width = 0;
    int height = 0;
    ASSERT_TRUE(Photograph(true, &photograph, &width, &height));
    ASSERT_GE(width, 200);
    ASSERT_GE(height, 100);
    Bytes picture(static_cast<size_t>(200) * 100 * 4);
    for (int y = 0; y < 100; ++y) {
        std::copy_n(photograph.begin() + static_cast<ptrdiff_t>(y) * width * 4, 200 * 4,
                    picture.begin() + static_cast<ptrdiff_t>(y) * 200 * 4);
    }
    std::string paths[2];
    for (const int compress : {0, 1}) {
        SCOPED_TRACE(compress);
        const std::string folder = dir.File(compress == 0 ? "plain" : "packed");
        std::filesystem::create_directories(folder);
        Bytes copy = picture;
        ASSERT_EQ(SavePng(200, 100, copy.data(), (folder + "/sign.png").c_str()), kImageOk);
        ConversionOptions options;
        options.convertImage = 1;
        options.outputFormat = kFormatDds;
        options.ddsCompress = compress;
        RecordingHost host;
        ASSERT_TRUE(IsConverted(ConvertOneFile((folder + "/sign.png").c_str(), options, host)));
        paths[compress] = folder + "/sign.dds";
    }
    const OracleReport plain = ReadWithOracle(paths[0]);
    ASSERT_EQ(plain.exitCode, 0) << plain.output;
    EXPECT_EQ(plain.facts.at("format"), "BGRA32");
    EXPECT_EQ(plain.facts.at("size"), "256 128");
    EXPECT_EQ(plain.facts.at("levels"), "9");
    for (int index = 1; index < 9; ++index) {
        std::istringstream words(plain.facts.at("level " + std::to_string(index)));
        int w = 0;
        int h = 0;
        std::string difference;
        words >> w >> h >> difference;
        EXPECT_LE(std::stod(difference), 1.0) << "level " << index;
    }
    const OracleReport packed = ReadWithOracle(paths[1], paths[0]);
    ASSERT_EQ(packed.exitCode, 0) << packed.output;
    EXPECT_EQ(packed.facts.at("format"), "DXT5");
    EXPECT_GE(std::stod(packed.facts.at("psnr 0")), 34.0) << packed.output;
    RecordProperty("psnr_converted_dxt5", packed.facts.at("psnr all"));
    std::printf("converted DXT5 PSNR level 0: %s; all levels: %s\n",
                packed.facts.at("psnr 0").c_str(), packed.facts.at("psnr all").c_str());
}
