// The window's batches as a whole: the worker's events reach the window even when no doorbell
// gets through, a doorbell from elsewhere carries nothing, queued drops add up to one run whose
// counts and results cover every drop, a folder without pictures is named, and the batch on
// several threads writes exactly the files that one picture at a time writes.
#include <windows.h>

#include <atomic>
#include <cctype>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "image/tga_file.h"
#include "shell/batch_worker.h"
#include "shell/resources/resource_ids.h"
#include "tests/support/test_support.h"
#include "tests/windows/shell/shell_test_support.h"

namespace {

// Doorbells that fail: the first `ringsToFail` rings (all of them when negative) are refused as
// a full message queue refuses them; the rest go through.
std::atomic<int> ringsToFail{0};
std::atomic<int> ringsTried{0};

BOOL WINAPI FailingDoorbell(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    ++ringsTried;
    if (ringsToFail < 0) return FALSE;
    if (ringsToFail > 0) {
        --ringsToFail;
        return FALSE;
    }
    return PostMessageW(window, message, wParam, lParam);
}

class BatchRunTest : public MainWindowTest {
  protected:
    void TearDown() override {
        SetBatchDoorbellPoster(nullptr);
        MainWindowTest::TearDown();
    }

    void StartDrop(const std::vector<std::string>& paths) {
        SendMessageA(window_, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop(paths)), 0);
    }

    void Drop(const std::vector<std::string>& paths) {
        StartDrop(paths);
        WaitForBatches(window_);
    }

    static std::string DoneText(int successes, int dropped, int skipped = 0) {
        std::string text = TableString(IDS_DONE_PREFIX) + std::to_string(successes) + " / " +
                           std::to_string(dropped);
        if (skipped > 0) {
            text += TableString(IDS_SKIPPED_PREFIX) + std::to_string(skipped) +
                    TableString(IDS_SKIPPED_SUFFIX);
        }
        const int failed = dropped - successes - skipped;
        if (failed > 0) {
            text += TableString(IDS_FAILED_PREFIX) + std::to_string(failed) +
                    TableString(IDS_FAILED_SUFFIX);
        }
        return text;
    }

    // The results dialog's summary and list, opened from the menu.
    std::pair<std::string, std::string> OpenResults() {
        std::pair<std::string, std::string> seen;
        DialogWatcher watcher(
            [&](HWND dialog) {
                seen.first = DialogItemText(dialog, IDC_RESULTS_SUMMARY);
                seen.second = DialogItemText(dialog, IDC_RESULTS_LIST);
            },
            [](HWND dialog) { PostMessageA(dialog, WM_COMMAND, IDOK, 0); });
        SendMessageA(window_, WM_COMMAND, IDM_RESULTS, 0);
        EXPECT_TRUE(watcher.Finish()) << "no results dialog";
        return seen;
    }

    static std::string Line(int outcomeId, const std::string& path) {
        return TableString(outcomeId) + "  " + path + "\r\n";
    }
    static std::string ConvertedLine(const std::string& path, int width, int height) {
        return Line(IDS_OUTCOME_CONVERTED, path) + TextureNoteLine(width, height);
    }

    // The list's lines of outcomes, without the indented reasons.
    static std::string OutcomeLines(const std::string& list) {
        std::string lines;
        size_t start = 0;
        while (start < list.size()) {
            const size_t end = list.find("\r\n", start);
            const size_t next = end == std::string::npos ? list.size() : end + 2;
            if (list.compare(start, 4, "    ") != 0) lines += list.substr(start, next - start);
            start = next;
        }
        return lines;
    }

    AnsiTempDir dir_;
};

// However many doorbells are lost, the end of the batch shows, with every outcome listed.
TEST_F(BatchRunTest, TheBatchEndsWhenDoorbellsFail) {
    for (const int failures : {3, -1}) {
        SCOPED_TRACE(failures);
        ringsToFail = failures;
        ringsTried = 0;
        SetBatchDoorbellPoster(FailingDoorbell);
        WriteBytes(dir_.File("good.bmp"), SmallBmp(3, 2));
        WriteBytes(dir_.File("broken.bmp"), "BM not really");
        const std::vector<std::string> paths = {dir_.File("good.bmp"), dir_.File("broken.bmp"),
                                                dir_.File("notes.txt")};
        Drop(paths);
        EXPECT_GT(ringsTried, 0);
        EXPECT_EQ(StatusText(*panel_), DoneText(1, 3, 1));
        EXPECT_EQ(OutcomeLines(OpenResults().second), Line(IDS_OUTCOME_CONVERTED, paths[0]) +
                                                          Line(IDS_OUTCOME_FAILED, paths[1]) +
                                                          Line(IDS_OUTCOME_SKIPPED, paths[2]));
    }
}

// The message number is open to every program; whatever it carries, it only has the worker's
// queue taken, idle or during a batch.
TEST_F(BatchRunTest, AForeignDoorbellCarriesNothing) {
    const std::string idle = StatusText(*panel_);
    PostMessageA(window_, kBatchEventMessage, 0x1234, static_cast<LPARAM>(0xDEADBEEF));
    SendMessageA(window_, kBatchEventMessage, 7, 1);
    PumpPendingMessages();
    EXPECT_TRUE(IsWindow(window_));
    EXPECT_EQ(StatusText(*panel_), idle);
    EXPECT_FALSE(BatchInProgress(window_));

    WriteBytes(dir_.File("one.bmp"), SmallBmp(2, 2));
    WriteBytes(dir_.File("stage.bmp"), SmallBmp(2, 2));
    WriteBytes(dir_.File("stage.x"), "held");
    {
        HeldFile held(dir_.File("stage.x"));
        ASSERT_TRUE(held.held());
        DialogWatcher watcher(
            [&](HWND) {
                for (LPARAM garbage : {LPARAM{0}, LPARAM{1}, static_cast<LPARAM>(0xDEADBEEF)}) {
                    PostMessageA(window_, kBatchEventMessage, 0, garbage);
                }
            },
            [](HWND dialog) { PostMessageA(dialog, WM_COMMAND, IDOK, 0); });
        Drop({dir_.File("stage.bmp"), dir_.File("one.bmp")});
        EXPECT_TRUE(watcher.Finish());
    }
    EXPECT_EQ(StatusText(*panel_), DoneText(1, 2));
}

// A close while no doorbell gets through still ends the batch and closes the window.
TEST_F(BatchRunTest, TheWindowClosesWhenNoDoorbellGetsThrough) {
    ringsToFail = -1;
    SetBatchDoorbellPoster(FailingDoorbell);
    WriteBytes(dir_.File("stage.bmp"), SmallBmp(2, 2));
    WriteBytes(dir_.File("stage.x"), "held");
    WriteBytes(dir_.File("later.bmp"), SmallBmp(2, 2));
    {
        HeldFile held(dir_.File("stage.x"));
        ASSERT_TRUE(held.held());
        DialogWatcher watcher([&](HWND) { PostMessageA(window_, WM_CLOSE, 0, 0); },
                              [](HWND dialog) { PostMessageA(dialog, WM_COMMAND, IDOK, 0); });
        StartDrop({dir_.File("stage.bmp"), dir_.File("later.bmp")});
        EXPECT_TRUE(PumpMessagesUntil([&] { return !IsWindow(window_); }));
        EXPECT_TRUE(watcher.Finish());
    }
    EXPECT_FALSE(IsWindow(window_));
    EXPECT_EQ(ReadBytes(dir_.File("stage.x")), "held");
}

// Eleven files with a broken PNG and a held accessory, and a drop while the held accessory's box
// is open: the final text counts both drops, the results list both in drop order, and the next
// drop after the window went idle starts afresh.
TEST_F(BatchRunTest, AQueuedDropAddsToTheCountsAndTheResults) {
    std::vector<std::string> first;
    for (int i = 1; i <= 9; ++i) {
        first.push_back(dir_.File("pic" + std::to_string(i) + ".bmp"));
        WriteBytes(first.back(), SmallBmp(i, 2));
    }
    first.push_back(dir_.File("broken.png"));
    WriteBytes(first.back(), "\x89PNG\r\n\x1a\n not really");
    first.push_back(dir_.File("stage.bmp"));
    WriteBytes(first.back(), SmallBmp(2, 2));
    WriteBytes(dir_.File("stage.x"), "held");
    const std::string extra = dir_.File("extra.bmp");
    WriteBytes(extra, SmallBmp(4, 4));
    {
        HeldFile held(dir_.File("stage.x"));
        ASSERT_TRUE(held.held());
        DialogWatcher watcher([&](HWND) { StartDrop({extra}); },
                              [](HWND dialog) { PostMessageA(dialog, WM_COMMAND, IDOK, 0); });
        Drop(first);
        EXPECT_TRUE(watcher.Finish());
    }
    const std::string done = DoneText(10, 12);
    EXPECT_EQ(done, Cp932("処理が完了しました。成功：10 / 12（失敗 2）"));
    EXPECT_EQ(StatusText(*panel_), done);
    std::string expected;
    for (int i = 0; i < 9; ++i) expected += Line(IDS_OUTCOME_CONVERTED, first[i]);
    expected += Line(IDS_OUTCOME_FAILED, first[9]) + Line(IDS_OUTCOME_FAILED, first[10]) +
                Line(IDS_OUTCOME_CONVERTED, extra);
    const auto [summary, list] = OpenResults();
    EXPECT_EQ(summary, done);
    EXPECT_EQ(OutcomeLines(list), expected);

    Drop({extra});
    EXPECT_EQ(StatusText(*panel_), DoneText(1, 1));
    EXPECT_EQ(OpenResults().second, ConvertedLine(extra, 4, 4));
}

// A dropped folder without pictures is named in the final text and listed with its reason, in
// its place among the other dropped paths.
TEST_F(BatchRunTest, AFolderWithoutPicturesIsNamedInTheStatusAndTheResults) {
    const std::string empty = dir_.File(Cp932("空のフォルダ"));
    const std::string notes = dir_.File("notes");
    ASSERT_TRUE(CreateDirectoryA(empty.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA(notes.c_str(), nullptr));
    WriteBytes(notes + "\\readme.txt", "text");
    WriteBytes(notes + "\\sign.tga.org", "a backup");

    Drop({empty});
    const std::string alone = DoneText(0, 0) + TableString(IDS_EMPTY_FOLDER_PREFIX) +
                              Cp932("空のフォルダ") + TableString(IDS_EMPTY_FOLDER_SUFFIX);
    EXPECT_EQ(alone, Cp932("処理が完了しました。成功：0 / 0（画像のないフォルダ：空のフォルダ）"));
    EXPECT_EQ(StatusText(*panel_), alone);
    const std::string reason =
        "    " + TableString(IDS_REASON_FIRST + static_cast<int>(OutcomeReason::kEmptyFolder)) +
        "\r\n";
    EXPECT_EQ(OpenResults().second, Line(IDS_OUTCOME_EMPTY_FOLDER, empty) + reason);

    // Every line of the results is counted in the status: the text file among the skipped
    // paths, each folder among the folders without pictures, under that name.
    WriteBytes(dir_.File("a.bmp"), SmallBmp(2, 2));
    WriteBytes(dir_.File("b.bmp"), SmallBmp(2, 2));
    WriteBytes(dir_.File("list.txt"), "text");
    Drop({dir_.File("a.bmp"), empty, dir_.File("b.bmp"), notes, dir_.File("list.txt")});
    EXPECT_EQ(StatusText(*panel_), DoneText(2, 3, 1) + TableString(IDS_EMPTY_FOLDER_PREFIX) +
                                       Cp932("空のフォルダ") +
                                       TableString(IDS_EMPTY_FOLDER_SEPARATOR) + "notes" +
                                       TableString(IDS_EMPTY_FOLDER_SUFFIX));
    EXPECT_EQ(OpenResults().second,
              ConvertedLine(dir_.File("a.bmp"), 2, 2) + Line(IDS_OUTCOME_EMPTY_FOLDER, empty) +
                  reason + ConvertedLine(dir_.File("b.bmp"), 2, 2) +
                  Line(IDS_OUTCOME_EMPTY_FOLDER, notes) + reason +
                  Line(IDS_OUTCOME_SKIPPED, dir_.File("list.txt")) + "    " +
                  TableString(IDS_REASON_FIRST + static_cast<int>(OutcomeReason::kNotPictureName)) +
                  "\r\n");
}

// Every file of a folder, by name, with its bytes.
std::map<std::string, std::string> FolderContents(const std::string& folder) {
    std::map<std::string, std::string> contents;
    WIN32_FIND_DATAA entry;
    const HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) return contents;
    do {
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        contents[entry.cFileName] = ReadBytes(folder + "\\" + entry.cFileName);
    } while (FindNextFileA(find, &entry));
    FindClose(find);
    return contents;
}

struct ParallelDropCase {
    const char* name;
    std::vector<std::string> files;  // dropped in this order; .tga as TGA, .bmp as BMP, else text
    const char* held;                // an accessory held by another program, or null
    bool closeAtTheBox;              // the window is closed while the held file's box is open
};

const ParallelDropCase kParallelDrops[] = {
    // s.bmp's TGA copy replaces the dropped s.tga, which is read after it: their order counts.
    {"shared names",
     {"s.bmp", "p1.bmp", "s.tga", "p2.bmp", "p3.bmp", "p4.bmp", "notes.txt", "broken.bmp"},
     nullptr,
     false},
    {"held file",
     {"p1.bmp", "stage.bmp", "p2.bmp", "p3.bmp", "p4.bmp", "p5.bmp"},
     "stage.x",
     false},
    {"close mid-batch",
     {"stage.bmp", "p1.bmp", "p2.bmp", "p3.bmp", "p4.bmp", "p5.bmp", "p6.bmp", "p7.bmp"},
     "stage.x",
     true},
};

void WriteDropFiles(const std::string& folder, const ParallelDropCase& drop) {
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    int size = 2;
    for (const std::string& name : drop.files) {
        const std::string path = folder + "\\" + name;
        const std::string extension = name.substr(name.find('.'));
        ++size;
        if (name == "broken.bmp") {
            WriteBytes(path, "BM not really");
        } else if (extension == ".bmp") {
            WriteBytes(path, SmallBmp(size, size + 1));
        } else if (extension == ".tga") {
            Bytes pixels = PatternRgba(size, 3, true);
            ASSERT_EQ(SaveTga(size, 3, pixels.data(), path.c_str()), 0);
        } else {
            WriteBytes(path, "text");
        }
    }
    if (drop.held != nullptr) WriteBytes(folder + "\\" + drop.held, "the host's accessory");
}

class ParallelDropTest : public BatchRunTest,
                         public ::testing::WithParamInterface<ParallelDropCase> {
  protected:
    // Drops the case's files of `folder` with `jobs` pictures at once, answering the held file's
    // box (after a close, when the case asks for one).
    void RunDrop(const std::string& folder, int jobs, bool close) {
        const ParallelDropCase& drop = GetParam();
        SetWindowBatchJobs(window_, jobs);
        Click(panel_->convertCheck);  // a TGA copy beside the accessory
        std::vector<std::string> paths;
        for (const std::string& name : drop.files) paths.push_back(folder + "\\" + name);
        std::unique_ptr<HeldFile> held;
        if (drop.held != nullptr) held = std::make_unique<HeldFile>(folder + "\\" + drop.held);
        if (!close) {
            BoxAnswerer answerer;
            Drop(paths);
            EXPECT_EQ(answerer.Finish(), drop.held != nullptr ? 1 : 0);
            Click(panel_->convertCheck);
            return;
        }
        DialogWatcher watcher([&](HWND) { SendMessageA(window_, WM_COMMAND, IDM_EXIT, 0); },
                              [](HWND dialog) { PostMessageA(dialog, WM_COMMAND, IDOK, 0); });
        StartDrop(paths);
        EXPECT_TRUE(PumpMessagesUntil([&] { return !IsWindow(window_); }));
        EXPECT_TRUE(watcher.Finish());
    }
};

// One picture at a time first, then three at once on a copy of the same files: the same files
// with the same bytes. After a close, every file written is one of those, whole, and no
// temporary file is left.
TEST_P(ParallelDropTest, WritesExactlyTheFilesOfOnePictureAtATime) {
    const ParallelDropCase& drop = GetParam();
    const std::string one = dir_.File("one");
    const std::string three = dir_.File("three");
    WriteDropFiles(one, drop);
    WriteDropFiles(three, drop);
    RunDrop(one, 1, false);
    RunDrop(three, 3, drop.closeAtTheBox);

    const std::map<std::string, std::string> expected = FolderContents(one);
    const std::map<std::string, std::string> written = FolderContents(three);
    if (!drop.closeAtTheBox) {
        EXPECT_EQ(written, expected);
        return;
    }
    for (const auto& [name, bytes] : written) {
        ASSERT_EQ(expected.count(name), 1u) << name;
        EXPECT_EQ(bytes, expected.at(name)) << name;
    }
    EXPECT_EQ(written.at("stage.x"), "the host's accessory");
}

INSTANTIATE_TEST_SUITE_P(Drops, ParallelDropTest, ::testing::ValuesIn(kParallelDrops),
                         [](const ::testing::TestParamInfo<ParallelDropCase>& row) {
                             std::string name;
                             for (const char* c = row.param.name; *c != '\0'; ++c) {
                                 if (isalnum(static_cast<unsigned char>(*c))) name += *c;
                             }
                             return name;
                         });

}  // namespace

namespace {

// One picture per core, as many as the available memory holds at the budget, at least one.
TEST(WindowBatchJobsTest, TakesOnePerCoreWithinTheAvailableMemory) {
    struct Case {
        unsigned cores;
        uint64_t available;
        int jobs;
    };
    const Case cases[] = {
        {8, 64 * kPictureMemoryBudget, 8},
        {8, 3 * kPictureMemoryBudget + kPictureMemoryBudget / 2, 3},
        {8, kPictureMemoryBudget / 2, 1},   // less than one budget still converts
        {0, 64 * kPictureMemoryBudget, 1},  // the core count unknown
        {1000, UINT64_MAX, kMaxWindowJobs},
        {4, UINT64_MAX, 4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WindowBatchJobs(c.cores, c.available), c.jobs)
            << c.cores << " cores, " << c.available << " bytes";
    }
}

}  // namespace
