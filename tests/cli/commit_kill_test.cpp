// A command line killed in the middle of a picture's commit (tests/cli/support/kill_shim.c stops
// it at the moment named): every file is either as it was or as the new run made it, a file the
// user had is never lost, and the next run removes what the killed one left and converts.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "image/png_file.h"
#include "tests/support/test_support.h"

namespace {

CommandResult RunKilledAt(const TempDir& dir, const std::string& moment,
                          const std::string& arguments) {
    std::string environment = "LC_ALL=C ";
    if (!moment.empty()) {
        // The shim comes before the sanitizers' runtime in the native test build.
        environment +=
            "ASAN_OPTIONS=verify_asan_link_order=0 LD_PRELOAD=" + ShellQuote(VELLUMAR_KILL_SHIM) +
            " VELLUMAR_KILL_AFTER=" + moment + " ";
    }
    return RunCommand("cd " + ShellQuote(dir.path().string()) + " && " + environment +
                      ShellQuote(VELLUMAR_CLI_PATH) + " --jobs=1 " + arguments);
}

std::map<std::string, Bytes> FolderFiles(const TempDir& dir) {
    std::map<std::string, Bytes> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        files[entry.path().filename().string()] = ReadFileBytes(entry.path().string());
    }
    return files;
}

// The files of the folder that are not the killed run's own temporary or moved-aside files,
// and how many of those there are.
std::map<std::string, Bytes> UserFiles(const TempDir& dir, size_t* leftovers) {
    std::map<std::string, Bytes> files = FolderFiles(dir);
    *leftovers = std::erase_if(
        files, [](const auto& file) { return file.first.rfind(".vellumar-", 0) == 0; });
    return files;
}

// The commit of "s.png" with a user's "s.x" (backed up first) and the program's own "s.pmx" of
// other options: it places the backup (link 1), keeps s.x aside (link 2), moves the new s.x in
// (rename 1), keeps s.pmx aside (link 3), moves the new s.pmx in (rename 2) and flushes the
// folder.
TEST(CommitKill, EveryMomentLeavesWholeFilesAndTheNextRunFinishes) {
    const struct {
        const char* moment;
        bool accessoryReplaced;
        bool modelReplaced;
    } cases[] = {
        {"link:2", false, false},   // the first target kept aside
        {"rename:1", true, false},  // the first new content in place
        {"link:3", true, false},    // the second target kept aside
        {"rename:2", true, true},   // every new content in place
        {"folder-flush", true, true},
    };
    const Bytes users = {'m', 'y', ' ', 'x'};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.moment);
        TempDir dir;
        Bytes pixels = PatternRgba(6, 4, true);
        ASSERT_EQ(SavePng(6, 4, pixels.data(), dir.File("s.png").c_str()), 0);
        ASSERT_EQ(RunKilledAt(dir, "", "--pmx s.png").exitCode, 0);
        const Bytes freshAccessory = ReadFileBytes(dir.File("s.x"));
        const Bytes freshModel = ReadFileBytes(dir.File("s.pmx"));
        ASSERT_EQ(RunKilledAt(dir, "", "--pmx --origin=top-left s.png").exitCode, 0);
        const Bytes oldModel = ReadFileBytes(dir.File("s.pmx"));
        ASSERT_NE(oldModel, freshModel);
        WriteFileBytes(dir.File("s.x"), users);
        const Bytes picture = ReadFileBytes(dir.File("s.png"));

        const CommandResult killed = RunKilledAt(dir, c.moment, "--pmx s.png");
        EXPECT_TRUE(killed.exitCode == 128 + 9 || killed.exitCode == -1) << killed.output;
        size_t leftovers = 0;
        EXPECT_TRUE(
            UserFiles(dir, &leftovers) ==
            (std::map<std::string, Bytes>{{"s.png", picture},
                                          {"s.x", c.accessoryReplaced ? freshAccessory : users},
                                          {"s.x.org", users},
                                          {"s.pmx", c.modelReplaced ? freshModel : oldModel}}));
        EXPECT_GT(leftovers, 0u);

        const CommandResult next = RunKilledAt(dir, "", "--pmx s.png");
        EXPECT_EQ(next.exitCode, 0) << next.output;
        std::map<std::string, Bytes> expected = {
            {"s.png", picture}, {"s.x", freshAccessory}, {"s.x.org", users}, {"s.pmx", freshModel}};
        // A user's file still at the target is backed up once more, under the next number.
        if (!c.accessoryReplaced) expected["s.x.org2"] = users;
        EXPECT_TRUE(FolderFiles(dir) == expected);
    }
}

}  // namespace
