// Drops delivered to the real main window as WM_DROPFILES with a DROPFILES block of code page
// 932 paths: the files written, the status texts, and the message box about a locked target.
// The batch runs on the window's worker; each test dispatches the window's messages until the
// batches are over, as the message loop would.
#include <windows.h>
// Needs the declarations of windows.h.
#include <shellapi.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "image/file_handle.h"
#include "shell/resources/resource_ids.h"
#include "strings/string_ids.h"
#include "tests/windows/shell/shell_test_support.h"

namespace {

class DropTest : public MainWindowTest {
  protected:
    void Drop(const std::vector<std::string>& paths) {
        EXPECT_EQ(SendMessageA(window_, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop(paths)), 0),
                  0);
        WaitForBatches(window_);
    }

    // The final status text: the counts, and the count of paths not converted when there are any.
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

    // The status text while a batch runs: `done` of `count` files done, `name` being converted.
    static std::string ProgressText(int done, int count, const std::string& name) {
        return TableString(302) + " " + std::to_string(done) + " / " + std::to_string(count) +
               "  " + name;
    }

    // Whether `status` is a progress text of `count` files naming one of `names`.
    static bool IsProgressOf(const std::string& status, int count,
                             const std::vector<std::string>& names) {
        for (int done = 0; done <= count; ++done) {
            for (const std::string& name : names) {
                if (status == ProgressText(done, count, name)) return true;
            }
        }
        return false;
    }

    AnsiTempDir dir_;
};

TEST_F(DropTest, ConvertsThePicturesAndCountsSuccessesOfAllDroppedPaths) {
    Click(panel_->convertCheck);  // a TGA copy as well as the accessory
    const std::string japanese = Cp932("画像");
    WriteBytes(dir_.File(japanese + ".bmp"), SmallBmp(4, 3));
    WriteBytes(dir_.File("Second.BMP"), SmallBmp(2, 2));
    WriteBytes(dir_.File("notes.txt"), "not a picture");

    Drop({dir_.File(japanese + ".bmp"), dir_.File("notes.txt"), dir_.File("Second.BMP")});

    EXPECT_EQ(StatusText(*panel_), Cp932("処理が完了しました。成功：2 / 3（スキップ 1）"));
    for (const std::string& name :
         {japanese + ".tga", japanese + ".x", std::string("second.tga"), std::string("second.x")}) {
        EXPECT_TRUE(Exists(dir_.File(name))) << name;
    }
    EXPECT_EQ(ReadBytes(dir_.File(japanese + ".x")).substr(0, 4), "xof ");
    EXPECT_FALSE(Exists(dir_.File("notes.x")));
    EXPECT_EQ(ReadBytes(dir_.File("notes.txt")), "not a picture");
}

// Windows counts an empty list as no paths (0 / 0); Wine's DragQueryFileA counts it as one
// empty path, which is refused by name. Either way nothing succeeds and the count is the
// system's own.
TEST_F(DropTest, ADropOfNoPathsReportsNoSuccessOfTheSystemsCount) {
    const HDROP probe = MakeDrop({});
    const UINT count = DragQueryFileA(probe, 0xFFFFFFFF, nullptr, 0);
    DragFinish(probe);
    EXPECT_LE(count, 1u);
    Drop({});
    EXPECT_EQ(StatusText(*panel_), DoneText(0, static_cast<int>(count), static_cast<int>(count)));
    EXPECT_EQ(DoneText(0, 0), Cp932("処理が完了しました。成功：0 / 0"));
    EXPECT_EQ(DoneText(8, 10), Cp932("処理が完了しました。成功：8 / 10（失敗 2）"));
}

TEST_F(DropTest, AFailedPictureIsNotCountedAndTheTextStaysUntilTheNextDrop) {
    WriteBytes(dir_.File("broken.bmp"), "BM not really");
    WriteBytes(dir_.File("good.bmp"), SmallBmp(3, 3));
    Drop({dir_.File("broken.bmp"), dir_.File("good.bmp")});
    EXPECT_EQ(StatusText(*panel_), DoneText(1, 2));
    Click(panel_->effectCheck);  // panel clicks leave the status text alone
    EXPECT_EQ(StatusText(*panel_), DoneText(1, 2));
    Drop({dir_.File("good.bmp")});
    EXPECT_EQ(StatusText(*panel_), DoneText(1, 1));
    EXPECT_TRUE(Exists(dir_.File("good.fx")));
}

struct SeenBox {
    std::string caption;
    std::string text;
    std::string statusMeanwhile;
    HWND owner = nullptr;
    std::vector<int> buttons;  // the ids of its buttons
    bool warningIcon = false;
};

class LockedTargetTest : public DropTest, public ::testing::WithParamInterface<DWORD> {
  protected:
    // Drops the paths while a watcher reads the message box that must appear and presses OK.
    // `answer` is the button pressed, after `meanwhile` has run.
    SeenBox DropExpectingBox(const std::vector<std::string>& paths, WORD answer = IDCANCEL,
                             const std::function<void()>& meanwhile = {}) {
        SeenBox box;
        DialogWatcher watcher(
            [&](HWND dialog) {
                box.caption = WindowText(dialog);
                char text[1024] = "";
                GetDlgItemTextA(dialog, 0xFFFF, text, sizeof(text));
                box.text = text;
                box.owner = GetWindow(dialog, GW_OWNER);
                for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr;
                     child = GetWindow(child, GW_HWNDNEXT)) {
                    char kind[16] = "";
                    GetClassNameA(child, kind, sizeof(kind));
                    if (lstrcmpiA(kind, "Button") == 0) box.buttons.push_back(GetDlgCtrlID(child));
                    // The box's icon: a static showing the system's warning icon.
                    if (lstrcmpiA(kind, "Static") == 0 &&
                        reinterpret_cast<HICON>(SendMessageA(child, STM_GETICON, 0, 0)) ==
                            LoadIconW(nullptr, MAKEINTRESOURCEW(32515))) {  // IDI_WARNING
                        box.warningIcon = true;
                    }
                }
                // The progress was posted before the box opened; give the window its turn (a
                // watchdog of two minutes, not a measurement).
                const ULONGLONG end = GetTickCount64() + 120000;
                while (StatusText(*panel_) == TableString(302) && GetTickCount64() < end) {
                    Sleep(20);
                }
                box.statusMeanwhile = StatusText(*panel_);
                if (meanwhile) meanwhile();
            },
            [answer](HWND dialog) { PostMessageA(dialog, WM_COMMAND, answer, 0); });
        Drop(paths);
        EXPECT_TRUE(watcher.Finish()) << "no message box appeared";
        return box;
    }
};

// The box names the file as it is on disk (not the lowered name the outputs are derived from),
// warns, is owned by the main window and offers Retry and Cancel; Cancel fails the picture.
TEST_P(LockedTargetTest, ACopyTargetInUseIsReportedAndKeptAndTheBatchGoesOn) {
    Click(panel_->convertCheck);
    WriteBytes(dir_.File("Locked.bmp"), SmallBmp(2, 2));
    WriteBytes(dir_.File("Locked.TGA"), "the host's texture");
    WriteBytes(dir_.File("after.bmp"), SmallBmp(2, 2));
    SeenBox box;
    {
        HeldFile held(dir_.File("Locked.TGA"), GetParam());
        ASSERT_TRUE(held.held());
        box = DropExpectingBox({dir_.File("Locked.bmp"), dir_.File("after.bmp")});
    }
    EXPECT_EQ(box.caption, TableString(103));
    EXPECT_EQ(box.text, dir_.File("Locked.TGA") + TableString(303));
    EXPECT_EQ(box.owner, window_);
    EXPECT_EQ(box.buttons, (std::vector<int>{IDRETRY, IDCANCEL}));
    EXPECT_TRUE(box.warningIcon);
    // The two pictures convert at once; either may be the one named.
    EXPECT_TRUE(IsProgressOf(box.statusMeanwhile, 2, {"Locked.bmp", "after.bmp"}))
        << box.statusMeanwhile;

    EXPECT_EQ(ReadBytes(dir_.File("Locked.TGA")), "the host's texture");
    EXPECT_FALSE(Exists(dir_.File("locked.tga.org")));
    EXPECT_FALSE(Exists(dir_.File("locked.x")));
    EXPECT_TRUE(Exists(dir_.File("after.tga")));
    EXPECT_TRUE(Exists(dir_.File("after.x")));
    EXPECT_EQ(StatusText(*panel_), DoneText(1, 2));
}

TEST_P(LockedTargetTest, AnAccessoryInUseIsReportedAndKeptAndTheBatchGoesOn) {
    WriteBytes(dir_.File("stage.bmp"), SmallBmp(2, 2));
    WriteBytes(dir_.File("stage.x"), "the host's accessory");
    WriteBytes(dir_.File("next.bmp"), SmallBmp(2, 2));
    SeenBox box;
    {
        HeldFile held(dir_.File("stage.x"), GetParam());
        ASSERT_TRUE(held.held());
        box = DropExpectingBox({dir_.File("stage.bmp"), dir_.File("next.bmp")});
    }
    EXPECT_EQ(box.caption, TableString(103));
    EXPECT_EQ(box.text, dir_.File("stage.x") + TableString(303));
    EXPECT_EQ(ReadBytes(dir_.File("stage.x")), "the host's accessory");
    EXPECT_EQ(ReadBytes(dir_.File("next.x")).substr(0, 4), "xof ");
    EXPECT_EQ(StatusText(*panel_), DoneText(1, 2));
}

// Retry after the other program let go probes the picture again: it converts, its earlier file
// kept as a backup; Retry while the file is still held asks again.
TEST_P(LockedTargetTest, RetryAfterTheFileIsFreedConvertsThePicture) {
    WriteBytes(dir_.File("stage.bmp"), SmallBmp(2, 2));
    WriteBytes(dir_.File("stage.x"), "the host's accessory");
    auto held = std::make_unique<HeldFile>(dir_.File("stage.x"), GetParam());
    ASSERT_TRUE(held->held());
    std::string firstText;
    HWND secondOwner = nullptr;
    DialogWatcher watcher(
        [&](HWND dialog) {
            char text[1024] = "";
            GetDlgItemTextA(dialog, 0xFFFF, text, sizeof(text));
            firstText = text;
        },
        [&](HWND first) {
            // Retry while the file is still held: the box comes back.
            PostMessageA(first, WM_COMMAND, IDRETRY, 0);
            const ULONGLONG end = GetTickCount64() + 120000;  // a watchdog
            HWND second = nullptr;
            while (second == nullptr && GetTickCount64() < end) {
                if (!IsWindow(first)) {
                    second = FindProcessWindow([](HWND window) {
                        char kind[16] = "";
                        GetClassNameA(window, kind, sizeof(kind));
                        return lstrcmpA(kind, "#32770") == 0 && IsWindowVisible(window);
                    });
                }
                if (second == nullptr) Sleep(20);
            }
            if (second == nullptr) return;
            secondOwner = GetWindow(second, GW_OWNER);
            held.reset();
            PostMessageA(second, WM_COMMAND, IDRETRY, 0);
        });
    Drop({dir_.File("stage.bmp")});
    EXPECT_TRUE(watcher.Finish());
    EXPECT_EQ(secondOwner, window_) << "the box did not come back while the file was held";
    EXPECT_EQ(firstText, dir_.File("stage.x") + TableString(303));
    EXPECT_EQ(ReadBytes(dir_.File("stage.x")).substr(0, 4), "xof ");
    EXPECT_EQ(ReadBytes(dir_.File("stage.x.org")), "the host's accessory");
    EXPECT_EQ(StatusText(*panel_), DoneText(1, 1));
}

// Without sharing at all, and sharing reading only (as the host holds its textures).
INSTANTIATE_TEST_SUITE_P(ShareModes, LockedTargetTest,
                         ::testing::Values(DWORD{0}, DWORD{FILE_SHARE_READ}));

}  // namespace

namespace {

// While the message box of a locked file is open the main window, its owner, is disabled but
// answers; a second drop then waits in the queue and runs after the first, with the options of
// its own drop, and the final text counts both drops.
TEST_F(DropTest, ADropDuringTheMessageBoxRunsAfterTheFirstBatch) {
    WriteBytes(dir_.File("stage.bmp"), SmallBmp(2, 2));
    WriteBytes(dir_.File("stage.x"), "held");
    WriteBytes(dir_.File("outer.bmp"), SmallBmp(2, 2));
    WriteBytes(dir_.File("inner1.bmp"), SmallBmp(2, 2));
    WriteBytes(dir_.File("inner2.bmp"), SmallBmp(2, 2));
    bool enabledMeanwhile = false;
    bool innerWaited = false;
    {
        HeldFile held(dir_.File("stage.x"), 0);
        ASSERT_TRUE(held.held());
        const std::vector<std::string> inner = {dir_.File("inner1.bmp"), dir_.File("inner2.bmp"),
                                                dir_.File("inner.txt")};
        DialogWatcher watcher(
            [&](HWND) {
                enabledMeanwhile = IsWindowEnabled(window_) != FALSE;
                // A click and a drop while the box is open: both are taken at once.
                SendMessageA(panel_->effectCheck, BM_CLICK, 0, 0);
                SendMessageA(window_, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop(inner)), 0);
                innerWaited = !Exists(dir_.File("inner1.x"));
            },
            [](HWND dialog) { PostMessageA(dialog, WM_COMMAND, IDOK, 0); });
        Drop({dir_.File("stage.bmp"), dir_.File("outer.bmp")});
        EXPECT_TRUE(watcher.Finish());
    }
    EXPECT_FALSE(enabledMeanwhile);
    EXPECT_TRUE(innerWaited);
    // stage.bmp failed, outer.bmp converted; inner.txt was skipped.
    EXPECT_EQ(StatusText(*panel_), DoneText(3, 5, 1));
    for (const char* name : {"inner1.x", "inner2.x", "outer.x", "inner1.fx", "inner2.fx"}) {
        EXPECT_TRUE(Exists(dir_.File(name))) << name;
    }
    // The first drop's options were read before the click.
    EXPECT_FALSE(Exists(dir_.File("outer.fx")));
    EXPECT_EQ(ReadBytes(dir_.File("stage.x")), "held");
}

// The window can be closed while the box is open: the path under way is finished when the box
// is answered, the rest of the batch is skipped, and then the window goes. One picture at a time,
// so later.bmp has not begun when the box opens.
TEST_F(DropTest, ClosingTheWindowDuringTheMessageBoxSkipsTheRestAndThenCloses) {
    SetWindowBatchJobs(window_, 1);
    WriteBytes(dir_.File("stage.bmp"), SmallBmp(2, 2));
    WriteBytes(dir_.File("stage.x"), "held");
    WriteBytes(dir_.File("later.bmp"), SmallBmp(2, 2));
    bool openWhileBoxOpen = false;
    std::string statusWhileClosing;
    {
        HeldFile held(dir_.File("stage.x"), 0);
        ASSERT_TRUE(held.held());
        DialogWatcher watcher(
            [&](HWND) {
                SendMessageA(window_, WM_COMMAND, IDM_EXIT, 0);
                openWhileBoxOpen = IsWindow(window_) != FALSE;
                statusWhileClosing = StatusText(*panel_);
            },
            [](HWND dialog) { PostMessageA(dialog, WM_COMMAND, IDOK, 0); });
        SendMessageA(
            window_, WM_DROPFILES,
            reinterpret_cast<WPARAM>(MakeDrop({dir_.File("stage.bmp"), dir_.File("later.bmp")})),
            0);
        EXPECT_TRUE(PumpMessagesUntil([&] { return !IsWindow(window_); }));
        EXPECT_TRUE(watcher.Finish());
    }
    EXPECT_TRUE(openWhileBoxOpen);
    EXPECT_EQ(statusWhileClosing, TableString(306));
    EXPECT_FALSE(IsWindow(window_));
    EXPECT_EQ(ReadBytes(dir_.File("stage.x")), "held");
    EXPECT_FALSE(Exists(dir_.File("later.x")));
}

// Destroying the window outright while the box is open (as at the end of a session) waits for
// the box's answer and the path under way, skips the rest, and does not hang.
TEST_F(DropTest, DestroyingTheWindowDuringTheMessageBoxWaitsForTheAnswer) {
    SetWindowBatchJobs(window_, 1);
    WriteBytes(dir_.File("stage.bmp"), SmallBmp(2, 2));
    WriteBytes(dir_.File("stage.x"), "held");
    WriteBytes(dir_.File("later.bmp"), SmallBmp(2, 2));
    HeldFile held(dir_.File("stage.x"), 0);
    ASSERT_TRUE(held.held());
    // The box is answered only once the window's destruction has begun: it lets go of its state
    // after it has told the worker to stop, so later.bmp cannot begin whatever the timing.
    const HWND main = window_;
    DialogWatcher watcher(
        [main](HWND) {
            const ULONGLONG end = GetTickCount64() + 120000;  // a watchdog
            while (GetWindowLongPtrW(main, GWLP_USERDATA) != 0 && GetTickCount64() < end) {
                Sleep(20);
            }
        },
        [](HWND dialog) { PostMessageA(dialog, WM_COMMAND, IDOK, 0); });
    SendMessageA(
        window_, WM_DROPFILES,
        reinterpret_cast<WPARAM>(MakeDrop({dir_.File("stage.bmp"), dir_.File("later.bmp")})), 0);
    const auto boxOpen = [] {
        return FindProcessWindow([](HWND window) {
                   char name[64] = "";
                   GetClassNameA(window, name, sizeof(name));
                   return std::string(name) == "#32770" && IsWindowVisible(window);
               }) != nullptr;
    };
    ASSERT_TRUE(PumpMessagesUntil(boxOpen, 30000));
    EXPECT_TRUE(DestroyWindow(window_));
    EXPECT_TRUE(watcher.Finish());
    EXPECT_FALSE(IsWindow(window_));
    EXPECT_FALSE(Exists(dir_.File("later.x")));
}

}  // namespace

namespace {

// A dropped path longer than MAX_PATH is taken whole (a buffer of MAX_PATH units would cut it
// to the name of some other file) and converted as the command line converts it.
TEST_F(DropTest, APathLongerThanMaxPathIsTakenWhole) {
    // The narrow API and the C runtime's narrow calls stop at MAX_PATH; the engine's own calls
    // take such a path whole.
    const auto exists = [](const std::string& path) {
        return OpenFile(path.c_str(), "rb") != nullptr;
    };
    const std::string folder = dir_.File(std::string(200, 'f'));
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    const std::string longPicture = folder + "\\" + std::string(100, 'p') + ".bmp";
    ASSERT_GT(longPicture.size(), 260u);
    {
        const std::string bytes = SmallBmp(2, 2);
        const StdioFile file = OpenFile(longPicture.c_str(), "wb");
        ASSERT_TRUE(file);
        ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file.get()), bytes.size());
    }
    ASSERT_TRUE(exists(longPicture));

    Drop({longPicture});
    EXPECT_EQ(StatusText(*panel_), DoneText(1, 1));
    EXPECT_TRUE(exists(longPicture.substr(0, longPicture.size() - 3) + "x"));
}

}  // namespace
