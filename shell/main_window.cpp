#include "shell/main_window.h"

#include <commctrl.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/name_rules.h"
#include "shell/batch_worker.h"
#include "shell/option_store.h"
#include "shell/picture_commands.h"
#include "shell/resources/resource_ids.h"
#include "shell/results_dialog.h"
#include "shell/ui_text.h"
#include "strings/load_text.h"
#include "strings/outcome_text.h"

namespace {

constexpr UINT kQueryFileCount = 0xFFFFFFFF;
// While a batch is queued or the window closes, this timer takes the worker's events even when
// no doorbell gets through (the window's message queue is full), so the end of a batch and the
// worker's stop always arrive.
constexpr UINT_PTR kBatchEventTimer = 1;
constexpr UINT kBatchEventTimerMs = 200;
// The window's one surface, under the panel's labels, boxes and frames alike: the system's
// dialog colour, which a high-contrast theme sets as it sets every other.
constexpr int kSurfaceColor = COLOR_BTNFACE;
constexpr int kFrameColor = COLOR_BTNSHADOW;

// Everything since the window last went idle: queued drops add up here, so the final counts and
// the results cover every drop of the run.
struct BatchRun {
    size_t count = 0;  // paths taken by the batches begun, folders expanded
    size_t done = 0;
    std::string lastStarted;            // a file being converted, for the status bar
    std::vector<FileOutcome> outcomes;  // in drop order, empty folders in their places
    std::vector<std::string> emptyFolders;
};

// Everything the main window keeps: its panel, its batch worker, the run under way, and the
// outcomes of the run that ended last.
struct MainWindowState {
    OptionPanel panel;
    BatchWorker* worker = nullptr;
    std::string optionFile;      // empty: the options are not remembered
    std::string languageOption;  // the option file's Language value, kept on saving
    RememberedFolders folders;   // of the open and save dialogs, kept on saving
    int animateSeconds = kAnimateSecondsDefault;  // the option file's, kept on saving
    UiLanguage language = UiLanguage::kJapanese;
    int batchJobs = 0;       // pictures at once; 0: by cores and memory
    int batchesPending = 0;  // queued or running
    bool closing = false;    // a close waits for the worker to stop
    BatchRun run;
    std::vector<FileOutcome> lastOutcomes;
    std::wstring lastSummary;
    HWND lastFocus = nullptr;       // the control that had the focus when the window went inactive
    HACCEL accelerators = nullptr;  // the File menu's keys; a resource, not freed
    HWND resultsDialog = nullptr;   // the results dialog while it is open
    HFONT font = nullptr;           // the message-box font at the window's scale, owned
    UINT fontDpi = 0;               // the scale `font` was made for
    UINT dpi = USER_DEFAULT_SCREEN_DPI;  // the scale the panel is laid out at
};

// What CreateMainWindow hands to WM_CREATE.
struct MainWindowCreation {
    std::string optionFile;
    std::string languageOption;
    UiLanguage language;
};

HINSTANCE InstanceOf(HWND window) {
    return reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(window, GWLP_HINSTANCE));
}

MainWindowState* StateOf(HWND window) {
    return reinterpret_cast<MainWindowState*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

// Sets the status text and draws it at once, so it shows even while the window is busy.
void ShowStatus(MainWindowState& state, const std::wstring& text) {
    SetStatusText(state.panel, text);
    UpdateWindow(state.panel.statusBar);
}

// How many files of the run are done, of how many, and the name of one being converted (none
// before the first has begun).
std::wstring ProgressText(const BatchRun& run, UiLanguage language) {
    std::wstring text = LoadTextWide(IDS_WORKING, language) + L" " + std::to_wstring(run.done) +
                        L" / " + std::to_wstring(run.count);
    if (!run.lastStarted.empty()) {
        text += L"  " + WideText(LastPathComponent(run.lastStarted.c_str()));
    }
    return text;
}

// The run's final text: its counts, which add up to the paths taken, and the folders dropped
// without pictures.
std::wstring DoneText(const BatchRun& run, UiLanguage language) {
    return WideText(DoneLineText(CountOutcomes(run.outcomes), run.count, language) +
                    EmptyFoldersText(run.emptyFolders, language));
}

// A function of user32 that older systems lack, or null.
template <typename Function>
Function SystemFunction(const char* name) {
    const HMODULE user32 = GetModuleHandleW(L"user32.dll");
    if (user32 == nullptr) return nullptr;
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(user32, name)));
}

// The screen's display scale, for a window not yet made.
UINT ScreenDpi() {
    const HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<UINT>(dpi) : USER_DEFAULT_SCREEN_DPI;
}

constexpr DWORD kMainWindowStyle = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

// The font the system uses for message boxes, at `dpi`.
HFONT CreateMessageFont(UINT dpi) {
    using ForDpiFunction = BOOL(WINAPI*)(UINT, UINT, PVOID, UINT, UINT);
    static const auto forDpi = SystemFunction<ForDpiFunction>("SystemParametersInfoForDpi");
    NONCLIENTMETRICSW metrics = {};
    metrics.cbSize = sizeof(metrics);
    if (forDpi == nullptr || !forDpi(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0, dpi)) {
        // The system's metrics are at the screen's scale.
        if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) {
            return nullptr;
        }
        const HDC screen = GetDC(nullptr);
        const int screenDpi = GetDeviceCaps(screen, LOGPIXELSY);
        ReleaseDC(nullptr, screen);
        if (screenDpi > 0) {
            metrics.lfMessageFont.lfHeight =
                MulDiv(metrics.lfMessageFont.lfHeight, static_cast<int>(dpi), screenDpi);
        }
    }
    return CreateFontIndirectW(&metrics.lfMessageFont);
}

// Gives every child the message-box font of the panel's scale, made once for that scale.
void ApplyWindowFont(HWND window, MainWindowState& state) {
    const UINT dpi = state.dpi;
    if (state.font == nullptr || state.fontDpi != dpi) {
        const HFONT font = CreateMessageFont(dpi);
        if (font == nullptr) return;
        for (HWND child = GetWindow(window, GW_CHILD); child != nullptr;
             child = GetWindow(child, GW_HWNDNEXT)) {
            SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
        }
        if (state.font != nullptr) DeleteObject(state.font);
        state.font = font;
        state.fontDpi = dpi;
    }
}

LRESULT OnCreate(HWND window, UINT, WPARAM, LPARAM lParam) {
    const auto* creation = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    const auto* given = static_cast<const MainWindowCreation*>(creation->lpCreateParams);
    auto state = std::make_unique<MainWindowState>();
    state->worker = StartBatchWorker(window);
    if (state->worker == nullptr) return -1;
    state->optionFile = given->optionFile;
    state->languageOption = given->languageOption;
    state->language = given->language;
    state->accelerators = LoadAcceleratorsW(creation->hInstance, MAKEINTRESOURCEW(IDR_MAIN_MENU));
    DragAcceptFiles(window, TRUE);
    CreateOptionPanel(&state->panel, window, creation->hInstance, state->language);
    if (!state->optionFile.empty()) {
        LoadPanelOptions(state->panel, state->optionFile);
        state->folders = LoadRememberedFolders(state->optionFile);
        state->animateSeconds = LoadAnimateSeconds(state->optionFile);
    }
    state->dpi = WindowDpi(window);
    ApplyWindowFont(window, *state);
    LayOutOptionPanel(state->panel, state->language, state->dpi);
    SetStatusText(state->panel, LoadTextWide(IDS_GREETING, state->language));
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(state.release()));
    // The focus is shown from the start, not only after the first key, so a keyboard user
    // always sees where it is.
    SendMessageW(window, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
    return 0;
}

// The panel's labels, check boxes and radio buttons draw on the window's own surface; a label
// whose controls are off greys with them.
LRESULT OnControlColor(HWND, UINT, WPARAM wParam, LPARAM lParam) {
    const auto dc = reinterpret_cast<HDC>(wParam);
    const auto control = reinterpret_cast<HWND>(lParam);
    SetBkColor(dc, GetSysColor(kSurfaceColor));
    SetTextColor(dc, GetSysColor(IsWindowEnabled(control) ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    return reinterpret_cast<LRESULT>(GetSysColorBrush(kSurfaceColor));
}

// The dialog manager's move of the focus (Tab, Shift+Tab, a label's mnemonic), which a dialog's
// own procedure would do: lParam set, wParam is the control; otherwise wParam chooses the
// previous (non-zero) or the next tab stop.
LRESULT OnNextDialogControl(HWND window, UINT, WPARAM wParam, LPARAM lParam) {
    HWND target = nullptr;
    if (LOWORD(lParam) != 0) {
        target = reinterpret_cast<HWND>(wParam);
    } else {
        const HWND focus = GetFocus();
        const HWND from = focus != nullptr && IsChild(window, focus) ? focus : nullptr;
        target = GetNextDlgTabItem(window, from, wParam != 0 ? TRUE : FALSE);
    }
    if (target != nullptr) SetFocus(target);
    return 0;
}

// The focus leaves with the window and comes back to the control that had it.
LRESULT OnActivate(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    MainWindowState* state = StateOf(window);
    if (state != nullptr && LOWORD(wParam) == WA_INACTIVE) {
        const HWND focus = GetFocus();
        if (focus != nullptr && IsChild(window, focus)) state->lastFocus = focus;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT OnSetFocus(HWND window, UINT, WPARAM, LPARAM) {
    const MainWindowState* state = StateOf(window);
    HWND target = state != nullptr ? state->lastFocus : nullptr;
    if (target == nullptr || !IsWindow(target) || !IsWindowEnabled(target)) {
        target = GetNextDlgTabItem(window, nullptr, FALSE);
    }
    if (target != nullptr) SetFocus(target);
    return 0;
}

UINT PanelDpi(HWND window) {
    const MainWindowState* state = StateOf(window);
    return state != nullptr ? state->dpi : WindowDpi(window);
}

LRESULT OnPaint(HWND window, UINT, WPARAM, LPARAM) {
    PAINTSTRUCT paint;
    const HDC dc = BeginPaint(window, &paint);
    PaintPanelFrames(dc, PanelDpi(window));
    EndPaint(window, &paint);
    return 0;
}

// The frames into a device context the caller gives (WM_PRINT, PrintWindow).
LRESULT OnPrintClient(HWND window, UINT, WPARAM wParam, LPARAM) {
    PaintPanelFrames(reinterpret_cast<HDC>(wParam), PanelDpi(window));
    return 0;
}

// The window moved to a monitor of another scale, or the scale changed: the rectangle the
// system suggests, the font and the layout of that scale.
LRESULT OnDpiChanged(HWND window, UINT, WPARAM wParam, LPARAM lParam) {
    const auto* suggested = reinterpret_cast<const RECT*>(lParam);
    MainWindowState* state = StateOf(window);
    if (state != nullptr) {
        state->dpi = HIWORD(wParam) != 0 ? HIWORD(wParam) : WindowDpi(window);
        ApplyWindowFont(window, *state);
        LayOutOptionPanel(state->panel, state->language, state->dpi);
    }
    SetWindowPos(window, nullptr, suggested->left, suggested->top,
                 suggested->right - suggested->left, suggested->bottom - suggested->top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(window, nullptr, TRUE);
    return 0;
}

// The status bar follows the window's size.
LRESULT OnSize(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const OptionPanel* panel = PanelOfWindow(window);
    if (panel != nullptr && panel->statusBar != nullptr) {
        SendMessageW(panel->statusBar, WM_SIZE, wParam, lParam);
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// Closes at once when no batch is under way; otherwise the worker finishes the path it is
// writing and skips the rest, and the window closes when it reports that it stopped.
void CloseMainWindow(HWND window) {
    MainWindowState* state = StateOf(window);
    if (state == nullptr || state->batchesPending == 0) {
        DestroyWindow(window);
        return;
    }
    if (state->closing) return;
    state->closing = true;
    ShowStatus(*state, LoadTextWide(IDS_CLOSING, state->language));
    SetTimer(window, kBatchEventTimer, kBatchEventTimerMs, nullptr);
    StopBatchWorker(state->worker);
}

LRESULT OnClose(HWND window, UINT, WPARAM, LPARAM) {
    CloseMainWindow(window);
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

// A message box of the window about ファイル → 貼り付け.
void TellAboutPaste(HWND window, const MainWindowState& state, const std::wstring& text,
                    UINT icon) {
    MessageBoxW(window, text.c_str(), LoadTextWide(IDS_APP_TITLE, state.language).c_str(),
                MB_OK | icon);
}

// ファイル → 開く: the chosen pictures are converted as one drop.
void OpenPictures(HWND window, MainWindowState& state) {
    std::vector<std::string> paths;
    std::string folder = state.folders.open;
    if (!ChoosePicturesToOpen(window, state.language, &folder, &paths)) return;
    state.folders.open = folder;
    ConvertPathsAsOneDrop(window, std::move(paths));
}

// ファイル → 貼り付け: the clipboard's picture is taken first (the clipboard may change while the
// save dialog is open), kept as a PNG file where the user says, and converted as a drop of that
// one picture.
void PastePicture(HWND window, MainWindowState& state) {
    ClipboardPicture picture;
    if (!ReadClipboardPicture(window, &picture)) {
        TellAboutPaste(window, state, LoadTextWide(IDS_PASTE_NO_PICTURE, state.language),
                       MB_ICONINFORMATION);
        return;
    }
    SYSTEMTIME now;
    GetLocalTime(&now);
    std::string folder = state.folders.paste.empty() ? state.folders.open : state.folders.paste;
    std::string path;
    if (!ChoosePasteTarget(window, state.language, SuggestedPasteName(now, state.language), &folder,
                           &path)) {
        return;
    }
    if (!SaveClipboardPicture(picture, path)) {
        TellAboutPaste(window, state,
                       LoadTextWide(IDS_PASTE_NOT_SAVED, state.language) + WideText(path),
                       MB_ICONWARNING);
        return;
    }
    state.folders.paste = folder;
    ConvertPathsAsOneDrop(window, {path});
}

// The commands of the File menu; false for any other command.
bool RunFileCommand(HWND window, WORD command) {
    MainWindowState* state = StateOf(window);
    switch (command) {
        case IDM_OPEN:
            if (state != nullptr && !state->closing) OpenPictures(window, *state);
            return true;
        case IDM_PASTE:
            if (state != nullptr && !state->closing) PastePicture(window, *state);
            return true;
        case IDM_EXIT:
            CloseMainWindow(window);
            return true;
        case IDM_RESULTS:
            // During a run, the pictures done so far, and more as they are done.
            if (state != nullptr && state->batchesPending > 0) {
                ShowResultsDialog(window, ProgressText(state->run, state->language),
                                  state->run.outcomes, state->language, &state->resultsDialog);
            } else if (state != nullptr) {
                ShowResultsDialog(window, state->lastSummary, state->lastOutcomes, state->language,
                                  &state->resultsDialog);
            }
            return true;
        case IDM_RESET_OPTIONS:
            if (state != nullptr) {
                ResetPanel(state->panel);
                state->animateSeconds = kAnimateSecondsDefault;
            }
            return true;
        default:
            return false;
    }
}

LRESULT OnCommand(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const WORD command = LOWORD(wParam);
    for (const DialogCommand& entry : kDialogCommands) {
        if (entry.command == command) {
            const MainWindowState* state = StateOf(window);
            const UiLanguage language = state != nullptr ? state->language : UiLanguage::kJapanese;
            RunDialogOfLanguage(InstanceOf(window), entry.dialog, language, window, HelpDialogProc,
                                0);
            return 0;
        }
    }
    if (RunFileCommand(window, command)) return 0;
    const OptionPanel* panel = PanelOfWindow(window);
    if (panel == nullptr || !UpdatePanelInterlocks(*panel, wParam)) {
        return DefWindowProcW(window, message, wParam, lParam);
    }
    return 0;
}

// A click on the status bar opens the results of the last batch.
LRESULT OnNotify(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    const OptionPanel* panel = PanelOfWindow(window);
    if (panel != nullptr && header->hwndFrom == panel->statusBar && header->code == NM_CLICK) {
        RunFileCommand(window, IDM_RESULTS);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT OnDropFiles(HWND window, UINT, WPARAM wParam, LPARAM) {
    HandleDrop(window, reinterpret_cast<HDROP>(wParam));
    return 0;
}

// The run is over when its last queued batch is: its counts and list become the results.
void FinishBatch(HWND window, MainWindowState& state) {
    --state.batchesPending;
    if (state.batchesPending > 0) return;
    state.lastSummary = DoneText(state.run, state.language);
    state.lastOutcomes = std::move(state.run.outcomes);
    state.run = BatchRun();
    UpdateResultsDialog(state.resultsDialog, state.lastSummary, state.lastOutcomes);
    if (state.closing) return;
    KillTimer(window, kBatchEventTimer);
    ShowStatus(state, state.lastSummary);
    MessageBeep(MB_ICONINFORMATION);
}

// Takes every event the worker has queued. The status bar is drawn once for all of them, so a
// drop of thousands of refused paths does not draw it thousands of times.
void TakeWorkerEvents(HWND window) {
    MainWindowState* state = StateOf(window);
    if (state == nullptr) return;
    bool progressed = false;
    for (BatchEvent& event : TakeBatchEvents(state->worker)) {
        switch (event.kind) {
            case BatchEventKind::kBatchStarting:
                state->run.count += event.count;
                progressed = true;
                break;
            case BatchEventKind::kFileStarting:
                state->run.lastStarted = std::move(event.outcome.path);
                progressed = true;
                break;
            case BatchEventKind::kFileDone:
                ++state->run.done;
                state->run.outcomes.push_back(std::move(event.outcome));
                progressed = true;
                break;
            case BatchEventKind::kFolderEmpty:
                state->run.emptyFolders.push_back(event.outcome.path);
                state->run.outcomes.push_back(std::move(event.outcome));
                break;
            case BatchEventKind::kBatchDone:
                FinishBatch(window, *state);
                break;
            case BatchEventKind::kWorkerStopped:
                // Destroying frees the state; nothing after this event matters.
                if (state->closing) {
                    DestroyWindow(window);
                    return;
                }
                break;
        }
    }
    if (progressed && state->batchesPending > 0 && !state->closing) {
        const std::wstring progress = ProgressText(state->run, state->language);
        ShowStatus(*state, progress);
        UpdateResultsDialog(state->resultsDialog, progress, state->run.outcomes);
    }
}

// The doorbell carries nothing: whatever its parameters, it only has the queue taken.
LRESULT OnBatchEvent(HWND window, UINT, WPARAM, LPARAM) {
    TakeWorkerEvents(window);
    return 0;
}

LRESULT OnTimer(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (wParam != kBatchEventTimer) return DefWindowProcW(window, message, wParam, lParam);
    TakeWorkerEvents(window);
    return 0;
}

// The session ends (log off, shut down): the options are kept now, for the window may not be
// destroyed before the process ends.
LRESULT OnQueryEndSession(HWND window, UINT, WPARAM, LPARAM) {
    const MainWindowState* state = StateOf(window);
    if (state != nullptr && !state->optionFile.empty()) {
        SavePanelOptions(state->panel, state->optionFile, state->languageOption, state->folders,
                         state->animateSeconds);
    }
    return TRUE;
}

LRESULT OnEndSession(HWND window, UINT, WPARAM wParam, LPARAM lParam) {
    if (wParam != FALSE) OnQueryEndSession(window, WM_QUERYENDSESSION, 0, lParam);
    return 0;
}

// Keeps the options for the next start, stops the worker (finishing the path it is writing) and
// frees what the window holds.
LRESULT OnDestroy(HWND window, UINT, WPARAM, LPARAM) {
    // The worker is told first, so no picture begins while the options are saved.
    if (MainWindowState* running = StateOf(window); running != nullptr && running->worker) {
        StopBatchWorker(running->worker);
    }
    std::unique_ptr<MainWindowState> state(
        reinterpret_cast<MainWindowState*>(SetWindowLongPtrW(window, GWLP_USERDATA, 0)));
    if (state) {
        if (!state->optionFile.empty()) {
            SavePanelOptions(state->panel, state->optionFile, state->languageOption, state->folders,
                             state->animateSeconds);
        }
        KillTimer(window, kBatchEventTimer);
        EndBatchWorker(state->worker);
        DestroyOptionPanel(&state->panel);
        if (state->font != nullptr) DeleteObject(state->font);
    }
    PostQuitMessage(0);
    return 0;
}

struct MessageHandler {
    UINT message;
    LRESULT (*handle)(HWND, UINT, WPARAM, LPARAM);
};

constexpr MessageHandler kMessageHandlers[] = {
    {WM_CREATE, OnCreate},
    {WM_PAINT, OnPaint},
    {WM_PRINTCLIENT, OnPrintClient},
    {WM_DPICHANGED, OnDpiChanged},
    {WM_SIZE, OnSize},
    {WM_CTLCOLORSTATIC, OnControlColor},
    {WM_CTLCOLORBTN, OnControlColor},
    {WM_NEXTDLGCTL, OnNextDialogControl},
    {WM_ACTIVATE, OnActivate},
    {WM_SETFOCUS, OnSetFocus},
    {WM_CLOSE, OnClose},
    {WM_COMMAND, OnCommand},
    {WM_NOTIFY, OnNotify},
    {WM_DROPFILES, OnDropFiles},
    {kBatchEventMessage, OnBatchEvent},
    {WM_TIMER, OnTimer},
    {WM_QUERYENDSESSION, OnQueryEndSession},
    {WM_ENDSESSION, OnEndSession},
    {WM_DESTROY, OnDestroy},
};

struct Frame {
    int left, top, right, bottom;
};

// Client pixels: the three groups and the three subgroups inside them.
constexpr Frame kPanelFrames[] = {
    {10, 10, 505, 170},   // picture conversion
    {10, 190, 505, 420},  // accessory
    {30, 270, 485, 310},  // version 5 settings
    {30, 330, 485, 390},  // version 7 settings
    {10, 440, 505, 560},  // effect
    {30, 460, 485, 520},  // normal display
};

}  // namespace

UINT WindowDpi(HWND window) {
    using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
    static const auto getDpiForWindow = SystemFunction<GetDpiForWindowFunction>("GetDpiForWindow");
    if (getDpiForWindow != nullptr) {
        const UINT dpi = getDpiForWindow(window);
        if (dpi != 0) return dpi;
    }
    return ScreenDpi();
}

SIZE MainWindowSize(UINT dpi) {
    const SIZE atDefault = {kMainWindowWidth, kMainWindowHeight};
    if (dpi == USER_DEFAULT_SCREEN_DPI) return atDefault;
    using AdjustFunction = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
    static const auto adjust = SystemFunction<AdjustFunction>("AdjustWindowRectExForDpi");
    RECT frame = {0, 0, 0, 0};
    if (adjust == nullptr || !adjust(&frame, kMainWindowStyle, TRUE, 0, USER_DEFAULT_SCREEN_DPI)) {
        return SIZE{ScaledPixels(atDefault.cx, dpi), ScaledPixels(atDefault.cy, dpi)};
    }
    const int clientWidth = atDefault.cx - (frame.right - frame.left);
    const int clientHeight = atDefault.cy - (frame.bottom - frame.top);
    RECT scaled = {0, 0, ScaledPixels(clientWidth, dpi), ScaledPixels(clientHeight, dpi)};
    adjust(&scaled, kMainWindowStyle, TRUE, 0, dpi);
    return SIZE{scaled.right - scaled.left, scaled.bottom - scaled.top};
}

POINT MainWindowOrigin(const RECT& workArea, SIZE size) {
    const double left = workArea.right * 0.5 - size.cx / 2.0;
    const double top = workArea.bottom * 0.5 - size.cy / 2.0;
    return POINT{static_cast<LONG>(left), static_cast<LONG>(top)};
}

HWND CreateMainWindow(const char* optionFile, std::string_view languageOverride) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    MainWindowCreation creation;
    if (optionFile != nullptr) creation.optionFile = optionFile;
    creation.languageOption = LoadLanguageOption(creation.optionFile);
    creation.language = UserUiLanguage(
        languageOverride.empty() ? std::string_view(creation.languageOption) : languageOverride);
    const std::wstring title = LoadTextWide(IDS_APP_TITLE, creation.language);
    const std::wstring className = LoadTextWide(IDS_WINDOW_CLASS, creation.language);

    WNDCLASSEXW windowClass = {};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = MainWindowProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(IDI_VELLUMAR));
    windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(kSurfaceColor + 1));
    windowClass.lpszClassName = className.c_str();
    windowClass.hIconSm = LoadIconW(instance, MAKEINTRESOURCEW(IDI_SMALL));
    RegisterClassExW(&windowClass);

    RECT workArea = {};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &workArea, 0);
    const SIZE size = MainWindowSize(ScreenDpi());
    const POINT origin = MainWindowOrigin(workArea, size);

    // The menu of the UI language rather than the one the system would pick for the class.
    const HMENU menu = LoadMenuOfLanguage(instance, IDR_MAIN_MENU, creation.language);
    const HWND window =
        CreateWindowExW(0, className.c_str(), title.c_str(), kMainWindowStyle, origin.x, origin.y,
                        size.cx, size.cy, nullptr, menu, instance, &creation);
    if (window == nullptr && menu != nullptr) DestroyMenu(menu);
    if (window != nullptr) {
        // A monitor of another scale than the screen's: the size of that scale.
        const SIZE own = MainWindowSize(WindowDpi(window));
        if (own.cx != size.cx || own.cy != size.cy) {
            SetWindowPos(window, nullptr, 0, 0, own.cx, own.cy,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        ShowWindow(window, SW_SHOW);
        UpdateWindow(window);
    }
    return window;
}

bool TranslateMainWindowMessage(HWND window, MSG* message) {
    if (window == nullptr || !IsWindow(window)) return false;
    const MainWindowState* state = StateOf(window);
    if (state != nullptr && state->accelerators != nullptr &&
        TranslateAcceleratorW(window, state->accelerators, message) != 0) {
        return true;
    }
    return IsDialogMessageW(window, message) != FALSE;
}

int RunMessageLoop(HWND window) {
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (TranslateMainWindowMessage(window, &message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    for (const MessageHandler& handler : kMessageHandlers) {
        if (handler.message == message) return handler.handle(window, message, wParam, lParam);
    }
    return DefWindowProcW(window, message, wParam, lParam);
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

void PaintPanelFrames(HDC dc, UINT dpi) {
    const HGDIOBJ previousBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    const HGDIOBJ previousPen = SelectObject(dc, GetStockObject(DC_PEN));
    const COLORREF previousColor = SetDCPenColor(dc, GetSysColor(kFrameColor));
    for (const Frame& frame : kPanelFrames) {
        Rectangle(dc, ScaledPixels(frame.left, dpi), ScaledPixels(frame.top, dpi),
                  ScaledPixels(frame.right, dpi), ScaledPixels(frame.bottom, dpi));
    }
    SetDCPenColor(dc, previousColor);
    SelectObject(dc, previousPen);
    SelectObject(dc, previousBrush);
}

void HandleDrop(HWND window, HDROP drop) {
    const UINT count = DragQueryFileW(drop, kQueryFileCount, nullptr, 0);
    std::vector<std::string> paths;
    paths.reserve(count);
    for (UINT i = 0; i < count; ++i) {
        // Each name is asked for its length first and taken whole, however long: a buffer of a
        // fixed size would cut a longer one to the name of some other file.
        const UINT length = DragQueryFileW(drop, i, nullptr, 0);
        std::wstring buffer(static_cast<size_t>(length) + 1, L'\0');
        DragQueryFileW(drop, i, buffer.data(), length + 1);
        paths.push_back(Utf8Text(buffer.c_str()));
    }
    DragFinish(drop);
    ConvertPathsAsOneDrop(window, std::move(paths));
}

void ConvertPathsAsOneDrop(HWND window, std::vector<std::string> paths) {
    MainWindowState* state = StateOf(window);
    // A window that is closing takes no more work.
    if (state == nullptr || state->closing) return;
    if (state->batchesPending == 0) {
        ShowStatus(*state, LoadTextWide(IDS_WORKING, state->language));
        SetTimer(window, kBatchEventTimer, kBatchEventTimerMs, nullptr);
        // An open results dialog follows the new run from its start.
        UpdateResultsDialog(state->resultsDialog, LoadTextWide(IDS_WORKING, state->language),
                            state->run.outcomes);
    }
    ++state->batchesPending;
    ConversionOptions options = ReadConversionOptions(state->panel);
    options.animateSeconds = state->animateSeconds;
    QueueBatch(state->worker,
               BatchRequest{std::move(paths), options, state->language, state->batchJobs});
}

void SetWindowBatchJobs(HWND window, int jobs) {
    MainWindowState* state = StateOf(window);
    if (state != nullptr) state->batchJobs = std::max(jobs, 0);
}

bool BatchInProgress(HWND window) {
    const MainWindowState* state = StateOf(window);
    return state != nullptr && (state->batchesPending > 0 || state->closing);
}

const OptionPanel* PanelOfWindow(HWND window) {
    const MainWindowState* state = StateOf(window);
    return state != nullptr ? &state->panel : nullptr;
}
