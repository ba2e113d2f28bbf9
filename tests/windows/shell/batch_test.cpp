// Batches of large pictures on the real main window: the window answers while they run, shows
// where it stands, queues a drop that arrives meanwhile, and when closed finishes the file it is
// writing and leaves every written file whole.
#include <windows.h>
// Needs the declarations of windows.h.
#include <commctrl.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "image/bmp_file.h"
#include "image/png_file.h"
#include "shell/resources/resource_ids.h"
#include "strings/string_ids.h"
#include "tests/windows/shell/shell_test_support.h"

namespace {

constexpr int kSide = 1536;
constexpr int kPictures = 4;

// Noise compresses badly, so writing the PNG copy takes its time.
std::vector<uint8_t> NoiseRgba(int width, int height) {
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    uint32_t state = 12345;
    for (uint8_t& byte : pixels) {
        state = state * 1664525u + 1013904223u;
        byte = static_cast<uint8_t>(state >> 24);
    }
    return pixels;
}

// A window that has not answered for this long is hung: a watchdog, not a measurement. How fast
// it answers is kept as the test's property; the window's liveness is that it shows the batch's
// progress while the batch runs, which a window busy converting could never show.
constexpr UINT kHungMs = 60000;

// Polls the window from a second thread the whole time: every WM_NULL must be answered, and each
// status text seen is kept in order.
class Poller {
  public:
    Poller(HWND window, HWND statusBar) : window_(window), statusBar_(statusBar) {
        thread_ = CreateThread(nullptr, 0, Run, this, 0, nullptr);
    }
    ~Poller() { Finish(); }
    Poller(const Poller&) = delete;
    Poller& operator=(const Poller&) = delete;

    void Finish() {
        if (thread_ == nullptr) return;
        stop_ = true;
        // The poll may be on its way to the window at this moment.
        JoinAnsweringSentMessages(thread_);
        thread_ = nullptr;
    }

    int unanswered = 0;
    ULONGLONG slowestMs = 0;
    std::vector<std::string> statuses;  // each change, in order

  private:
    static DWORD WINAPI Run(void* self) {
        auto* poller = static_cast<Poller*>(self);
        while (!poller->stop_ && IsWindow(poller->window_)) {
            const ULONGLONG start = GetTickCount64();
            DWORD_PTR ignored = 0;
            if (SendMessageTimeoutA(poller->window_, WM_NULL, 0, 0, SMTO_NORMAL, kHungMs,
                                    &ignored) == 0) {
                if (IsWindow(poller->window_)) ++poller->unanswered;
                continue;
            }
            const ULONGLONG took = GetTickCount64() - start;
            if (took > poller->slowestMs) poller->slowestMs = took;
            char text[1024] = "";
            if (SendMessageTimeoutA(poller->statusBar_, SB_GETTEXTA, 0,
                                    reinterpret_cast<LPARAM>(text), SMTO_NORMAL, kHungMs,
                                    &ignored) != 0 &&
                (poller->statuses.empty() || poller->statuses.back() != text)) {
                poller->statuses.emplace_back(text);
            }
            Sleep(10);
        }
        return 0;
    }

    HWND window_;
    HWND statusBar_;
    HANDLE thread_ = nullptr;
    std::atomic<bool> stop_{false};
};

class BatchTest : public MainWindowTest {
  protected:
    static void SetUpTestSuite() {
        source_ = new AnsiTempDir();
        std::vector<uint8_t> pixels = NoiseRgba(kSide, kSide);
        ASSERT_EQ(SaveBmp(kSide, kSide, pixels.data(), source_->File("noise.bmp").c_str()), 0);
    }
    static void TearDownTestSuite() {
        delete source_;
        source_ = nullptr;
    }

    // Large pictures big1.bmp ... bigN.bmp in the test's folder; their paths.
    std::vector<std::string> LargePictures(int count, const std::string& prefix = "big") {
        std::vector<std::string> paths;
        for (int i = 1; i <= count; ++i) {
            paths.push_back(dir_.File(prefix + std::to_string(i) + ".bmp"));
            EXPECT_TRUE(CopyFileA(source_->File("noise.bmp").c_str(), paths.back().c_str(), TRUE));
        }
        return paths;
    }

    void SelectPngCopies() {
        Click(panel_->convertCheck);
        Click(panel_->pngRadio);
    }

    void StartDrop(const std::vector<std::string>& paths) {
        SendMessageA(window_, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop(paths)), 0);
    }

    // The final status text: the count skipped (refused before reading), then the count failed.
    static std::string DoneText(int successes, int dropped, int skipped = 0) {
        std::string text =
            TableString(301) + std::to_string(successes) + " / " + std::to_string(dropped);
        if (skipped > 0) {
            text += TableString(IDS_SKIPPED_PREFIX) + std::to_string(skipped) +
                    TableString(IDS_SKIPPED_SUFFIX);
        }
        const int failed = dropped - successes - skipped;
        if (failed > 0) text += TableString(304) + std::to_string(failed) + TableString(305);
        return text;
    }

    static std::string ProgressText(int done, int count, const std::string& name) {
        return TableString(302) + " " + std::to_string(done) + " / " + std::to_string(count) +
               "  " + name;
    }

    // The files done and the name in a progress text of `count` files; false for another text.
    static bool ReadProgress(const std::string& status, int count, int* done, std::string* name) {
        for (int d = 0; d <= count; ++d) {
            const std::string prefix = ProgressText(d, count, "");
            if (status.compare(0, prefix.size(), prefix) == 0) {
                *done = d;
                *name = status.substr(prefix.size());
                return true;
            }
        }
        return false;
    }

    // Whether the status bar names `name` as being converted.
    bool ShowsStarted(const std::string& name) const {
        const std::string status = StatusText(*panel_);
        return status.size() > name.size() &&
               status.compare(0, TableString(302).size(), TableString(302)) == 0 &&
               status.compare(status.size() - name.size(), name.size(), name) == 0;
    }

    static AnsiTempDir* source_;
    AnsiTempDir dir_;
};

AnsiTempDir* BatchTest::source_ = nullptr;

// A written copy is whole when it reads back at its full size; an accessory when it ends with
// its last closing brace.
void ExpectWhole(const std::string& base) {
    const PictureResult read = LoadPng((base + ".png").c_str());
    EXPECT_EQ(read.code, 0) << base;
    EXPECT_EQ(read.width, kSide) << base;
    EXPECT_EQ(read.height, kSide) << base;
    const std::string accessory = ReadBytes(base + ".x");
    EXPECT_EQ(accessory.substr(0, 4), "xof ") << base;
    EXPECT_NE(accessory.find_last_of('}'), std::string::npos) << base;
    EXPECT_EQ(accessory.find_last_not_of("\r\n"), accessory.find_last_of('}')) << base;
}

TEST_F(BatchTest, TheWindowAnswersAndShowsEachFileWhileALongBatchRuns) {
    SelectPngCopies();
    const std::vector<std::string> paths = LargePictures(kPictures);
    Poller poller(window_, panel_->statusBar);
    const ULONGLONG start = GetTickCount64();
    StartDrop(paths);
    WaitForBatches(window_);
    const ULONGLONG took = GetTickCount64() - start;
    poller.Finish();

    EXPECT_EQ(poller.unanswered, 0);
    RecordProperty("slowest_answer_ms", static_cast<int>(poller.slowestMs));
    // The pictures convert several at once: the status counts those done, never going back, and
    // names one of the pictures.
    int progressSeen = 0;
    int previousDone = 0;
    for (const std::string& status : poller.statuses) {
        int done = 0;
        std::string name;
        if (!ReadProgress(status, kPictures, &done, &name)) continue;
        ++progressSeen;
        EXPECT_GE(done, previousDone) << status;
        EXPECT_LE(done, kPictures) << status;
        previousDone = done;
        EXPECT_EQ(name.substr(0, 3), "big") << status;
    }
    EXPECT_GT(progressSeen, 0);
    EXPECT_EQ(StatusText(*panel_), DoneText(kPictures, kPictures));
    for (int i = 1; i <= kPictures; ++i) ExpectWhole(dir_.File("big" + std::to_string(i)));
    RecordProperty("batch_ms", static_cast<int>(took));
}

// A drop during a batch is taken at once and runs after it, with the options of its own drop;
// the final text counts both drops.
TEST_F(BatchTest, ADropDuringABatchRunsAfterIt) {
    SelectPngCopies();
    const std::vector<std::string> first = LargePictures(2);
    WriteBytes(dir_.File("small.bmp"), SmallBmp(3, 3));
    Poller poller(window_, panel_->statusBar);
    StartDrop(first);
    EXPECT_TRUE(PumpMessagesUntil([&] { return ShowsStarted(".bmp"); }, 30000));
    Click(panel_->effectCheck);  // answered at once, and for the next drop only
    EXPECT_TRUE(Checked(panel_->effectCheck));
    StartDrop({dir_.File("small.bmp"), dir_.File("notes.txt")});
    EXPECT_TRUE(BatchInProgress(window_));
    // While the first batch writes its pictures, the second drop waits in the queue.
    EXPECT_FALSE(Exists(dir_.File("small.x")));
    WaitForBatches(window_);
    poller.Finish();

    EXPECT_EQ(poller.unanswered, 0);
    RecordProperty("slowest_answer_ms", static_cast<int>(poller.slowestMs));
    EXPECT_EQ(StatusText(*panel_), DoneText(3, 4, 1));
    for (const char* name : {"big1", "big2"}) ExpectWhole(dir_.File(name));
    EXPECT_FALSE(Exists(dir_.File("big1.fx")));
    EXPECT_TRUE(Exists(dir_.File("small.png")));
    EXPECT_TRUE(Exists(dir_.File("small.fx")));
}

// Closing during a batch: the pictures under way are finished, the rest and any queued drop
// are skipped, and then the window closes. Two pictures at a time, and both first pictures'
// accessories are held: each stops at its message box before writing anything, and the boxes
// come one at a time, so the close arrives while big1 and big2 are under way and nothing else
// has begun, however fast or busy the machine.
TEST_F(BatchTest, ClosingDuringABatchFinishesTheFilesUnderWayAndSkipsTheRest) {
    SetWindowBatchJobs(window_, 2);
    SelectPngCopies();
    const std::vector<std::string> paths = LargePictures(kPictures);
    WriteBytes(dir_.File("queued.bmp"), SmallBmp(2, 2));
    WriteBytes(dir_.File("big1.x"), "held");
    WriteBytes(dir_.File("big2.x"), "held");
    std::string statusWhileClosing;
    {
        HeldFile held1(dir_.File("big1.x"), 0);
        HeldFile held2(dir_.File("big2.x"), 0);
        ASSERT_TRUE(held1.held() && held2.held());
        DialogWatcher firstBox(
            [&](HWND) {
                SendMessageA(window_, WM_CLOSE, 0, 0);
                statusWhileClosing = StatusText(*panel_);
            },
            [](HWND dialog) { PostMessageA(dialog, WM_COMMAND, IDOK, 0); });
        StartDrop(paths);
        StartDrop({dir_.File("queued.bmp")});
        EXPECT_TRUE(PumpMessagesUntil([&] { return !statusWhileClosing.empty(); }));
        EXPECT_TRUE(firstBox.Finish());
        BoxAnswerer secondBox;
        EXPECT_TRUE(PumpMessagesUntil([&] { return !IsWindow(window_); }));
        // The second picture's box: the answerer may also meet the first box while it closes.
        EXPECT_GE(secondBox.Finish(), 1);
    }
    EXPECT_EQ(statusWhileClosing, TableString(306));
    EXPECT_FALSE(IsWindow(window_));

    for (const char* held : {"big1", "big2"}) {
        EXPECT_EQ(ReadBytes(dir_.File(held) + ".x"), "held") << held;
        EXPECT_FALSE(Exists(dir_.File(held) + ".png")) << held;
    }
    for (const char* skipped : {"big3", "big4"}) {
        EXPECT_FALSE(Exists(dir_.File(skipped) + ".png")) << skipped;
        EXPECT_FALSE(Exists(dir_.File(skipped) + ".x")) << skipped;
    }
    EXPECT_FALSE(Exists(dir_.File("queued.png")));
    EXPECT_FALSE(Exists(dir_.File("queued.x")));
    WIN32_FIND_DATAA entry;
    const HANDLE find = FindFirstFileA(dir_.File("*.new").c_str(), &entry);
    EXPECT_EQ(find, INVALID_HANDLE_VALUE);
    if (find != INVALID_HANDLE_VALUE) FindClose(find);
}

}  // namespace
