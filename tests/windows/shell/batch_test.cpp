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

// Polls the window from a second thread the whole time: every WM_NULL must be answered within a
// second, and each status text seen is kept in order.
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
        WaitForSingleObject(thread_, INFINITE);
        CloseHandle(thread_);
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
            if (SendMessageTimeoutA(poller->window_, WM_NULL, 0, 0, SMTO_NORMAL, 1000, &ignored) ==
                0) {
                if (IsWindow(poller->window_)) ++poller->unanswered;
                continue;
            }
            const ULONGLONG took = GetTickCount64() - start;
            if (took > poller->slowestMs) poller->slowestMs = took;
            char text[1024] = "";
            if (SendMessageTimeoutA(poller->statusBar_, SB_GETTEXTA, 0,
                                    reinterpret_cast<LPARAM>(text), SMTO_NORMAL, 1000,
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

    static std::string ProgressText(int position, int count, const std::string& name) {
        return TableString(302) + " " + std::to_string(position) + " / " + std::to_string(count) +
               "  " + name;
    }

    static int IndexOf(const std::vector<std::string>& texts, const std::string& text) {
        for (size_t i = 0; i < texts.size(); ++i) {
            if (texts[i] == text) return static_cast<int>(i);
        }
        return -1;
    }

    static AnsiTempDir* source_;
    AnsiTempDir dir_;
};

AnsiTempDir* BatchTest::source_ = nullptr;

// A written copy is whole when it reads back at its full size; an accessory when it ends with
// its last closing brace.
void ExpectWhole(const std::string& base) {
    PixelBlock pixels;
    int width = 0;
    int height = 0;
    EXPECT_EQ(LoadPng((base + ".png").c_str(), &pixels, &width, &height, nullptr), 0) << base;
    EXPECT_EQ(width, kSide) << base;
    EXPECT_EQ(height, kSide) << base;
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
    EXPECT_LT(poller.slowestMs, 1000u);
    int previous = -1;
    for (int i = 1; i <= kPictures; ++i) {
        const int seen = IndexOf(poller.statuses,
                                 ProgressText(i, kPictures, "big" + std::to_string(i) + ".bmp"));
        EXPECT_GT(seen, previous) << "progress of file " << i;
        previous = seen;
    }
    EXPECT_EQ(StatusText(*panel_), DoneText(kPictures, kPictures));
    for (int i = 1; i <= kPictures; ++i) ExpectWhole(dir_.File("big" + std::to_string(i)));
    RecordProperty("batch_ms", static_cast<int>(took));
}

// A drop during a batch is taken at once and runs after it, with the options of its own drop.
TEST_F(BatchTest, ADropDuringABatchRunsAfterIt) {
    SelectPngCopies();
    const std::vector<std::string> first = LargePictures(2);
    WriteBytes(dir_.File("small.bmp"), SmallBmp(3, 3));
    Poller poller(window_, panel_->statusBar);
    StartDrop(first);
    EXPECT_TRUE(PumpMessagesUntil(
        [&] { return StatusText(*panel_) == ProgressText(1, 2, "big1.bmp"); }, 30000));
    Click(panel_->effectCheck);  // answered at once, and for the next drop only
    EXPECT_TRUE(Checked(panel_->effectCheck));
    StartDrop({dir_.File("small.bmp"), dir_.File("notes.txt")});
    EXPECT_TRUE(BatchInProgress(window_));
    // While the first batch writes its second picture, the second drop waits in the queue.
    EXPECT_TRUE(PumpMessagesUntil(
        [&] { return StatusText(*panel_) == ProgressText(2, 2, "big2.bmp"); }, 30000));
    EXPECT_FALSE(Exists(dir_.File("small.x")));
    WaitForBatches(window_);
    poller.Finish();

    EXPECT_EQ(poller.unanswered, 0);
    EXPECT_LT(poller.slowestMs, 1000u);
    EXPECT_EQ(StatusText(*panel_), DoneText(1, 2, 1));
    for (const char* name : {"big1", "big2"}) ExpectWhole(dir_.File(name));
    EXPECT_FALSE(Exists(dir_.File("big1.fx")));
    EXPECT_TRUE(Exists(dir_.File("small.png")));
    EXPECT_TRUE(Exists(dir_.File("small.fx")));
}

// Closing during a batch: the file being written is finished, the rest and any queued drop are
// skipped, every file written is whole, and then the window closes.
TEST_F(BatchTest, ClosingDuringABatchFinishesTheFileUnderWayAndSkipsTheRest) {
    SelectPngCopies();
    const std::vector<std::string> paths = LargePictures(kPictures);
    WriteBytes(dir_.File("queued.bmp"), SmallBmp(2, 2));
    StartDrop(paths);
    StartDrop({dir_.File("queued.bmp")});
    ASSERT_TRUE(PumpMessagesUntil(
        [&] { return StatusText(*panel_) == ProgressText(2, kPictures, "big2.bmp"); }, 60000));
    PostMessageA(window_, WM_CLOSE, 0, 0);
    EXPECT_TRUE(PumpMessagesUntil([&] { return !IsWindow(window_); }));
    EXPECT_FALSE(IsWindow(window_));

    int finished = 0;
    for (int i = 1; i <= kPictures; ++i) {
        const std::string base = dir_.File("big" + std::to_string(i));
        if (Exists(base + ".png") || Exists(base + ".x")) {
            ExpectWhole(base);
            ++finished;
        }
    }
    EXPECT_GE(finished, 2);
    EXPECT_LT(finished, kPictures);
    EXPECT_FALSE(Exists(dir_.File("queued.png")));
    EXPECT_FALSE(Exists(dir_.File("queued.x")));
    WIN32_FIND_DATAA entry;
    const HANDLE find = FindFirstFileA(dir_.File("*.new").c_str(), &entry);
    EXPECT_EQ(find, INVALID_HANDLE_VALUE);
    if (find != INVALID_HANDLE_VALUE) FindClose(find);
}

}  // namespace
