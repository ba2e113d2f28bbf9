#include "shell/main_window.h"

#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/drop_batch.h"
#include "engine/platform.h"
#include "shell/resources/resource_ids.h"
#include "strings/load_text.h"

namespace {

constexpr int kStatusBufferBytes = 512;
constexpr int kPathBufferBytes = 260;
constexpr UINT kQueryFileCount = 0xFFFFFFFF;
// The class brush value of the system colour COLOR_MENU.
constexpr INT_PTR kMenuColorBrush = COLOR_MENU + 1;

HINSTANCE InstanceOf(HWND window) {
    return reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(window, GWLP_HINSTANCE));
}

// Looks the panel up at each use: a nested drop or a close during a message box may have
// destroyed the window while an outer drop was still running.
void ShowStatus(HWND window, const char* text) {
    if (const OptionPanel* panel = PanelOfWindow(window)) SetStatusText(*panel, text);
}

// The window's side of a conversion: a file in use is shown in a message box without an owner,
// so the window stays enabled while it is open.
class WindowConversionHost : public ConversionHost {
public:
    // The engine speaks UTF-8; the message box still takes system code page text.
    void TargetInUse(const char* path) override {
        std::string narrowPath;
        ShowTargetInUseMessage(SystemCodePageFromUtf8(path, &narrowPath) ? narrowPath.c_str()
                                                                         : path);
    }
};

LRESULT OnCreate(HWND window, UINT, WPARAM, LPARAM lParam) {
    const auto* creation = reinterpret_cast<const CREATESTRUCTA*>(lParam);
    DragAcceptFiles(window, TRUE);
    auto panel = std::make_unique<OptionPanel>();
    CreateOptionPanel(panel.get(), window, creation->hInstance);
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(panel.release()));
    return 0;
}

LRESULT OnPaint(HWND window, UINT, WPARAM, LPARAM) {
    PAINTSTRUCT paint;
    const HDC dc = BeginPaint(window, &paint);
    PaintPanelFrames(dc);
    EndPaint(window, &paint);
    return 0;
}

struct DialogCommand {
    WORD command;
    int dialog;
};

constexpr DialogCommand kDialogCommands[] = {
    {IDM_ABOUT, IDD_ABOUTBOX},
    {IDM_HELP_CONVERT, IDD_HELP_CONVERT},
    {IDM_HELP_ACCESSORY, IDD_HELP_ACCESSORY},
    {IDM_HELP_USAGE, IDD_HELP_USAGE},
    {IDM_HELP_EFFECT, IDD_HELP_EFFECT},
};

LRESULT OnCommand(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const WORD command = LOWORD(wParam);
    for (const DialogCommand& entry : kDialogCommands) {
        if (entry.command == command) {
            DialogBoxParamA(InstanceOf(window), MAKEINTRESOURCEA(entry.dialog), window,
                            HelpDialogProc, 0);
            return 0;
        }
    }
    if (command == IDM_EXIT) {
        DestroyWindow(window);
        return 0;
    }
    const OptionPanel* panel = PanelOfWindow(window);
    if (panel == nullptr || !UpdatePanelInterlocks(*panel, wParam)) {
        return DefWindowProcA(window, message, wParam, lParam);
    }
    return 0;
}

LRESULT OnDropFiles(HWND window, UINT, WPARAM wParam, LPARAM) {
    HandleDrop(window, reinterpret_cast<HDROP>(wParam));
    return 0;
}

LRESULT OnDestroy(HWND window, UINT, WPARAM, LPARAM) {
    std::unique_ptr<OptionPanel> panel(
        reinterpret_cast<OptionPanel*>(SetWindowLongPtrA(window, GWLP_USERDATA, 0)));
    if (panel) DestroyOptionPanel(panel.get());
    PostQuitMessage(0);
    return 0;
}

struct MessageHandler {
    UINT message;
    LRESULT (*handle)(HWND, UINT, WPARAM, LPARAM);
};

constexpr MessageHandler kMessageHandlers[] = {
    {WM_CREATE, OnCreate},       {WM_PAINT, OnPaint},     {WM_COMMAND, OnCommand},
    {WM_DROPFILES, OnDropFiles}, {WM_DESTROY, OnDestroy},
};

struct Frame {
    int left, top, right, bottom;
};

// Client pixels: the three groups and the three subgroups inside them.
constexpr Frame kPanelFrames[] = {
    {10, 10, 505, 110},   // picture conversion
    {10, 130, 505, 350},  // accessory
    {30, 210, 485, 250},  // version 5 settings
    {30, 270, 485, 330},  // version 7 settings
    {10, 370, 505, 490},  // effect
    {30, 390, 485, 450},  // normal display
};

}  // namespace

POINT MainWindowOrigin(const RECT& workArea) {
    const double left = workArea.right * 0.5 - kMainWindowWidth / 2.0;
    const double top = workArea.bottom * 0.5 - kMainWindowHeight / 2.0;
    return POINT{static_cast<LONG>(left), static_cast<LONG>(top)};
}

HWND CreateMainWindow() {
    const HINSTANCE instance = GetModuleHandleA(nullptr);
    const std::string title = LoadText(IDS_APP_TITLE);
    const std::string className = LoadText(IDS_WINDOW_CLASS);

    WNDCLASSEXA windowClass = {};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = MainWindowProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(IDI_VELLUMAR));
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(kMenuColorBrush);
    windowClass.lpszMenuName = MAKEINTRESOURCEA(IDC_VELLUMAR);
    windowClass.lpszClassName = className.c_str();
    windowClass.hIconSm = LoadIconA(instance, MAKEINTRESOURCEA(IDI_SMALL));
    RegisterClassExA(&windowClass);

    RECT workArea = {};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &workArea, 0);
    const POINT origin = MainWindowOrigin(workArea);

    const HWND window = CreateWindowExA(
        0, className.c_str(), title.c_str(), WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, origin.x, origin.y,
        kMainWindowWidth, kMainWindowHeight, nullptr, nullptr, instance, nullptr);
    if (window != nullptr) {
        ShowWindow(window, SW_SHOW);
        UpdateWindow(window);
    }
    return window;
}

int RunMessageLoop() {
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return 0;
}

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    for (const MessageHandler& handler : kMessageHandlers) {
        if (handler.message == message) return handler.handle(window, message, wParam, lParam);
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

INT_PTR CALLBACK HelpDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG:
            return TRUE;
        case WM_COMMAND:
            if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
                EndDialog(dialog, LOWORD(wParam));
                return TRUE;
            }
            return FALSE;
        default:
            return FALSE;
    }
}

void PaintPanelFrames(HDC dc) {
    const HGDIOBJ previousBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    for (const Frame& frame : kPanelFrames) {
        Rectangle(dc, frame.left, frame.top, frame.right, frame.bottom);
    }
    SelectObject(dc, previousBrush);
}

void HandleDrop(HWND window, HDROP drop) {
    ShowStatus(window, LoadText(IDS_WORKING).c_str());

    const OptionPanel* panel = PanelOfWindow(window);
    const ConversionOptions options = panel ? ReadConversionOptions(*panel) : ConversionOptions();

    const UINT count = DragQueryFileA(drop, kQueryFileCount, nullptr, 0);
    std::vector<std::array<char, kPathBufferBytes>> buffers(count);
    std::vector<const char*> paths;
    paths.reserve(count);
    for (UINT i = 0; i < count; ++i) {
        // A path too long for the buffer would be cut to the name of some other file; it stays
        // empty instead, which no name rule accepts.
        buffers[i][0] = '\0';
        if (DragQueryFileA(drop, i, nullptr, 0) < kPathBufferBytes) {
            DragQueryFileA(drop, i, buffers[i].data(), kPathBufferBytes);
        }
    }
    // The engine takes UTF-8 paths; these come from the system code page.
    std::vector<std::string> utf8Paths(count);
    for (UINT i = 0; i < count; ++i) {
        if (!Utf8FromSystemCodePage(buffers[i].data(), &utf8Paths[i])) utf8Paths[i].clear();
        paths.push_back(utf8Paths[i].c_str());
    }

    WindowConversionHost host;
    const int successes = ConvertDroppedFiles(paths, options, host);
    DragFinish(drop);

    char status[kStatusBufferBytes];
    std::snprintf(status, sizeof(status), "%s%d / %d", LoadText(IDS_DONE_PREFIX).c_str(),
                  successes, static_cast<int>(count));
    ShowStatus(window, status);
    MessageBeep(MB_ICONINFORMATION);
}

void ShowTargetInUseMessage(const char* path) {
    const std::string text = path + LoadText(IDS_LOCKED_SUFFIX);
    MessageBoxA(nullptr, text.c_str(), LoadText(IDS_APP_TITLE).c_str(), MB_OK);
}

const OptionPanel* PanelOfWindow(HWND window) {
    return reinterpret_cast<const OptionPanel*>(GetWindowLongPtrA(window, GWLP_USERDATA));
}
