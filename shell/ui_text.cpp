/*
 * Converts text between UTF-8 and the UTF-16 of the wide Windows calls, and opens menus and
 * dialogs from the program's own resources by id and language. Both resource loaders share one
 * lookup that falls back on Japanese, so a missing translation still finds something to show. The
 * message about a locked file joins the parts: it widens the path, respells it from the disk, adds
 * the table's sentence and asks for Retry or Cancel. Nothing is kept between calls, and a failure
 * comes back as a value: "?", null, -1 or the rest of a path as it was given.
 */
#include "shell/ui_text.h"

#include <cwchar>
#include <cwctype>

#include "base/utf8_text.h"
#include "strings/load_text.h"
#include "strings/string_ids.h"

namespace {

// The resource `id` of `type` in `language`, falling back on the Japanese one (the program's
// first language, which has every resource); null when there is neither.
const void* FindLanguageResource(HINSTANCE instance, LPCWSTR type, int id, UiLanguage language) {
    // The call names the language itself, so the program's UI language decides and not the one
    // Windows would pick for the user.
    HRSRC found =
        FindResourceExW(instance, type, MAKEINTRESOURCEW(id), ResourceLanguageId(language));
    if (found == nullptr) {
        found = FindResourceExW(instance, type, MAKEINTRESOURCEW(id),
                                ResourceLanguageId(UiLanguage::kJapanese));
    }
    if (found == nullptr) return nullptr;
    // The memory belongs to the loaded module: callers must not free it, and it stays valid while
    // the module is loaded.
    return LockResource(LoadResource(instance, found));
}

}  // namespace

std::wstring WideText(const std::string& utf8) {
    if (utf8.empty()) return std::wstring();
    const std::wstring wide = WideOfUtf8(utf8.c_str());
    // Empty input has already returned, so an empty result here can only mean a failed conversion;
    // the "?" keeps it visible.
    return wide.empty() ? std::wstring(L"?") : wide;
}

std::string Utf8Text(const wchar_t* wide) {
    // `wide` must be non-null and end in a zero, since its length is counted here.
    return Utf8OfWide(wide, std::wcslen(wide));
}

HMENU LoadMenuOfLanguage(HINSTANCE instance, int id, UiLanguage language) {
    const void* menu = FindLanguageResource(instance, MAKEINTRESOURCEW(4), id, language);
    // The menu is built anew on each call; the caller must destroy it unless a window takes it
    // over.
    return menu != nullptr ? LoadMenuIndirectW(menu) : nullptr;
}

INT_PTR RunDialogOfLanguage(HINSTANCE instance, int id, UiLanguage language, HWND owner,
                            DLGPROC procedure, LPARAM parameter) {
    const auto* dialog = static_cast<const DLGTEMPLATE*>(
        FindLanguageResource(instance, MAKEINTRESOURCEW(5), id, language));
    // DialogBoxIndirectParamW also returns -1 when it cannot create the dialog, so callers need
    // one check for both failures.
    if (dialog == nullptr) return -1;
    return DialogBoxIndirectParamW(instance, dialog, owner, procedure, parameter);
}

bool ShowTargetInUseMessage(HWND owner, const char* path, UiLanguage language) {
    const std::wstring text =
        PathAsOnDisk(WideText(path)) + LoadTextWide(IDS_LOCKED_SUFFIX, language);
    // Cancel, closing the box and a box that could not be shown all give false, so a caller that
    // retries on true cannot loop without the user's choice.
    return MessageBoxW(owner, text.c_str(), LoadTextWide(IDS_APP_TITLE, language).c_str(),
                       MB_RETRYCANCEL | MB_ICONWARNING) == IDRETRY;
}

// Walks the path from the root, looking up one part at a time under the prefix already respelt.
// With a folder "Pics" holding "Cat.png", "c:\pics\CAT.PNG" grows as "C:", "C:\Pics",
// "C:\Pics\Cat.png". A relative path starts with an empty prefix, so its first part is looked up
// in the current directory.
std::wstring PathAsOnDisk(const std::wstring& path) {
    // The root stays as given: "C:\" with its letter raised, or "\\server\share\".
    size_t done = 0;
    std::wstring spelt;
    if (path.size() >= 2 && path[1] == L':') {
        spelt = path.substr(0, 2);
        spelt[0] = static_cast<wchar_t>(std::towupper(spelt[0]));
        done = 2;
    } else if (path.rfind(L"\\\\", 0) == 0) {
        const size_t server = path.find(L'\\', 2);
        const size_t share = server == std::wstring::npos ? server : path.find(L'\\', server + 1);
        // In "\\server\share\a" the root ends before the backslash at index 14, which the loop
        // then copies; with no backslash after the share, the whole path is root and no lookup is
        // made.
        done = share == std::wstring::npos ? path.size() : share;
        spelt = path.substr(0, done);
    }
    while (done < path.size()) {
        const size_t start = path.find_first_not_of(L"\\/", done);
        // Separators are copied as they stand, slashes, doubled ones and a trailing one included.
        spelt += path.substr(done, (start == std::wstring::npos ? path.size() : start) - done);
        if (start == std::wstring::npos) break;
        size_t end = path.find_first_of(L"\\/", start);
        if (end == std::wstring::npos) end = path.size();
        const std::wstring part = path.substr(start, end - start);
        WIN32_FIND_DATAW found;
        // FindFirstFileW treats * and ? as a pattern and could return some other file's name, so a
        // part holding either counts as not found.
        const HANDLE search = part.find_first_of(L"*?") == std::wstring::npos
                                  ? FindFirstFileW((spelt + part).c_str(), &found)
                                  : INVALID_HANDLE_VALUE;
        // Nothing below a missing part can be looked up, so the rest is appended unchanged and the
        // walk ends.
        if (search == INVALID_HANDLE_VALUE) return spelt + path.substr(start);
        FindClose(search);
        // The name found is the long one, so a short 8.3 name in the path is replaced by it too.
        spelt += found.cFileName;
        done = end;
    }
    return spelt;
}
