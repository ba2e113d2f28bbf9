// Takes pictures of the main window and of its results dialog as the display shows them, for the
// README. Runs only when VELLUMAR_SCREENSHOT names the main window's BMP file; the dialog's goes
// beside it.
#include <windows.h>

#include <cstdlib>
#include <string>

#include "shell/resources/resource_ids.h"
#include "tests/windows/shell/shell_test_support.h"

namespace {

using ScreenshotTest = MainWindowTest;

TEST_F(ScreenshotTest, MainWindowAfterADrop) {
    const char* target = std::getenv("VELLUMAR_SCREENSHOT");
    if (target == nullptr || *target == '\0') GTEST_SKIP() << "VELLUMAR_SCREENSHOT is not set";

    // A typical state: a converted copy and an effect asked for, and one drop done.
    Click(panel_->convertCheck);
    Click(panel_->effectCheck);
    AnsiTempDir dir;
    WriteBytes(dir.File("sign.bmp"), SmallBmp(4, 4));
    SendMessageA(window_, WM_DROPFILES,
                 reinterpret_cast<WPARAM>(MakeDrop({dir.File("sign.bmp"), dir.File("notes.txt")})),
                 0);
    WaitForBatches(window_);
    CaptureWindowAsShown(window_, target);
    EXPECT_TRUE(Exists(target));

    // The results of that drop, beside it: results_dialog.bmp in the same folder.
    std::string dialogTarget = target;
    dialogTarget.replace(dialogTarget.find_last_of("\\/") + 1, std::string::npos,
                         "results_dialog.bmp");
    DialogWatcher watcher(
        [&](HWND dialog) {
            Sleep(500);  // the dialog paints in the modal loop of the test's thread
            RECT dialogRect = {};
            GetWindowRect(dialog, &dialogRect);
            WriteBytes(dialogTarget, CaptureScreenRect(dialogRect));
        },
        [](HWND dialog) { PostMessageA(dialog, WM_COMMAND, IDOK, 0); });
    SendMessageA(window_, WM_COMMAND, IDM_RESULTS, 0);
    EXPECT_TRUE(watcher.Finish());
    EXPECT_TRUE(Exists(dialogTarget));
}

}  // namespace
