// The expansion of dropped folders into the pictures directly inside them, and the batch's
// progress and stop through its host.
#include "engine/drop_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/drop_batch.h"
#include "tests/support/recording_host.h"
#include "tests/support/test_support.h"

namespace {

TEST(IsFolderPictureName, CountsOnlyANameWhoseLastExtensionNamesAReadableFormat) {
    const struct {
        const char* name;
        bool counts;
    } cases[] = {
        {"sign.png", true},       {"Sign.PNG", true},       {"photo.jpg", true},
        {"a.b.bmp", true},        {"x.tga", true},          {"sign.tga.org", false},
        {"sign.tga.org2", false}, {"notes.png.txt", false}, {"notes.txt", false},
        {"README", false},        {".png", false},          {"png", false},
        {"sign.png.", false},     {"sign.jpeg", true},      {"sign..png", true},
        {"anim.GIF", true},       {"web.webp", true},       {"sign.jpeg.org", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsFolderPictureName(c.name), c.counts) << c.name;
}

// A folder with pictures in mixed case, a backup, a text file, a picture with text after its
// token, an empty file named like a picture, and a sub-folder holding a picture.
TEST(ExpandDroppedPaths, AFolderStandsForItsOwnPicturesInNameOrderAmongTheOtherPaths) {
    TempDir dir;
    const std::string folder = dir.File("art");
    std::filesystem::create_directories(folder + "/sub");
    for (const char* name : {"b.png", "A.bmp", "c.TGA", "c.tga.org", "notes.png.txt", "readme.txt",
                             "empty.jpg", "sub/inner.bmp"}) {
        WriteFileBytes(folder + "/" + name, {1});
    }
    std::filesystem::create_directory(folder + "/folder.png");  // a folder named like a picture

    const std::string loose = dir.File("loose.txt");
    const std::string missing = dir.File("missing.png");
    const std::vector<std::string> expanded = ExpandDroppedPaths({loose, folder, missing});

    const auto inFolder = [&](const char* name) {
        return std::filesystem::path(folder + "/" + name).make_preferred().string();
    };
    const std::vector<std::string> expected = {
        loose,  inFolder("A.bmp"), inFolder("b.png"), inFolder("c.TGA"), inFolder("empty.jpg"),
        missing};
    ASSERT_EQ(expanded.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(std::filesystem::path(expanded[i]).make_preferred().string(), expected[i]) << i;
    }
}

TEST(ExpandDroppedPaths, AnEmptyFolderStandsForNothingAndAFolderGivenWithItsSeparatorWorks) {
    TempDir dir;
    std::filesystem::create_directory(dir.File("empty"));
    std::filesystem::create_directory(dir.File("one"));
    WriteFileBytes(dir.File("one/p.bmp"), {1});
    const std::string withSeparator = dir.File("one") + dir.File("").back();
    const std::vector<std::string> expanded =
        ExpandDroppedPaths({dir.File("empty"), withSeparator});
    ASSERT_EQ(expanded.size(), 1u);
    EXPECT_EQ(expanded[0], dir.File("one") + dir.File("").back() + "p.bmp");
}

// The batch tells its host where it stands before each path and ends early when asked; a path
// already begun is finished.
class StoppingHost : public RecordingHost {
  public:
    explicit StoppingHost(size_t stopAfter) : stopAfter_(stopAfter) {}
    void FileStarting(const char* path, size_t position, size_t count) override {
        started.push_back(std::string(path) + " " + std::to_string(position) + "/" +
                          std::to_string(count));
    }
    bool StopRequested() override { return outcomes.size() >= stopAfter_; }
    std::vector<std::string> started;

  private:
    size_t stopAfter_;
};

TEST(ConvertDroppedFiles, TellsEachPathsPositionAndStopsWhenTheHostAsks) {
    TempDir dir;
    const std::string a = dir.File("a.txt");
    const std::string b = dir.File("b.txt");
    const std::string c = dir.File("c.txt");
    const std::vector<const char*> paths = {a.c_str(), b.c_str(), c.c_str()};

    StoppingHost all(99);
    EXPECT_EQ(ConvertDroppedFiles(paths, ConversionOptions(), all), 0);
    EXPECT_EQ(all.started, (std::vector<std::string>{a + " 1/3", b + " 2/3", c + " 3/3"}));
    EXPECT_EQ(all.outcomes.size(), 3u);

    StoppingHost two(2);
    ConvertDroppedFiles(paths, ConversionOptions(), two);
    EXPECT_EQ(two.started, (std::vector<std::string>{a + " 1/3", b + " 2/3"}));
    ASSERT_EQ(two.outcomes.size(), 2u);
    EXPECT_EQ(two.outcomes[1].path, b);
}

}  // namespace
