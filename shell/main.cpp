// The program's entry point: the main window, the pictures given on the command line (what
// Explorer passes for pictures dropped on the program's icon or sent with "送る"), and the
// message loop.
#include <windows.h>
// Needs the declarations of windows.h.
#include <shellapi.h>

#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

#include "shell/main_window.h"
#include "shell/option_store.h"
#include "shell/ui_text.h"

namespace {

constexpr wchar_t kLanguageOption[] = L"/lang:";
constexpr size_t kLanguageOptionLength = 6;

// The start option /lang:ja or /lang:en (any case) is no picture; its value, whatever it is,
// goes to the language choice, which ignores a value it does not know.
bool IsLanguageOption(const wchar_t* argument) {
    return _wcsnicmp(argument, kLanguageOption, kLanguageOptionLength) == 0;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    // The system splits the command line by its own rules, quotes and all; in UTF-16, so names
    // in any script arrive whole.
    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> pictures;
    std::string languageOverride;
    if (arguments != nullptr) {
        for (int i = 1; i < count; ++i) {
            if (IsLanguageOption(arguments[i])) {
                languageOverride = Utf8Text(arguments[i] + kLanguageOptionLength);
            } else {
                pictures.push_back(Utf8Text(arguments[i]));
            }
        }
        LocalFree(arguments);
    }
    const std::string optionFile = OptionFilePath();
    const HWND window = CreateMainWindow(optionFile.c_str(), languageOverride);
    // Without a window there is nothing to wait for.
    if (window == nullptr) return 1;
    if (!pictures.empty()) ConvertPathsAsOneDrop(window, std::move(pictures));
    return RunMessageLoop(window);
}
