// Helpers for the tests that drive the real main window in this process: code page 932 texts,
// an ANSI temporary folder, dropped-file blocks, and a watcher that finds and closes the modal
// windows a command opens.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/main_window.h"
#include "tests/support/test_support.h"

// The 47 controls of the panel in creation order; their texts are strings 200 to 246 in this
// order.
inline constexpr HWND OptionPanel::*kPanelControlsByTextId[] = {
    &OptionPanel::convertCheck,
    &OptionPanel::formatLabel,
    &OptionPanel::tgaRadio,
    &OptionPanel::bmpRadio,
    &OptionPanel::pngRadio,
    &OptionPanel::jpgRadio,
    &OptionPanel::cornerKeyCheck,
    &OptionPanel::clearSemiCheck,
    &OptionPanel::accessoryCheck,
    &OptionPanel::originLabel,
    &OptionPanel::originRadio7,
    &OptionPanel::originRadio8,
    &OptionPanel::originRadio9,
    &OptionPanel::originRadio4,
    &OptionPanel::originRadio5,
    &OptionPanel::originRadio6,
    &OptionPanel::originRadio1,
    &OptionPanel::originRadio2,
    &OptionPanel::originRadio3,
    &OptionPanel::mmd7Radio,
    &OptionPanel::mmd5Radio,
    &OptionPanel::accLightingOffCheck,
    &OptionPanel::selfShadowLabel,
    &OptionPanel::shadowStrongRadio,
    &OptionPanel::shadowNormalRadio,
    &OptionPanel::shadowLightRadio,
    &OptionPanel::castShadowLabel,
    &OptionPanel::castOnRadio,
    &OptionPanel::castOffRadio,
    &OptionPanel::effectCheck,
    &OptionPanel::effectNormalRadio,
    &OptionPanel::effectBillboardRadio,
    &OptionPanel::fxLightingOffCheck,
    &OptionPanel::fxAntiAliasOffCheck,
    &OptionPanel::edgeFillCheck,
    &OptionPanel::fitOutlineCheck,
    &OptionPanel::pmxCheck,
    &OptionPanel::ddsRadio,
    &OptionPanel::powerOfTwoCheck,
    &OptionPanel::powerOfTwoPadRadio,
    &OptionPanel::powerOfTwoScaleRadio,
    &OptionPanel::largestSideCheck,
    &OptionPanel::side2048Radio,
    &OptionPanel::side4096Radio,
    &OptionPanel::side8192Radio,
    &OptionPanel::ddsCompressCheck,
    &OptionPanel::animateCheck,
};

// The code page 932 bytes of a UTF-8 text.
std::string Cp932(const char* utf8);

// The results list's note under a converted width x height picture shown without a copy: the
// texture the host loads, indented, in code page 932.
std::string TextureNoteLine(int width, int height);

// The string-table entry `id` as written in string_table.inc, in code page 932; independent of
// the resource that the program loads.
std::string TableString(int id);

// The string-table entry `id` as written in string_table.inc or string_table_en.inc, as UTF-16.
enum class TableLanguage { kJapanese, kEnglish };
std::wstring WideTableString(TableLanguage language, int id);

// A fresh folder under the temporary folder, with an ASCII path, removed with its files.
class AnsiTempDir {
  public:
    AnsiTempDir();
    ~AnsiTempDir();
    AnsiTempDir(const AnsiTempDir&) = delete;
    AnsiTempDir& operator=(const AnsiTempDir&) = delete;

    const std::string& path() const { return path_; }
    // `name` (code page 932) inside the folder.
    std::string File(const std::string& name) const { return path_ + "\\" + name; }

  private:
    std::string path_;
};

// The folder's path with "A" to "Z" lowered, as the program derives output names.
std::string AsciiLower(std::string text);

std::string ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::string& bytes);
bool Exists(const std::string& path);

// A 24-bit bottom-up BMP of the given size in a fixed pattern.
std::string SmallBmp(int width, int height);

// A DROPFILES block in movable global memory holding the ANSI paths, as the shell hands it over.
HDROP MakeDrop(const std::vector<std::string>& paths);

// The text of the status bar's simple pane.
std::string StatusText(const OptionPanel& panel);

// The first top-level window of this process that satisfies `match`, or null.
HWND FindProcessWindow(const std::function<bool(HWND)>& match);

// Waits for `thread` to end and closes it. Messages that other threads send to this thread's
// windows meanwhile are answered, so a helper thread caught sending to the window (a poll, a
// click on a box this thread owns) finishes instead of waiting for its own time-out.
void JoinAnsweringSentMessages(HANDLE thread);

// Watches from a second thread for a top-level dialog window of this process (class "#32770")
// while the test's own thread is inside a modal loop; when it appears, calls `inspect` and then
// `close` on it from the watching thread. Waits at most a generous while, so that a window
// that never appears fails the test instead of hanging it.
class DialogWatcher {
  public:
    using Action = std::function<void(HWND dialog)>;
    DialogWatcher(Action inspect, Action close);
    ~DialogWatcher();
    DialogWatcher(const DialogWatcher&) = delete;
    DialogWatcher& operator=(const DialogWatcher&) = delete;

    // Joins the watching thread; true when a dialog was seen and handled.
    bool Finish();

  private:
    static DWORD WINAPI Run(void* self);
    Action inspect_;
    Action close_;
    HANDLE thread_ = nullptr;
    bool seen_ = false;
};

// Answers every visible dialog window of this process (message boxes) with OK from a second
// thread until finished, counting them.
class BoxAnswerer {
  public:
    BoxAnswerer();
    ~BoxAnswerer();
    BoxAnswerer(const BoxAnswerer&) = delete;
    BoxAnswerer& operator=(const BoxAnswerer&) = delete;
    // Joins the answering thread; the number of boxes answered.
    int Finish();

  private:
    static DWORD WINAPI Run(void* self);
    HANDLE thread_ = nullptr;
    std::atomic<bool> stop_{false};
    std::atomic<int> answered_{0};
};

// The window's text in the ANSI code page.
std::string WindowText(HWND window);

// The window's text through the wide API, and the status bar's simple pane the same way.
std::wstring WideWindowText(HWND window);
std::wstring WideStatusText(const OptionPanel& panel);

// A main window created for one test and destroyed after it; the quit message that its
// destruction posts is taken off the queue so that it ends no later modal loop.
class MainWindowTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Makes the window, in `language` when one is given, and finds its panel.
    void OpenWindow(std::string_view language = {});
    // Destroys the window and takes the quit message it posts.
    void CloseWindow();

    // BM_CLICK on a control, as a mouse click: toggles or selects it and notifies the window.
    static void Click(HWND control);
    static bool Checked(HWND control);
    static bool Enabled(HWND control);

    HWND window_ = nullptr;
    const OptionPanel* panel_ = nullptr;
};

// Dispatches this thread's messages until `done` holds or `timeoutMs` has passed; returns
// whether `done` held. A watchdog, not a measurement.
bool PumpMessagesUntil(const std::function<bool()>& done, DWORD timeoutMs = 120000);

// Dispatches this thread's messages (the window answers meanwhile) until the window's batches
// are over; fails the test when they do not end within a generous while.
void WaitForBatches(HWND window);

// A memory device context with a width x height 32-bit top-down bitmap selected, filled with
// `fill` (0x00RRGGBB); Pixels reads it back, top row first, without the unused byte.
class PixelCanvas {
  public:
    PixelCanvas(int width, int height, uint32_t fill);
    ~PixelCanvas();
    PixelCanvas(const PixelCanvas&) = delete;
    PixelCanvas& operator=(const PixelCanvas&) = delete;
    HDC dc() const { return dc_; }
    // Empty when the bitmap could not be made.
    std::vector<uint32_t> Pixels() const;

  private:
    int width_;
    int height_;
    HDC dc_;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ previous_ = nullptr;
    uint32_t* bits_ = nullptr;
};

// The group frames as PaintPanelFrames draws them at `dpi` on a white width x height bitmap: its
// 32-bit pixels, top row first, 0x00RRGGBB.
std::vector<uint32_t> PaintedPanelFrames(int width, int height, UINT dpi = USER_DEFAULT_SCREEN_DPI);

// The six group frames in client pixels at 96 DPI (left, top, right, bottom; the lines are the
// outermost rows and columns), as the window is meant to draw them.
inline constexpr RECT kPanelFramesAt96[] = {{10, 10, 505, 170},  {10, 190, 505, 420},
                                            {30, 270, 485, 310}, {30, 330, 485, 390},
                                            {10, 440, 505, 560}, {30, 460, 485, 520}};

// The panel's layout at `dpi`: every control inside the client area above the status bar and
// inside a group frame, no control covering another, and none covering a line of the frames (as
// PaintPanelFrames draws them) but a group's heading, which sits on its frame's top edge (the
// edge runs through the control's middle row and nowhere else under it).
void ExpectPanelLaidOutSoundly(HWND window, const OptionPanel& panel, UINT dpi);

// Every text of the panel fits its control, measured with the font the control uses: after the
// box of a check box or radio button, in the control's width and height.
void ExpectPanelTextsFit(const OptionPanel& panel, UINT dpi);

// The text of a control of a dialog.
std::string DialogItemText(HWND dialog, int id);

// Removes a pending quit message; returns true and its exit code when there was one.
bool TakeQuitMessage(WPARAM* exitCode);

// Dispatches the messages waiting for this thread.
void PumpPendingMessages();

// The screen rectangle as a 24-bit bottom-up BMP file.
std::string CaptureScreenRect(const RECT& rect);

// Brings the window forward, has it redrawn whole, lets the display server catch up and writes
// the window's screen rectangle to `path` as a BMP file.
void CaptureWindowAsShown(HWND window, const std::string& path);
