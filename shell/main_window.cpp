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
// The class brush value of the system colour COLOR_MENU.
constexpr INT_PTR kMenuColorBrush = COLOR_MENU + 1;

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
    UiLanguage language = UiLanguage::kJapanese;
    int batchJobs = 0;       // pictures at once; 0: by cores and memory
    int batchesPending = 0;  // queued or running
    bool closing = false;    // a close waits for the worker to stop
    BatchRun run;
    std::vector<FileOutcome> lastOutcomes;
    std::wstring lastSummary;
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

// The last part of a folder's path, as the user sees it in Explorer.
std::string FolderName(const std::string& path) {
    const size_t end = path.find_last_not_of("\\/");
    if (end == std::string::npos) return path;
    const size_t start = path.find_last_of("\\/", end);
    return path.substr(start == std::string::npos ? 0 : start + 1, end - start);
}

// The run's final text: its counts, which add up to the paths taken, and the folders dropped
// without pictures.
std::wstring DoneText(const BatchRun& run, UiLanguage language) {
    std::wstring text = WideText(DoneLineText(CountOutcomes(run.outcomes), run.count, language));
    for (size_t i = 0; i < run.emptyFolders.size(); ++i) {
        text +=
            LoadTextWide(i == 0 ? IDS_EMPTY_FOLDER_PREFIX : IDS_EMPTY_FOLDER_SEPARATOR, language) +
            WideText(FolderName(run.emptyFolders[i]));
    }
    if (!run.emptyFolders.empty()) text += LoadTextWide(IDS_EMPTY_FOLDER_SUFFIX, language);
    return text;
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
    DragAcceptFiles(window, TRUE);
    CreateOptionPanel(&state->panel, window, creation->hInstance, state->language);
    if (!state->optionFile.empty()) LoadPanelOptions(state->panel, state->optionFile);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(state.release()));
    return 0;
}

LRESULT OnPaint(HWND window, UINT, WPARAM, LPARAM) {
    PAINTSTRUCT paint;
    const HDC dc = BeginPaint(window, &paint);
    PaintPanelFrames(dc);
    EndPaint(window, &paint);
    return 0;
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

// The commands of the File menu; false for any other command.
bool RunFileCommand(HWND window, WORD command) {
    MainWindowState* state = StateOf(window);
    switch (command) {
        case IDM_EXIT:
            CloseMainWindow(window);
            return true;
        case IDM_RESULTS:
            if (state != nullptr) {
                ShowResultsDialog(window, state->lastSummary, state->lastOutcomes, state->language);
            }
            return true;
        case IDM_RESET_OPTIONS:
            if (state != nullptr) ResetPanel(state->panel);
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
        ShowStatus(*state, ProgressText(state->run, state->language));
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
            SavePanelOptions(state->panel, state->optionFile, state->languageOption);
        }
        KillTimer(window, kBatchEventTimer);
        EndBatchWorker(state->worker);
        DestroyOptionPanel(&state->panel);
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
    {WM_CLOSE, OnClose},
    {WM_COMMAND, OnCommand},
    {WM_NOTIFY, OnNotify},
    {WM_DROPFILES, OnDropFiles},
    {kBatchEventMessage, OnBatchEvent},
    {WM_TIMER, OnTimer},
    {WM_DESTROY, OnDestroy},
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
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(kMenuColorBrush);
    windowClass.lpszClassName = className.c_str();
    windowClass.hIconSm = LoadIconW(instance, MAKEINTRESOURCEW(IDI_SMALL));
    RegisterClassExW(&windowClass);

    RECT workArea = {};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &workArea, 0);
    const POINT origin = MainWindowOrigin(workArea);

    // The menu of the UI language rather than the one the system would pick for the class.
    const HMENU menu = LoadMenuOfLanguage(instance, IDR_MAIN_MENU, creation.language);
    const HWND window = CreateWindowExW(
        0, className.c_str(), title.c_str(), WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, origin.x,
        origin.y, kMainWindowWidth, kMainWindowHeight, nullptr, menu, instance, &creation);
    if (window == nullptr && menu != nullptr) DestroyMenu(menu);
    if (window != nullptr) {
        ShowWindow(window, SW_SHOW);
        UpdateWindow(window);
    }
    return window;
}

int RunMessageLoop() {
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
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

void PaintPanelFrames(HDC dc) {
    const HGDIOBJ previousBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    for (const Frame& frame : kPanelFrames) {
        Rectangle(dc, frame.left, frame.top, frame.right, frame.bottom);
    }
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
    }
    ++state->batchesPending;
    QueueBatch(state->worker, BatchRequest{std::move(paths), ReadConversionOptions(state->panel),
                                           state->language, state->batchJobs});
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
