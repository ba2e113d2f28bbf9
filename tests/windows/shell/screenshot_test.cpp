// Pictures of the main window and of its results dialog as the display shows them, for the
// README (only when VELLUMAR_SCREENSHOT names the main window's BMP file; the dialog's goes
// beside it), and the panel's one surface as its controls paint it.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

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

namespace {

// The client area as the window and its controls paint it, each control printed into its place
// over the window's own background and frames, bottom of the order first: 0x00RRGGBB, top row
// first.
std::vector<uint32_t> PrintedClientArea(HWND window, int width, int height) {
    const PixelCanvas canvas(width, height, 0x00FF00FFu);
    const HDC dc = canvas.dc();
    SendMessageW(window, WM_PRINT, reinterpret_cast<WPARAM>(dc), PRF_ERASEBKGND | PRF_CLIENT);
    std::vector<HWND> children;
    for (HWND child = GetWindow(window, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        children.push_back(child);
    }
    for (auto child = children.rbegin(); child != children.rend(); ++child) {
        RECT box;
        GetWindowRect(*child, &box);
        MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&box), 2);
        POINT origin;
        SetViewportOrgEx(dc, box.left, box.top, &origin);
        const HRGN clip = CreateRectRgn(box.left, box.top, box.right, box.bottom);
        SelectClipRgn(dc, clip);
        SendMessageW(*child, WM_PRINT, reinterpret_cast<WPARAM>(dc), PRF_ERASEBKGND | PRF_CLIENT);
        SelectClipRgn(dc, nullptr);
        DeleteObject(clip);
        SetViewportOrgEx(dc, origin.x, origin.y, nullptr);
    }
    return canvas.Pixels();
}

uint32_t Rgb(COLORREF color) {
    return (color & 0xFFu) << 16 | (color & 0xFF00u) | (color & 0xFF0000u) >> 16;
}

using SurfaceTest = MainWindowTest;

// One surface: outside the frames' lines, the panel is the system's dialog colour, and so is the
// edge of every label, check box and radio button (no box of another colour behind a text),
// with every group on or off.
TEST_F(SurfaceTest, ThePanelIsOneColourOutsideTheControlsGlyphsAndTheFrames) {
    RECT client;
    GetClientRect(window_, &client);
    RECT status;
    GetWindowRect(panel_->statusBar, &status);
    MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&status), 2);
    const int width = client.right;
    const int height = status.top;  // the panel above the status bar
    const std::vector<uint32_t> frames = PaintedPanelFrames(width, height);
    const uint32_t surface = Rgb(GetSysColor(COLOR_BTNFACE));

    for (const char* state : {"initial options", "every group on"}) {
        SCOPED_TRACE(state);
        if (std::string(state) == "every group on") {
            Click(panel_->convertCheck);
            Click(panel_->effectCheck);
        }
        const std::vector<uint32_t> pixels = PrintedClientArea(window_, width, client.bottom);
        ASSERT_EQ(pixels.size(), static_cast<size_t>(width) * client.bottom);
        std::vector<bool> inControl(static_cast<size_t>(width) * height, false);
        for (HWND child = GetWindow(window_, GW_CHILD); child != nullptr;
             child = GetWindow(child, GW_HWNDNEXT)) {
            if (child == panel_->statusBar) continue;
            RECT box;
            GetWindowRect(child, &box);
            MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&box), 2);
            std::string wrongEdge;
            for (int y = box.top; y < box.bottom; ++y) {
                for (int x = box.left; x < box.right; ++x) {
                    const size_t i = static_cast<size_t>(y) * width + x;
                    inControl[i] = true;
                    // The control's top and bottom rows and its right column hold no glyph;
                    // a frame's line may run on into a heading's edge.
                    const bool edge = (y == box.top || y == box.bottom - 1 || x == box.right - 1) &&
                                      frames[i] == 0x00FFFFFFu;
                    if (edge && pixels[i] != surface && wrongEdge.empty()) {
                        char where[64];
                        std::snprintf(where, sizeof(where), "(%d, %d) is %06x",
                                      static_cast<int>(x - box.left), static_cast<int>(y - box.top),
                                      static_cast<unsigned>(pixels[i]));
                        wrongEdge = where;
                    }
                }
            }
            EXPECT_EQ(wrongEdge, "")
                << WindowText(child) << ": its edge is not the surface " << surface;
        }
        int wrong = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const size_t i = static_cast<size_t>(y) * width + x;
                if (inControl[i] || frames[i] != 0x00FFFFFFu) continue;
                if (pixels[i] != surface && ++wrong <= 5) {
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << std::hex << pixels[i]
                                  << ", the surface " << surface;
                }
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

}  // namespace
