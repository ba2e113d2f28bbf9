// The program's entry point: the main window, the pictures given on the command line (what
// Explorer passes for pictures dropped on the program's icon or sent with "送る"), and the
// message loop.
#include <windows.h>
// Needs the declarations of windows.h.
#include <shellapi.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "shell/main_window.h"
#include "shell/narrow_text.h"
#include "shell/option_store.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    const std::string optionFile = OptionFilePath();
    const HWND window = CreateMainWindow(optionFile.c_str());
    // Without a window there is nothing to wait for.
    if (window == nullptr) return 1;
    // The system splits the command line by its own rules, quotes and all; in UTF-16, so names
    // in any script arrive whole.
    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (arguments != nullptr) {
        std::vector<std::string> pictures;
        for (int i = 1; i < count; ++i) pictures.push_back(Utf8Text(arguments[i]));
        LocalFree(arguments);
        if (!pictures.empty()) ConvertPathsAsOneDrop(window, std::move(pictures));
    }
    return RunMessageLoop();
}
