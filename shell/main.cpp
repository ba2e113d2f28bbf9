// The program's entry point: the main window, the pictures given on the command line (what
// Explorer passes for pictures dropped on the program's icon or sent with "送る"), and the
// message loop.
#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "shell/main_window.h"
#include "shell/option_store.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    const std::string optionFile = OptionFilePath();
    const HWND window = CreateMainWindow(optionFile.c_str());
    // Without a window there is nothing to wait for.
    if (window == nullptr) return 1;
    // The runtime splits the command line by the system's rules, quotes and all, in the ANSI
    // code page.
    if (__argc > 1) {
        ConvertPathsAsOneDrop(window, std::vector<std::string>(__argv + 1, __argv + __argc));
    }
    return RunMessageLoop();
}
