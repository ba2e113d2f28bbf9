// The program's entry point: the main window and its message loop.
#include <windows.h>

#include "shell/main_window.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    // Without a window there is nothing to wait for.
    if (CreateMainWindow() == nullptr) return 1;
    return RunMessageLoop();
}
