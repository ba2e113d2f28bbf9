#include "shell/ui_text.h"

#include <cwchar>

#include "base/utf8_text.h"
#include "strings/load_text.h"
#include "strings/string_ids.h"

namespace {

// The resource `id` of `type` in `language`, falling back on the Japanese one (the program's
// first language, which has every resource); null when there is neither.
const void* FindLanguageResource(HINSTANCE instance, LPCWSTR type, int id, UiLanguage language) {
    HRSRC found =
        FindResourceExW(instance, type, MAKEINTRESOURCEW(id), ResourceLanguageId(language));
    if (found == nullptr) {
        found = FindResourceExW(instance, type, MAKEINTRESOURCEW(id),
                                ResourceLanguageId(UiLanguage::kJapanese));
    }
    if (found == nullptr) return nullptr;
    return LockResource(LoadResource(instance, found));
}

}  // namespace

std::wstring WideText(const std::string& utf8) {
    if (utf8.empty()) return std::wstring();
    const std::wstring wide = WideOfUtf8(utf8.c_str());
    return wide.empty() ? std::wstring(L"?") : wide;
}

std::string Utf8Text(const wchar_t* wide) {
    return Utf8OfWide(wide, std::wcslen(wide));
}

HMENU LoadMenuOfLanguage(HINSTANCE instance, int id, UiLanguage language) {
    const void* menu = FindLanguageResource(instance, MAKEINTRESOURCEW(4), id, language);
    return menu != nullptr ? LoadMenuIndirectW(menu) : nullptr;
}

INT_PTR RunDialogOfLanguage(HINSTANCE instance, int id, UiLanguage language, HWND owner,
                            DLGPROC procedure, LPARAM parameter) {
    const auto* dialog = static_cast<const DLGTEMPLATE*>(
        FindLanguageResource(instance, MAKEINTRESOURCEW(5), id, language));
    if (dialog == nullptr) return -1;
    return DialogBoxIndirectParamW(instance, dialog, owner, procedure, parameter);
}

void ShowTargetInUseMessage(const char* path, UiLanguage language) {
    const std::wstring text = WideText(path) + LoadTextWide(IDS_LOCKED_SUFFIX, language);
    MessageBoxW(nullptr, text.c_str(), LoadTextWide(IDS_APP_TITLE, language).c_str(), MB_OK);
}
