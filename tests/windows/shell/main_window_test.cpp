// The main window: placement, frame, class, menu, help dialogs, closing, and the group frames.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "shell/resources/resource_ids.h"
#include "tests/windows/shell/shell_test_support.h"

namespace {

// The origin is the work area's right or bottom edge less the window's size, halved: (1920 - 530)
// / 2 = 695 and (1040 - 640) / 2 = 200. The subtraction comes before the halving, which shows
// where the result is negative: (401 - 530) / 2 is -129 / 2 = -64, while 401 / 2 - 265 would give
// -65. The work area's left and top edges take no part, so the rows with a task bar at the left or
// top expect the same origin as the first row.
TEST(MainWindowOriginTest, PlacesByTheWorkAreasRightAndBottomEdgesTruncated) {
    const struct {
        RECT workArea;
        LONG left, top;
    } cases[] = {
        {{0, 0, 1920, 1040}, 695, 200},  {{0, 0, 1367, 768}, 418, 64},  // 418.5 truncated
        {{0, 0, 1366, 769}, 418, 64},                                   // 64.5 truncated
        {{64, 0, 1920, 1040}, 695, 200},                                // task bar on the left
        {{0, 48, 1920, 1040}, 695, 200},                                // task bar at the top
        {{0, 0, 401, 301}, -64, -169},  // -64.5 and -169.5 truncated toward zero
        {{0, 0, 0, 0}, -265, -320},
    };
    for (const auto& entry : cases) {
        const POINT origin = MainWindowOrigin(entry.workArea);
        EXPECT_EQ(origin.x, entry.left) << entry.workArea.right;
        EXPECT_EQ(origin.y, entry.top) << entry.workArea.bottom;
    }
}

using MainWindowShellTest = MainWindowTest;

TEST_F(MainWindowShellTest, HasAFixedFrameOfItsSizeAtItsPlace) {
    const LONG_PTR style = GetWindowLongPtrA(window_, GWL_STYLE);
    EXPECT_EQ(style & WS_THICKFRAME, 0);
    EXPECT_EQ(style & WS_MAXIMIZEBOX, 0);
    EXPECT_NE(style & WS_MINIMIZEBOX, 0);
    // WS_CAPTION is made of two bits, WS_BORDER and WS_DLGFRAME, so the masked value is compared
    // with the whole constant; a test for non-zero would pass with a border alone.
    EXPECT_EQ(style & WS_CAPTION, WS_CAPTION);
    EXPECT_NE(style & WS_SYSMENU, 0);
    // WS_EX_WINDOWEDGE is masked out because the system sets it by itself on a window with a
    // caption. WS_EX_ACCEPTFILES, which makes the window a drop target, is required separately on
    // the next line; no other extended style may be set.
    EXPECT_EQ(GetWindowLongPtrA(window_, GWL_EXSTYLE) & ~WS_EX_WINDOWEDGE & ~WS_EX_ACCEPTFILES, 0);
    EXPECT_NE(GetWindowLongPtrA(window_, GWL_EXSTYLE) & WS_EX_ACCEPTFILES, 0);
    EXPECT_TRUE(IsWindowVisible(window_));

    // The expected place comes from the work area of the machine running the test, so the check
    // does not depend on one screen size.
    RECT workArea = {};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &workArea, 0);
    const POINT origin = MainWindowOrigin(workArea);
    RECT frame = {};
    GetWindowRect(window_, &frame);
    EXPECT_EQ(frame.left, origin.x);
    EXPECT_EQ(frame.top, origin.y);
    // The outer size, frame and caption included. The origin table above rests on the same 530 by
    // 640, so a change of size moves those expected values too.
    EXPECT_EQ(frame.right - frame.left, 530);
    EXPECT_EQ(frame.bottom - frame.top, 640);

    char className[64] = "";
    GetClassNameA(window_, className, sizeof(className));
    EXPECT_STREQ(className, "BILLBOARD");
    EXPECT_EQ(WindowText(window_), Cp932("Vellumar バージョン3.10"));
    // A class background may be a system colour index plus one in place of a brush handle, so the
    // value is compared as a number.
    EXPECT_EQ(GetClassLongPtrA(window_, GCLP_HBRBACKGROUND),
              static_cast<ULONG_PTR>(COLOR_BTNFACE + 1));
    EXPECT_EQ(GetClassLongPtrA(window_, GCL_STYLE),
              static_cast<ULONG_PTR>(CS_HREDRAW | CS_VREDRAW));
    EXPECT_NE(GetClassLongPtrA(window_, GCLP_HICON), 0u);
    EXPECT_NE(GetClassLongPtrA(window_, GCLP_HICONSM), 0u);
}

TEST_F(MainWindowShellTest, MenuHoldsTheCommandsInOrder) {
    const HMENU menu = GetMenu(window_);
    ASSERT_NE(menu, nullptr);
    // An assertion, because the loop below reads the popups by position.
    ASSERT_EQ(GetMenuItemCount(menu), 2);
    const struct {
        int position;
        const char* title;
        std::vector<std::pair<UINT, const char*>> items;
    } popups[] = {
        {0,
         "ファイル(&F)",
         {{IDM_OPEN, "開く(&O)...\tCtrl+O"},
          {IDM_PASTE, "貼り付け(&P)\tCtrl+V"},
          {0, ""},  // a separator
          {IDM_RESULTS, "処理結果を表示(&R)..."},
          {IDM_RESET_OPTIONS, "設定を初期状態に戻す(&D)"},
          {0, ""},  // the separator
          {IDM_EXIT, "終了(&X)"}}},
        {1,
         "ヘルプ(&H)",
         {{IDM_HELP_USAGE, "操作説明(&H)"},
          {IDM_HELP_CONVERT, "【画像を変換】説明(&I)"},
          {IDM_HELP_ACCESSORY, "【アクセサリ(.x)を作成】説明(&X)"},
          {IDM_HELP_EFFECT, "【MMEのファイル(.fx)を作成】説明(&F)"},
          {IDM_ABOUT, "Vellumarについて(&A)"}}},
    };
    for (const auto& popup : popups) {
        char text[256] = "";
        GetMenuStringA(menu, static_cast<UINT>(popup.position), text, sizeof(text), MF_BYPOSITION);
        EXPECT_EQ(std::string(text), Cp932(popup.title));
        const HMENU submenu = GetSubMenu(menu, popup.position);
        ASSERT_EQ(GetMenuItemCount(submenu), static_cast<int>(popup.items.size()));
        // A separator has the command ID 0 and no text. The buffer is shared by all the items, so
        // a separator's row passes when the call has written an empty string over the text of the
        // item before it.
        for (size_t i = 0; i < popup.items.size(); ++i) {
            EXPECT_EQ(GetMenuItemID(submenu, static_cast<int>(i)), popup.items[i].first);
            // The string holds the mnemonic marker and, after a tab, the shortcut's name, so a
            // change to either has to be made in the table as well.
            GetMenuStringA(submenu, static_cast<UINT>(i), text, sizeof(text), MF_BYPOSITION);
            EXPECT_EQ(std::string(text), Cp932(popup.items[i].second));
        }
    }
}

// One help or about command with what its dialog must show; `button` is the text of the control
// with the ID IDOK.
struct DialogCase {
    WORD command;
    const char* caption;
    const char* button;
};

// Shared by the test that opens and closes the dialogs and the one that measures their text, so a
// dialog added here is covered by both.
constexpr DialogCase kDialogCases[] = {
    {IDM_ABOUT, "Vellumarについて", "OK"},
    {IDM_HELP_CONVERT, "【画像を変換】説明", "閉じる"},
    {IDM_HELP_ACCESSORY, "【アクセサリ(.x)を作成】説明", "閉じる"},
    {IDM_HELP_USAGE, "操作説明", "閉じる"},
    {IDM_HELP_EFFECT, "【MMEのファイル(.fx)を作成】説明", "閉じる"},
};

enum class CloseBy { kEscape, kButton, kCloseBox };

// What was read while the dialog was open. The defaults for the caption, owner and enabled state
// are values the test rejects, so a dialog that was not seen cannot pass for a good one.
struct SeenDialog {
    std::string caption;
    std::string button;
    HWND owner = nullptr;
    bool mainEnabled = true;
    int firstTextTop = -1;
};

// Opens the dialog of `command` with the given high word and closes it as the user would.
SeenDialog OpenAndClose(HWND window, WORD command, WORD highWord, CloseBy closeBy, HWND* seen) {
    SeenDialog info;
    // The watcher is set up before the command is sent, since the dialogs are modal and the send
    // returns after they close. The first callback reads the dialog, the second closes it; both
    // refer to variables of this function or its caller, which outlive the call to Finish.
    DialogWatcher watcher(
        [&](HWND dialog) {
            *seen = dialog;
            info.caption = WindowText(dialog);
            info.button = WindowText(GetDlgItem(dialog, IDOK));
            info.owner = GetWindow(dialog, GW_OWNER);
            info.mainEnabled = IsWindowEnabled(window) != FALSE;
        },
        [closeBy](HWND dialog) {
            // Each close is posted rather than sent, so the callback returns before the dialog
            // starts to go away.
            switch (closeBy) {
                case CloseBy::kEscape:
                    // The dialog's own modal loop turns Escape into the IDCANCEL command, so this
                    // also tests that the dialog procedure answers Cancel.
                    PostMessageA(dialog, WM_KEYDOWN, VK_ESCAPE, 0);
                    break;
                case CloseBy::kButton:
                    PostMessageA(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
                    break;
                case CloseBy::kCloseBox:
                    PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
                    break;
            }
        });
    EXPECT_EQ(SendMessageA(window, WM_COMMAND, MAKEWPARAM(command, highWord), 0), 0);
    EXPECT_TRUE(watcher.Finish()) << "no dialog appeared for command " << command;
    return info;
}

// The high word of WM_COMMAND is 0 from a menu and 1 from an accelerator; 0x5A5A is neither and
// must make no difference. Each dialog is opened three times, with a different high word and way
// of closing each time.
TEST_F(MainWindowShellTest, HelpCommandsOpenTheirDialogsWhateverTheHighWord) {
    const struct {
        WORD highWord;
        CloseBy closeBy;
    } ways[] = {{0, CloseBy::kEscape}, {1, CloseBy::kButton}, {0x5A5A, CloseBy::kCloseBox}};
    for (const DialogCase& entry : kDialogCases) {
        for (const auto& way : ways) {
            HWND dialog = nullptr;
            const SeenDialog info =
                OpenAndClose(window_, entry.command, way.highWord, way.closeBy, &dialog);
            EXPECT_EQ(info.caption, Cp932(entry.caption)) << entry.command;
            EXPECT_EQ(info.button, Cp932(entry.button)) << entry.command;
            EXPECT_EQ(info.owner, window_);
            EXPECT_FALSE(info.mainEnabled) << "the main window is disabled while a dialog is open";
            // A null handle would pass this check as well; the caption expected above is what
            // proves that a dialog appeared.
            EXPECT_FALSE(IsWindow(dialog))
                << "command " << entry.command << " way " << static_cast<int>(way.closeBy);
            EXPECT_TRUE(IsWindowEnabled(window_));
            EXPECT_TRUE(IsWindow(window_));
        }
    }
}

// Every line of every help page shows whole: its text, in the dialog's font, fits the part of its
// box that lies inside the dialog.
TEST_F(MainWindowShellTest, EveryLineOfTheHelpPagesShowsWhole) {
    for (const DialogCase& entry : kDialogCases) {
        std::vector<std::string> clipped;
        int lines = 0;
        DialogWatcher watcher(
            [&](HWND dialog) {
                RECT client = {};
                GetClientRect(dialog, &client);
                for (HWND item = GetWindow(dialog, GW_CHILD); item != nullptr;
                     item = GetWindow(item, GW_HWNDNEXT)) {
                    char className[32] = "";
                    GetClassNameA(item, className, sizeof(className));
                    // Text is measured in static controls other than bitmaps; buttons and the
                    // illustration are passed over.
                    if (std::string(className) != "Static" ||
                        (GetWindowLongA(item, GWL_STYLE) & SS_TYPEMASK) == SS_BITMAP) {
                        continue;
                    }
                    const std::string text = WindowText(item);
                    RECT box = {};
                    GetWindowRect(item, &box);
                    // Passing the rectangle as two points converts both corners from screen to
                    // dialog coordinates, the same ones as the client rectangle.
                    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&box), 2);
                    const HDC dc = GetDC(item);
                    // A device context does not start with the control's font, so without this
                    // selection the text would be measured in the wrong one. The previous font
                    // goes back in before the context is released.
                    const HGDIOBJ previous = SelectObject(
                        dc, reinterpret_cast<HGDIOBJ>(SendMessageA(item, WM_GETFONT, 0, 0)));
                    SIZE extent = {};
                    // Measures the string as a single line, without wrapping, so each static
                    // control has to hold one line of the page.
                    GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &extent);
                    SelectObject(dc, previous);
                    ReleaseDC(item, dc);
                    ++lines;
                    // The box may reach past the dialog's edge, where it is cut off: a box from 10
                    // to 300 in a client area 280 wide shows 270 pixels of text.
                    const LONG visibleWidth = std::min(box.right, client.right) - box.left;
                    if (extent.cx > visibleWidth || box.bottom > client.bottom) {
                        clipped.push_back(text);
                    }
                }
            },
            [](HWND dialog) { PostMessageA(dialog, WM_COMMAND, IDOK, 0); });
        SendMessageA(window_, WM_COMMAND, entry.command, 0);
        ASSERT_TRUE(watcher.Finish());
        // Without this, a page where no text was found would pass with nothing clipped.
        EXPECT_GT(lines, 0) << entry.caption;
        for (const std::string& text : clipped) ADD_FAILURE() << "clipped: " << text;
    }
}

// The usage page tells what a drop in the initial state writes: only the accessory.
TEST_F(MainWindowShellTest, TheUsagePageSaysWhatTheInitialStateWrites) {
    std::string texts;
    DialogWatcher watcher(
        [&](HWND dialog) {
            for (HWND item = GetWindow(dialog, GW_CHILD); item != nullptr;
                 item = GetWindow(item, GW_HWNDNEXT)) {
                texts += WindowText(item) + "\n";
            }
        },
        [](HWND dialog) { PostMessageA(dialog, WM_COMMAND, IDOK, 0); });
    SendMessageA(window_, WM_COMMAND, IDM_HELP_USAGE, 0);
    ASSERT_TRUE(watcher.Finish());
    // Absence alone would also hold for an empty page; the sentence looked for next proves that
    // the text was read.
    EXPECT_EQ(texts.find(".TGA"), std::string::npos);
    EXPECT_NE(texts.find(Cp932("初期設定では、アクセサリ(.x)ファイルだけが作成されます。")),
              std::string::npos);
}

TEST_F(MainWindowShellTest, ConversionHelpShowsTheIllustrationAtItsOwnSize) {
    // Stays zero when the dialog has no bitmap control, so the size checks at the end fail in that
    // case.
    BITMAP bitmap = {};
    DialogWatcher watcher(
        [&](HWND dialog) {
            // Walks the static controls by passing the last one found as the starting point, until
            // one has the bitmap type or none is left.
            HWND picture = FindWindowExA(dialog, nullptr, "Static", nullptr);
            while (picture != nullptr &&
                   (GetWindowLongA(picture, GWL_STYLE) & SS_TYPEMASK) != SS_BITMAP) {
                picture = FindWindowExA(dialog, picture, "Static", nullptr);
            }
            if (picture == nullptr) return;
            const auto image =
                reinterpret_cast<HBITMAP>(SendMessageA(picture, STM_GETIMAGE, IMAGE_BITMAP, 0));
            // Copies the dimensions while the dialog is still open, so the checks after it closes
            // do not need the image.
            GetObjectA(image, sizeof(bitmap), &bitmap);
        },
        [](HWND dialog) { PostMessageA(dialog, WM_COMMAND, IDOK, 0); });
    SendMessageA(window_, WM_COMMAND, IDM_HELP_CONVERT, 0);
    ASSERT_TRUE(watcher.Finish());
    EXPECT_EQ(bitmap.bmWidth, 300);
    EXPECT_EQ(bitmap.bmHeight, 90);
}

// Calls the procedure directly, without a window. TRUE for WM_INITDIALOG lets the system set the
// default focus; FALSE leaves another control's command and painting to the default handling. OK
// and Cancel are exercised by the tests that close real dialogs.
TEST(HelpDialogProcTest, EndsOnOkAndCancelOnly) {
    EXPECT_EQ(HelpDialogProc(nullptr, WM_INITDIALOG, 0, 0), TRUE);
    EXPECT_EQ(HelpDialogProc(nullptr, WM_COMMAND, MAKEWPARAM(1006, BN_CLICKED), 0), FALSE);
    EXPECT_EQ(HelpDialogProc(nullptr, WM_PAINT, 0, 0), FALSE);
}

TEST_F(MainWindowShellTest, ExitCommandAndCloseBoxDestroyTheWindowAndPostQuitZero) {
    const struct {
        UINT message;
        WPARAM wParam;
    } ways[] = {{WM_COMMAND, MAKEWPARAM(IDM_EXIT, 0)},
                {WM_COMMAND, MAKEWPARAM(IDM_EXIT, 0x4242)},
                {WM_CLOSE, 0}};
    for (const auto& way : ways) {
        // Each way destroys the window, so every pass after the first needs a new one.
        if (!IsWindow(window_)) window_ = CreateMainWindow();
        ASSERT_NE(window_, nullptr);
        SendMessageA(window_, way.message, way.wParam, 0);
        EXPECT_FALSE(IsWindow(window_)) << way.message;
        // Starts at a value other than the expected one, so a zero shows that the code was really
        // taken from the quit message. Taking the message also clears it from the queue before the
        // next pass.
        WPARAM exitCode = 99;
        EXPECT_TRUE(TakeQuitMessage(&exitCode));
        EXPECT_EQ(exitCode, 0u);
    }
}

TEST_F(MainWindowShellTest, MessageLoopEndsWithZeroAfterTheWindowIsDestroyed) {
    // Posted, so that the message loop itself fetches the command; a send would destroy the window
    // before the loop began.
    PostMessageA(window_, WM_COMMAND, IDM_EXIT, 0);
    EXPECT_EQ(RunMessageLoop(window_), 0);
    EXPECT_FALSE(IsWindow(window_));
}

// The six frames are hollow one-pixel outlines in the system's 3-D shadow colour at their client
// coordinates, at every scale with each edge scaled (times 1.5 at 144 DPI, truncated).
TEST(PaintPanelFramesTest, DrawsSixHollowOutlines) {
    for (const UINT dpi : {96u, 144u}) {
        SCOPED_TRACE(dpi);
        // Integer arithmetic: at 144 DPI the area is 780 by 847, the height cut from 847.5.
        const int width = static_cast<int>(520 * dpi / 96);
        const int height = static_cast<int>(565 * dpi / 96);
        const std::vector<uint32_t> pixels = PaintedPanelFrames(width, height, dpi);
        ASSERT_EQ(pixels.size(), static_cast<size_t>(width * height));

        const uint32_t shadow = GetSysColor(COLOR_BTNSHADOW);
        // GetSysColor gives red in the low byte, while the pixels hold blue there, so the outer
        // two bytes change places: 0x102030 becomes 0x302010.
        const uint32_t frameColor =
            (shadow & 0xFFu) << 16 | (shadow & 0xFF00u) | (shadow & 0xFF0000u) >> 16;
        // A map of the pixels that belong to an outline. Every other pixel must be white, so a
        // filled frame fails as surely as a missing one.
        std::vector<bool> onFrame(static_cast<size_t>(width * height), false);
        for (const RECT& at96 : kPanelFramesAt96) {
            // Edges are scaled one by one, not as a position and a size, and the two can differ by
            // a pixel: edges 5 and 16 become 7 and 24, 17 apart, while the width 11 scaled alone
            // gives 16. The product is unsigned, so the edges in the table must not be negative.
            const RECT f = {static_cast<LONG>(at96.left * dpi / 96),
                            static_cast<LONG>(at96.top * dpi / 96),
                            static_cast<LONG>(at96.right * dpi / 96),
                            static_cast<LONG>(at96.bottom * dpi / 96)};
            for (int x = f.left; x < f.right; ++x) {
                // Right and bottom are exclusive, so the last row and column of an outline lie one
                // pixel inside them.
                onFrame[f.top * width + x] = onFrame[(f.bottom - 1) * width + x] = true;
            }
            for (int y = f.top; y < f.bottom; ++y) {
                onFrame[y * width + f.left] = onFrame[y * width + f.right - 1] = true;
            }
        }
        int wrong = 0;
        // Stops after five wrong pixels, since a misplaced frame would otherwise report hundreds.
        for (int i = 0; i < width * height && wrong < 5; ++i) {
            const uint32_t expected = onFrame[i] ? frameColor : 0x00FFFFFFu;
            if ((pixels[i] & 0x00FFFFFFu) != expected) {
                ADD_FAILURE() << "pixel (" << i % width << ", " << i / width << ") is " << std::hex
                              << pixels[i];
                ++wrong;
            }
        }
    }
}

// A new display scale (the window moved to another monitor, or the scale changed): the window
// takes the rectangle the system suggests, and the panel, its font and its frames that scale.
TEST_F(MainWindowShellTest, ADisplayScaleChangeTakesTheSuggestedRectangleAndLaysOutAgain) {
    // The font's description is copied before the change, because the panel may replace the font
    // and the old handle need not stay valid.
    HFONT before = reinterpret_cast<HFONT>(SendMessageW(panel_->convertCheck, WM_GETFONT, 0, 0));
    LOGFONTW fontBefore = {};
    GetObjectW(before, sizeof(fontBefore), &fontBefore);
    // The size is 530 by 640 times 1.5; the corner is an arbitrary place that the window must take
    // as given.
    RECT suggested = {40, 30, 40 + 795, 30 + 960};
    // The word parameter carries the new DPI for both axes and the long parameter points to the
    // suggested rectangle. Sending it directly needs no second monitor.
    SendMessageW(window_, WM_DPICHANGED, MAKEWPARAM(144, 144),
                 reinterpret_cast<LPARAM>(&suggested));
    RECT frame;
    GetWindowRect(window_, &frame);
    EXPECT_EQ(frame.left, suggested.left);
    EXPECT_EQ(frame.top, suggested.top);
    EXPECT_EQ(frame.right, suggested.right);
    EXPECT_EQ(frame.bottom, suggested.bottom);
    // The convert box: (20, 0) to (240, 20) at 96 DPI, times 1.5.
    RECT box;
    GetWindowRect(panel_->convertCheck, &box);
    MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&box), 2);
    EXPECT_EQ(box.left, 30);
    EXPECT_EQ(box.top, 0);
    EXPECT_EQ(box.right, 360);
    EXPECT_EQ(box.bottom, 30);
    LOGFONTW fontAfter = {};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(panel_->convertCheck, WM_GETFONT, 0, 0)),
               sizeof(fontAfter), &fontAfter);
    // Heights are compared without their sign, as a negative lfHeight means character height
    // rather than cell height. One unit of tolerance allows for rounding in the scaled size.
    EXPECT_NEAR(std::abs(fontAfter.lfHeight), std::abs(fontBefore.lfHeight) * 1.5, 1.0);
    // The status bar along the new bottom edge.
    RECT client;
    GetClientRect(window_, &client);
    RECT status;
    GetWindowRect(panel_->statusBar, &status);
    MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&status), 2);
    EXPECT_EQ(status.bottom, client.bottom);
    EXPECT_EQ(status.right, client.right);
    ExpectPanelLaidOutSoundly(window_, *panel_, 144);
}

}  // namespace
