// For the engine's tests on Windows: the platform shows a real message box and waits for OK.
// While the test program runs, a watcher thread finds each message box of this process, writes
// its caption and text to standard error as "[caption] text" (the form the POSIX build prints, so
// the tests read both the same way), and presses OK.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>

namespace {

std::string TextOf(HWND window) {
    char text[1024] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

bool IsClass(HWND window, const char* name) {
    char found[64] = {};
    GetClassNameA(window, found, sizeof found);
    return _stricmp(found, name) == 0;
}

// The first message box of this process that is not `skip`, or null.
HWND FindMessageBox(HWND skip) {
    struct Search {
        HWND skip;
        HWND found;
    } search{skip, nullptr};
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto* s = reinterpret_cast<Search*>(data);
            DWORD process = 0;
            GetWindowThreadProcessId(window, &process);
            if (window != s->skip && process == GetCurrentProcessId() &&
                IsWindowVisible(window) && IsClass(window, "#32770")) {
                s->found = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::string MessageTextOf(HWND box) {
    for (HWND child = GetWindow(box, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        if (IsClass(child, "Static") && !TextOf(child).empty()) return TextOf(child);
    }
    return std::string();
}

class MessageBoxRecorder : public testing::Environment {
public:
    void SetUp() override {
        stop_ = false;
        thread_ = std::thread([this] { Watch(); });
    }
    void TearDown() override {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }

private:
    void Watch() {
        HWND answered = nullptr;  // the box already recorded, until it has gone
        while (!stop_) {
            if (answered != nullptr && !IsWindow(answered)) answered = nullptr;
            HWND box = FindMessageBox(answered);
            if (box != nullptr) {
                std::fprintf(stderr, "[%s] %s\n", TextOf(box).c_str(), MessageTextOf(box).c_str());
                std::fflush(stderr);
                PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
                answered = box;
            }
            Sleep(20);
        }
    }

    std::atomic<bool> stop_{false};
    std::thread thread_;
};

const testing::Environment* const kRecorder =
    testing::AddGlobalTestEnvironment(new MessageBoxRecorder);

}  // namespace
