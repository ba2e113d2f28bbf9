// The window at the display scale the Wine prefix is set to (VELLUMAR_DPI, as run_at_dpi.sh sets
// LogPixels for the run): its size scales, every control lies inside the window and its group's
// frame, none covers another, and every text fits its control measured with the font the control
// really uses, in both languages. With VELLUMAR_SCREENSHOT_FOLDER set, a picture of the window is
// left there as main_window_DPI.bmp.
#include <windows.h>

#include <cstdlib>
#include <string>

#include "shell/main_window.h"
#include "shell/option_panel.h"
#include "tests/windows/shell/shell_test_support.h"

namespace {

UINT ExpectedDpi() {
    const char* dpi = std::getenv("VELLUMAR_DPI");
    return dpi != nullptr && *dpi != '\0' ? static_cast<UINT>(std::atoi(dpi)) : 96u;
}

TEST(DisplayScale, TheScreenIsAtTheScaleTheRunAsksFor) {
    const HDC screen = GetDC(nullptr);
    EXPECT_EQ(static_cast<UINT>(GetDeviceCaps(screen, LOGPIXELSY)), ExpectedDpi());
    ReleaseDC(nullptr, screen);
}

class ScaledWindowTest : public MainWindowTest, public ::testing::WithParamInterface<const char*> {
  protected:
    void SetUp() override { OpenWindow(GetParam()); }
};

TEST_P(ScaledWindowTest, SizeLayoutAndTextsFollowTheScale) {
    const UINT dpi = ExpectedDpi();
    EXPECT_EQ(WindowDpi(window_), dpi);
    RECT frame;
    GetWindowRect(window_, &frame);
    const SIZE size = MainWindowSize(dpi);
    EXPECT_EQ(frame.right - frame.left, size.cx);
    EXPECT_EQ(frame.bottom - frame.top, size.cy);
    // The client area grows with the scale: at least the panel's frames and the status bar fit.
    RECT client;
    GetClientRect(window_, &client);
    EXPECT_GE(client.right, ScaledPixels(515, dpi));
    EXPECT_GE(client.bottom, ScaledPixels(500, dpi));
    ExpectPanelLaidOutSoundly(window_, *panel_, dpi);
    ExpectPanelTextsFit(*panel_, dpi);

    if (const char* folder = std::getenv("VELLUMAR_SCREENSHOT_FOLDER");
        folder != nullptr && *folder) {
        SendMessageW(panel_->convertCheck, BM_CLICK, 0, 0);
        SendMessageW(panel_->effectCheck, BM_CLICK, 0, 0);
        CaptureWindowAsShown(window_, std::string(folder) + "\\main_window_" + std::to_string(dpi) +
                                          "_" + GetParam() + ".bmp");
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, ScaledWindowTest, ::testing::Values("ja", "en"));

}  // namespace
