// The main window: class registration, placement, the window procedure with its message and
// command tables, the drops and their batches, the help dialogs and the group frames.
#pragma once

#include <windows.h>
// Needs the declarations of windows.h.
#include <shellapi.h>

#include <string>
#include <string_view>
#include <vector>

#include "shell/option_panel.h"
#include "strings/ui_language.h"

// Outer size of the main window in pixels at 96 DPI; it has a fixed frame.
constexpr int kMainWindowWidth = 530;
constexpr int kMainWindowHeight = 640;

// Outer size of the main window at `dpi`: its client area at 96 DPI scaled, with the frame,
// caption and menu bar of that scale (AdjustWindowRectExForDpi where the system has it, the
// whole size scaled otherwise).
SIZE MainWindowSize(UINT dpi);

// Top-left corner of a main window of `size` for a work area: half its right and bottom edges
// less half the window, truncated toward zero. The work area's left and top do not enter.
POINT MainWindowOrigin(const RECT& workArea, SIZE size = SIZE{kMainWindowWidth, kMainWindowHeight});

// Registers the class "BILLBOARD", creates the main window (which builds its option panel and
// starts its batch worker) and shows it. With an option file, the panel is restored from it and
// its state written back to it when the window is destroyed; without one nothing is remembered.
// The window's texts, menu and dialogs are in the user's UI language, unless `languageOverride`
// (the start option's "ja" or "en") or else the option file's Language key names another.
// Returns the window, or null when it could not be created.
HWND CreateMainWindow(const char* optionFile = nullptr, std::string_view languageOverride = {});

// Gives a message of the loop to the main window's keys before it is dispatched: the File menu's
// accelerators, then the dialog manager (Tab and Shift+Tab from group to group, the arrows within
// a radio group, the mnemonics). True when the message was taken and must not be dispatched.
bool TranslateMainWindowMessage(HWND window, MSG* message);

// Runs the message loop of the main window until the quit message; returns the program's exit
// code.
int RunMessageLoop(HWND window);

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Shared by the About box and the four help pages: the button, Enter, Esc and the close box
// end the dialog.
INT_PTR CALLBACK HelpDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Draws the outlines of the six group frames at `dpi` in the system's colour for 3-D shadows.
void PaintPanelFrames(HDC dc, UINT dpi = USER_DEFAULT_SCREEN_DPI);

// The display scale of the window: its monitor's where the system knows that, otherwise the
// screen's.
UINT WindowDpi(HWND window);

// Takes one drop on the main window: reads its paths, releases it, and converts them as one drop.
void HandleDrop(HWND window, HDROP drop);

// Queues the paths as one batch with the options the panel shows now; it runs after the batches
// queued before it, its pictures on several threads. The status bar then shows string 302 with
// how many files are done of how many and the name of one being converted, and when the last
// queued batch ends the final text for every drop since the window was idle (with the count of
// paths not converted and the dropped folders without pictures, if any) and a beep. A window
// that is closing takes nothing.
void ConvertPathsAsOneDrop(HWND window, std::vector<std::string> paths);

// The number of pictures the window's next batches convert at once; 0 (the initial value) lets
// the cores and the available memory decide (WindowBatchJobs).
void SetWindowBatchJobs(HWND window, int jobs);

// True while a batch of the window is queued or running, or the window waits to close.
bool BatchInProgress(HWND window);

// The panel of a main window, or null when the window has none (not created, or destroyed).
const OptionPanel* PanelOfWindow(HWND window);
