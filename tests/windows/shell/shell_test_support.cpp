/*
 * Lets tests drive the real main window from inside its own process and read back texts, files and
 * pixels. A test's thread owns the window and pumps its messages, while BoxAnswerer and
 * DialogWatcher poll from a second thread for dialogs that would otherwise block the first.
 * Joining those threads has to keep answering sent messages, or both sides would wait for each
 * other. Expected texts come from tables compiled in here and are turned into code page 932, which
 * the fixture demands before it opens a window. The layout checks compare control rectangles with
 * frames painted into an off-screen bitmap.
 */
#include "tests/windows/shell/shell_test_support.h"

#include <commctrl.h>
#include <shlobj.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "base/utf8_text.h"
#include "image/texture_cost.h"
#include "shell/option_panel.h"
#include "shell/ui_text.h"
#include "strings/outcome_text.h"
#include "vellumar_version.h"

namespace {

struct TableEntry {
    int id;
    const char* text;  // UTF-8
};

// Both tables as written, independent of the resources the program loads.
constexpr TableEntry kJapaneseTable[] = {
#define VELLUMAR_STRING(id, text) {id, text},
#include "strings/string_table.inc"
#undef VELLUMAR_STRING
};
// The macro is defined anew around each include, so the entries of either file become {id, text}
// pairs of their own table.
constexpr TableEntry kEnglishTable[] = {
#define VELLUMAR_STRING(id, text) {id, text},
#include "strings/string_table_en.inc"
#undef VELLUMAR_STRING
};

// Returns the first entry with the id. An unknown id fails the test but does not stop it: the
// caller goes on with an empty text.
template <size_t N>
const char* TableText(const TableEntry (&table)[N], int id) {
    for (const TableEntry& entry : table) {
        if (entry.id == id) return entry.text;
    }
    ADD_FAILURE() << "no string " << id << " in the table";
    return "";
}

// Works from the inside out, because RemoveDirectoryA removes empty folders only. Failures are not
// reported, so what cannot be deleted stays behind.
void RemoveTree(const std::string& folder) {
    WIN32_FIND_DATAA entry;
    const HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &entry);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const std::string name = entry.cFileName;
            // Following "." would enter the same folder again without end, and ".." would leave
            // the tree.
            if (name == "." || name == "..") continue;
            const std::string path = folder + "\\" + name;
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveTree(path);
            } else {
                // DeleteFileA refuses a read-only file, so the attribute is cleared first.
                SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileA(path.c_str());
            }
        } while (FindNextFileA(find, &entry));
        // Closed before the folder is removed: an open search keeps its folder in use.
        FindClose(find);
    }
    RemoveDirectoryA(folder.c_str());
}

// Carries the predicate into the enumeration callback and the match back out. The predicate is
// borrowed and must outlive the enumeration.
struct FindContext {
    const std::function<bool(HWND)>* match;
    HWND found;
};

// TRUE goes on to the next window and FALSE stops at the first match. The process is compared
// first, so the predicate sees windows of this process only.
BOOL CALLBACK MatchWindow(HWND window, LPARAM context) {
    auto* find = reinterpret_cast<FindContext*>(context);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process != GetCurrentProcessId() || !(*find->match)(window)) return TRUE;
    find->found = window;
    return FALSE;
}

// "#32770" is the system's class for dialogs, message boxes included. Requiring visibility passes
// over a dialog that is still being set up.
bool IsDialogWindow(HWND window) {
    char className[64] = "";
    GetClassNameA(window, className, sizeof(className));
    return std::string(className) == "#32770" && IsWindowVisible(window);
}

}  // namespace

// Goes through UTF-16, as there is no direct conversion. With -1 as the input length both counts
// include the terminating NUL: "A" gives 2 wide characters, then 2 bytes, and 1 after the resize.
std::string Cp932(const char* utf8) {
    const int wideLength = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
    std::wstring wide(static_cast<size_t>(wideLength), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8, -1, wide.data(), wideLength);
    const int length = WideCharToMultiByte(932, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(932, 0, wide.c_str(), -1, bytes.data(), length, nullptr, nullptr);
    bytes.resize(bytes.size() - 1);  // the terminator
    return bytes;
}

// The wording and figures come from the program's own functions, unlike TableString's texts, so a
// comparison with this line checks where the note stands rather than what it says.
std::string TextureNoteLine(int width, int height) {
    const TextureCost texture = HostTextureCost(width, height, TextureStorage::kBgra32);
    return "    " + Cp932(TextureNoteText(texture, UiLanguage::kJapanese).c_str()) + "\r\n";
}

std::string TableString(int id) {
    return Cp932(TableText(kJapaneseTable, id));
}

// Stays in Unicode, so the text does not have to be expressible in code page 932.
std::wstring WideTableString(TableLanguage language, int id) {
    return WideOfUtf8(language == TableLanguage::kJapanese ? TableText(kJapaneseTable, id)
                                                           : TableText(kEnglishTable, id));
}

AnsiTempDir::AnsiTempDir() {
    char base[MAX_PATH] = "";
    GetTempPathA(MAX_PATH, base);
    // Shared by the objects of the process, so two folders open at once get different names; the
    // process id keeps parallel runs apart. CreateDirectoryA fails on a name that exists, and the
    // loop then tries the next number.
    static unsigned counter = 0;
    for (;;) {
        char name[MAX_PATH];
        std::snprintf(name, sizeof(name), "%svellumar-shell-%lu-%u", base, GetCurrentProcessId(),
                      ++counter);
        if (CreateDirectoryA(name, nullptr)) {
            path_ = name;
            return;
        }
    }
}

AnsiTempDir::~AnsiTempDir() {
    RemoveTree(path_);
}

std::string AsciiLower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 0x20);
    }
    return text;
}

// A file that cannot be opened reads as empty, so a test that must tell the two apart needs Exists
// as well.
std::string ReadBytes(const std::string& path) {
    std::string bytes;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return bytes;
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof(buffer), file)) > 0) bytes.append(buffer, got);
    std::fclose(file);
    return bytes;
}

// Replaces an existing file. Binary mode keeps line feeds as they are. The assertion leaves this
// function only: the calling test runs on with the failure recorded.
void WriteBytes(const std::string& path, const std::string& bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr) << path;
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

// True for folders as well as files.
bool Exists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string SmallBmp(int width, int height) {
    // Rows are padded to a multiple of 4 bytes: 2 pixels are 6 bytes, stored as 8, so a 2 by 2
    // picture has 16 bytes of pixels and 70 in all.
    const int rowBytes = (width * 3 + 3) / 4 * 4;
    const int imageBytes = rowBytes * height;
    std::string bytes;
    // Appends the low byte first, as BMP fields are stored: 54 in four bytes becomes 36 00 00 00
    // in hexadecimal.
    auto le = [&bytes](uint32_t value, int count) {
        for (int i = 0; i < count; ++i)
            bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    };
    bytes += "BM";
    le(static_cast<uint32_t>(54 + imageBytes), 4);
    le(0, 4);
    le(54, 4);
    le(40, 4);
    le(static_cast<uint32_t>(width), 4);
    // A positive height means that the bottom row is stored first, so y = 0 below is the lowest
    // row of the picture.
    le(static_cast<uint32_t>(height), 4);
    le(1, 2);
    le(24, 2);
    le(0, 4);
    le(static_cast<uint32_t>(imageBytes), 4);
    le(2835, 4);
    le(2835, 4);
    le(0, 4);
    le(0, 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The bytes are blue, green and red. Blue grows with x and green with y, so
            // neighbouring pixels differ; the values wrap past 255, as at x = 7, where 280 is
            // stored as 24.
            bytes.push_back(static_cast<char>(x * 40));
            bytes.push_back(static_cast<char>(y * 40));
            bytes.push_back(static_cast<char>(200));
        }
        bytes.append(static_cast<size_t>(rowBytes - width * 3), '\0');
    }
    return bytes;
}

HDROP MakeDrop(const std::vector<std::string>& paths) {
    // The empty string that ends the list, and one more NUL: Wine finds the end of a list by two
    // NULs in a row, so an empty list needs both inside the block, or it counts what lies beyond.
    size_t listBytes = 2;
    // Two paths of 1 and 2 characters need 2 + 2 + 3 = 7 bytes.
    for (const std::string& path : paths) listBytes += path.size() + 1;
    // GHND gives movable memory, which has to be locked for a pointer, and fills it with zeros.
    // The second closing NUL comes from that fill; the code writes just the first.
    const HGLOBAL memory = GlobalAlloc(GHND, sizeof(DROPFILES) + listBytes);
    auto* block = static_cast<DROPFILES*>(GlobalLock(memory));
    // The list's offset from the start of the block. With fWide FALSE the list is read as ANSI
    // text, which is what the paths hold.
    block->pFiles = sizeof(DROPFILES);
    block->fWide = FALSE;
    char* list = reinterpret_cast<char*>(block) + sizeof(DROPFILES);
    for (const std::string& path : paths) {
        memcpy(list, path.c_str(), path.size() + 1);
        list += path.size() + 1;
    }
    *list = '\0';
    GlobalUnlock(memory);
    return static_cast<HDROP>(memory);
}

std::string StatusText(const OptionPanel& panel) {
    // In simple mode the single pane is read as part 0.
    char text[1024] = "";
    SendMessageA(panel.statusBar, SB_GETTEXTA, 0, reinterpret_cast<LPARAM>(text));
    return text;
}

// Looks at top-level windows and gives null when none matches. `find` can live on the stack
// because EnumWindows returns after the last callback.
HWND FindProcessWindow(const std::function<bool(HWND)>& match) {
    FindContext find{&match, nullptr};
    EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&find));
    return find.found;
}

// The other thread sends messages to windows of this one, and each send waits for an answer. A
// plain wait for the thread would then leave both stuck. The handle is closed here, so the caller
// must drop its copy.
void JoinAnsweringSentMessages(HANDLE thread) {
    while (MsgWaitForMultipleObjects(1, &thread, FALSE, INFINITE, QS_SENDMESSAGE) ==
           WAIT_OBJECT_0 + 1) {
        MSG message;
        // Peeking is what delivers the waiting sent messages to their window procedures.
        // PM_NOREMOVE leaves posted messages in the queue for the test's own loop.
        PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
    CloseHandle(thread);
}

// Polling starts at once, so the object has to exist before the call that may raise a box.
BoxAnswerer::BoxAnswerer() {
    thread_ = CreateThread(nullptr, 0, Run, this, 0, nullptr);
}

// The thread works on this object, so it must have ended before the members go. After an explicit
// Finish this does nothing.
BoxAnswerer::~BoxAnswerer() {
    Finish();
}

// Raises the flag before joining, or the loop in Run would not end. The count is read after the
// join, when the thread can no longer change it. A second call returns the same count.
int BoxAnswerer::Finish() {
    if (thread_ != nullptr) {
        stop_ = true;
        JoinAnsweringSentMessages(thread_);
        thread_ = nullptr;
    }
    return answered_;
}

// Presses OK in whatever visible dialog of the process it finds, about every 20 ms. A dialog that
// a test wants to inspect must therefore not be opened while an answerer is alive.
DWORD WINAPI BoxAnswerer::Run(void* self) {
    auto* answerer = static_cast<BoxAnswerer*>(self);
    while (!answerer->stop_) {
        const HWND box = FindProcessWindow(IsDialogWindow);
        if (box != nullptr) {
            SendMessageA(box, WM_COMMAND, IDOK, 0);
            ++answerer->answered_;
        }
        Sleep(20);
    }
    return 0;
}

// Both actions are stored before the thread starts. `inspect` may be empty, `close` may not: Run
// calls it without a check. They run on the watcher's thread, so what they fill in is to be read
// after Finish.
DialogWatcher::DialogWatcher(Action inspect, Action close)
    : inspect_(std::move(inspect)), close_(std::move(close)) {
    thread_ = CreateThread(nullptr, 0, Run, this, 0, nullptr);
}

DialogWatcher::~DialogWatcher() {
    Finish();
}

// There is no stop flag as in BoxAnswerer: this waits until one dialog has been handled or the
// time limit in Run has passed, and tells which it was.
bool DialogWatcher::Finish() {
    if (thread_ != nullptr) {
        JoinAnsweringSentMessages(thread_);
        thread_ = nullptr;
    }
    return seen_;
}

DWORD WINAPI DialogWatcher::Run(void* self) {
    auto* watcher = static_cast<DialogWatcher*>(self);
    // A watchdog, not a measurement: a dialog that has not appeared after two minutes never will.
    const ULONGLONG end = GetTickCount64() + 120000;
    while (GetTickCount64() < end) {
        const HWND dialog = FindProcessWindow(IsDialogWindow);
        if (dialog != nullptr) {
            // Inspected first and closed afterwards, since the dialog's controls are gone once it
            // closes. The thread then ends, so one watcher serves one dialog.
            watcher->seen_ = true;
            if (watcher->inspect_) watcher->inspect_(dialog);
            watcher->close_(dialog);
            return 0;
        }
        Sleep(20);
    }
    return 0;
}

PixelCanvas::PixelCanvas(int width, int height, uint32_t fill)
    : width_(width), height_(height), dc_(CreateCompatibleDC(nullptr)) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    // A negative height puts the top row first, so pixel (x, y) is at y * width + x.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    // Without a bitmap nothing is selected or filled, and the destructor skips those steps as
    // well.
    if (bitmap_ == nullptr) return;
    bits_ = static_cast<uint32_t*>(bits);
    previous_ = SelectObject(dc_, bitmap_);
    std::fill_n(bits_, static_cast<size_t>(width) * static_cast<size_t>(height), fill);
}

PixelCanvas::~PixelCanvas() {
    if (bitmap_ != nullptr) {
        // A bitmap cannot be deleted while it is selected into a device context, so the earlier
        // one is put back first.
        SelectObject(dc_, previous_);
        DeleteObject(bitmap_);
    }
    DeleteDC(dc_);
}

std::vector<uint32_t> PixelCanvas::Pixels() const {
    std::vector<uint32_t> pixels;
    if (bits_ == nullptr) return pixels;
    // GDI may hold drawing calls back in a batch; they must be carried out before the memory is
    // read directly.
    GdiFlush();
    pixels.assign(bits_, bits_ + static_cast<size_t>(width_) * static_cast<size_t>(height_));
    // GDI gives the top byte no dependable value, so it is cleared to let pixels compare as plain
    // 0x00RRGGBB.
    for (uint32_t& pixel : pixels) pixel &= 0x00FFFFFFu;
    return pixels;
}

// Painted on white, so a pixel other than 0x00FFFFFF belongs to a frame. The callers' tests rest
// on that.
std::vector<uint32_t> PaintedPanelFrames(int width, int height, UINT dpi) {
    const PixelCanvas canvas(width, height, 0x00FFFFFFu);
    PaintPanelFrames(canvas.dc(), dpi);
    return canvas.Pixels();
}

std::string WindowText(HWND window) {
    char text[1024] = "";
    GetWindowTextA(window, text, sizeof(text));
    return text;
}

std::wstring WideWindowText(HWND window) {
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    // Cut to the count really copied, because the length asked for beforehand may be larger than
    // the text.
    text.resize(
        static_cast<size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

std::wstring WideStatusText(const OptionPanel& panel) {
    wchar_t text[512] = L"";
    SendMessageW(panel.statusBar, SB_GETTEXTW, 0, reinterpret_cast<LPARAM>(text));
    return text;
}

void MainWindowTest::SetUp() {
    // The expected texts are code page 932 bytes and the ANSI calls use the process's code page,
    // so under another one the comparisons would mean nothing. A fatal failure here skips the
    // test's body.
    ASSERT_EQ(GetACP(), 932u) << "run the tests with LANG=ja_JP.UTF-8";
    OpenWindow();
}

void MainWindowTest::TearDown() {
    CloseWindow();
}

void MainWindowTest::OpenWindow(std::string_view language) {
    window_ = CreateMainWindow(nullptr, language);
    ASSERT_NE(window_, nullptr);
    panel_ = PanelOfWindow(window_);
    ASSERT_NE(panel_, nullptr);
}

void MainWindowTest::CloseWindow() {
    // A test may have destroyed the window itself.
    if (window_ != nullptr && IsWindow(window_)) DestroyWindow(window_);
    window_ = nullptr;
    WPARAM exitCode = 0;
    // Takes a quit message left by the closing window, which would otherwise end the message loop
    // of the next test on this thread.
    TakeQuitMessage(&exitCode);
}

void MainWindowTest::Click(HWND control) {
    // A disabled control ignores the mouse; BM_CLICK would act on it all the same.
    ASSERT_TRUE(IsWindowEnabled(control)) << "clicking a disabled control";
    SendMessageA(control, BM_CLICK, 0, 0);
}

bool MainWindowTest::Checked(HWND control) {
    return SendMessageA(control, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

bool MainWindowTest::Enabled(HWND control) {
    return IsWindowEnabled(control) != FALSE;
}

bool TakeQuitMessage(WPARAM* exitCode) {
    MSG message;
    // The filter takes WM_QUIT alone and leaves other messages queued. `exitCode` is written only
    // when true is returned.
    if (!PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) return false;
    *exitCode = message.wParam;
    return true;
}

bool PumpMessagesUntil(const std::function<bool()>& done, DWORD timeoutMs) {
    const ULONGLONG end = GetTickCount64() + timeoutMs;
    // The condition is tested before pumping, so one that already holds returns true without
    // handling a message.
    while (!done()) {
        if (GetTickCount64() > end) return false;
        // Wakes for a message or after 20 ms, so a condition that changes without a message is
        // noticed too.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                // Kept for the test's own check of the quit message.
                PostQuitMessage(static_cast<int>(message.wParam));
                // Stops here, as the quit message just posted would be found again on the next
                // round.
                return done();
            }
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }
    return true;
}

void WaitForBatches(HWND window) {
    EXPECT_TRUE(PumpMessagesUntil([window] {
        // A window that is gone counts as finished, so a test may close it in mid-batch.
        return !IsWindow(window) || !BatchInProgress(window);
    })) << "the batches did not end";
}

std::string DialogItemText(HWND dialog, int id) {
    const HWND item = GetDlgItem(dialog, id);
    // Sized from the text itself, so a long results list is not cut as it would be by WindowText's
    // fixed buffer.
    const int length = GetWindowTextLengthA(item);
    std::string text(static_cast<size_t>(length) + 1, '\0');
    GetWindowTextA(item, text.data(), length + 1);
    text.resize(static_cast<size_t>(length));
    return text;
}

void PumpPendingMessages() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

std::string CaptureScreenRect(const RECT& rect) {
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    // Positive, so the bottom row comes first: the memory then has the layout of a BMP file's
    // pixels and can be appended unchanged.
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    const HDC screen = GetDC(nullptr);
    const HDC memory = CreateCompatibleDC(screen);
    void* bits = nullptr;
    const HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    const HGDIOBJ previous = SelectObject(memory, bitmap);
    // Copies from the screen, not from a window, so whatever covers the rectangle is in the
    // picture.
    BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
    GdiFlush();
    // The same row padding as the bitmap uses: a width of 5 gives 15 bytes, stored as 16.
    const size_t imageBytes = static_cast<size_t>((width * 3 + 3) / 4 * 4) * height;

    BITMAPFILEHEADER file = {};
    // "BM" when stored low byte first.
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
    file.bfSize = static_cast<DWORD>(file.bfOffBits + imageBytes);
    std::string bytes(reinterpret_cast<const char*>(&file), sizeof(file));
    bytes.append(reinterpret_cast<const char*>(&info.bmiHeader), sizeof(info.bmiHeader));
    bytes.append(static_cast<const char*>(bits), imageBytes);

    SelectObject(memory, previous);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return bytes;
}

void CaptureWindowAsShown(HWND window, const std::string& path) {
    SetForegroundWindow(window);
    RedrawWindow(window, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    // Ten rounds of 50 ms give the window at least half a second, with its messages handled in
    // between.
    for (int round = 0; round < 10; ++round) {
        PumpPendingMessages();
        Sleep(50);  // lets the display server catch up with what was drawn
    }
    RECT rect = {};
    GetWindowRect(window, &rect);
    WriteBytes(path, CaptureScreenRect(rect));
}

// Compares the controls' real rectangles with the frame table and with the frames as painted:
// controls must lie inside the window and a frame, must not overlap, and may touch a frame's line
// in their middle row alone.
void ExpectPanelLaidOutSoundly(HWND window, const OptionPanel& panel, UINT dpi) {
    RECT client;
    GetClientRect(window, &client);
    const int width = client.right;
    const int height = client.bottom;
    const std::vector<uint32_t> pixels = PaintedPanelFrames(width, height, dpi);
    ASSERT_EQ(pixels.size(), static_cast<size_t>(width) * height);
    auto onFrame = [&](int x, int y) {
        return pixels[static_cast<size_t>(y) * width + x] != 0x00FFFFFFu;
    };

    std::vector<RECT> boxes;
    for (const auto control : kPanelControlsByTextId) {
        RECT box;
        GetWindowRect(panel.*control, &box);
        // Treats the rectangle as two points and converts both from screen to client coordinates.
        MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&box), 2);
        boxes.push_back(box);
    }
    RECT status;
    GetWindowRect(panel.statusBar, &status);
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&status), 2);
    std::vector<RECT> frames;
    for (const RECT& frame : kPanelFramesAt96) {
        frames.push_back(RECT{ScaledPixels(frame.left, dpi), ScaledPixels(frame.top, dpi),
                              ScaledPixels(frame.right, dpi), ScaledPixels(frame.bottom, dpi)});
        EXPECT_LE(frames.back().bottom, status.top) << "a frame under the status bar";
        EXPECT_LE(frames.back().right, client.right) << "a frame beyond the window";
    }
    for (size_t i = 0; i < boxes.size(); ++i) {
        // Names a control by its place in the table: index 3 is reported as control 203.
        SCOPED_TRACE("control " + std::to_string(200 + i));
        const RECT& box = boxes[i];
        EXPECT_TRUE(box.left >= 0 && box.top >= 0 && box.right <= client.right &&
                    box.bottom <= status.top)
            << "outside the window or under the status bar";
        // Within a frame's sides and bottom, its middle row at or under the frame's top line (a
        // heading's middle row is on it).
        bool inFrame = false;
        // A heading from row 3 to 17 on a frame whose top is 10 passes, as (3 + 17) / 2 = 10,
        // although it starts above the frame.
        for (const RECT& frame : frames) {
            if (box.left >= frame.left && box.right <= frame.right &&
                (box.top + box.bottom) / 2 >= frame.top && box.bottom <= frame.bottom) {
                inFrame = true;
            }
        }
        EXPECT_TRUE(inFrame) << "in no group's frame";
        // Starts at i + 1, so a pair is compared once. Rectangles that merely touch do not
        // intersect.
        for (size_t j = i + 1; j < boxes.size(); ++j) {
            RECT both;
            EXPECT_FALSE(IntersectRect(&both, &box, &boxes[j])) << "covers control " << 200 + j;
        }
        const int middle = (box.top + box.bottom) / 2;
        bool middleOnFrame = false;
        int elsewhere = 0;
        // Clamped to the client area because the checks above do not stop the test: a control
        // outside it would make onFrame read beyond the pixels.
        for (int y = std::max(0, static_cast<int>(box.top));
             y < std::min(height, static_cast<int>(box.bottom)); ++y) {
            for (int x = std::max(0, static_cast<int>(box.left));
                 x < std::min(width, static_cast<int>(box.right)); ++x) {
                if (!onFrame(x, y)) continue;
                if (y == middle) {
                    middleOnFrame = true;
                } else {
                    ++elsewhere;
                }
            }
        }
        EXPECT_EQ(elsewhere, 0) << "covers a frame's line off its middle row";
        if (middleOnFrame) {
            // A heading: the frame's edge runs on under its whole width.
            EXPECT_TRUE(onFrame(box.left, middle) && onFrame(box.right - 1, middle))
                << "a frame line ends under the control";
        }
    }
}

void ExpectPanelTextsFit(const OptionPanel& panel, UINT dpi) {
    using MetricsForDpi = int(WINAPI*)(int, UINT);
    // Looked up at run time, since older Windows versions do not export it; the fallback below
    // gives the width at the system's own scale.
    const auto metricsForDpi = reinterpret_cast<MetricsForDpi>(reinterpret_cast<void (*)()>(
        GetProcAddress(GetModuleHandleA("user32.dll"), "GetSystemMetricsForDpi")));
    const int checkWidth = metricsForDpi != nullptr ? metricsForDpi(SM_CXMENUCHECK, dpi)
                                                    : GetSystemMetrics(SM_CXMENUCHECK);
    for (const auto member : kPanelControlsByTextId) {
        const HWND control = panel.*member;
        const std::wstring text = WideWindowText(control);
        SCOPED_TRACE(Utf8Text(text.c_str()));
        RECT box;
        GetClientRect(control, &box);
        const HDC dc = GetDC(control);
        const auto font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
        EXPECT_NE(font, nullptr) << "no font of its own";
        // A fresh device context holds the default font, so the control's own must be selected or
        // the wrong widths would be measured.
        const HGDIOBJ previous = font != nullptr ? SelectObject(dc, font) : nullptr;
        RECT extent = {0, 0, 0, 0};
        // As the control draws it: one line, the mnemonic's ampersand not drawn.
        DrawTextW(dc, text.c_str(), -1, &extent, DT_CALCRECT | DT_SINGLELINE);
        if (previous != nullptr) SelectObject(dc, previous);
        ReleaseDC(control, dc);
        wchar_t className[16] = L"";
        GetClassNameW(control, className, 16);
        // The box and the gap after it, which the button control draws at the window's scale.
        const int boxWidth =
            lstrcmpiW(className, L"Button") == 0 ? checkWidth + ScaledPixels(4, dpi) : 0;
        // With a 15-pixel check box and a gap of 4, a text 80 pixels wide needs 99. Controls of
        // other classes need the text's width alone.
        EXPECT_LE(extent.right + boxWidth, box.right) << "clipped at the right";
        EXPECT_LE(extent.bottom, box.bottom) << "clipped at the bottom";
    }
}
