// The string tables from the program's resources (strings.rc), in the language asked for: the
// resources hold a Japanese and an English table, and the entry is looked up in the one of that
// language rather than in the one the system would pick.
#include <windows.h>

#include <string>

#include "base/utf8_text.h"
#include "strings/load_text.h"

namespace {

constexpr int kEntriesPerBlock = 16;

// The UTF-16 text of entry `id`: string tables are stored in blocks of 16 counted strings.
std::wstring LoadWideText(int id, UiLanguage language) {
    if (id < 0 || id > 0xFFFF) return std::wstring();
    const HMODULE module = GetModuleHandleW(nullptr);
    const HRSRC found =
        FindResourceExW(module, MAKEINTRESOURCEW(6), MAKEINTRESOURCEW(id / kEntriesPerBlock + 1),
                        ResourceLanguageId(language));
    if (found == nullptr) return std::wstring();
    const HGLOBAL loaded = LoadResource(module, found);
    const auto* block = static_cast<const WCHAR*>(LockResource(loaded));
    if (block == nullptr) return std::wstring();
    const DWORD blockUnits = SizeofResource(module, found) / sizeof(WCHAR);
    DWORD at = 0;
    for (int entry = 0; entry < id % kEntriesPerBlock; ++entry) {
        if (at >= blockUnits) return std::wstring();
        at += 1 + block[at];
    }
    if (at >= blockUnits || at + 1 + block[at] > blockUnits) return std::wstring();
    return std::wstring(block + at + 1, block[at]);
}

}  // namespace

unsigned short ResourceLanguageId(UiLanguage language) {
    return language == UiLanguage::kEnglish ? MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US)
                                            : MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT);
}

std::wstring LoadTextWide(int id, UiLanguage language) {
    return LoadWideText(id, language);
}

std::string LoadText(int id) {
    const std::wstring wide = LoadWideText(id, UiLanguage::kJapanese);
    if (wide.empty()) return std::string();
    const int wideLength = static_cast<int>(wide.size());
    const int length =
        WideCharToMultiByte(CP_ACP, 0, wide.data(), wideLength, nullptr, 0, nullptr, nullptr);
    if (length <= 0) return std::string();
    std::string text(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_ACP, 0, wide.data(), wideLength, text.data(), length, nullptr, nullptr);
    return text;
}

std::string LoadTextUtf8(int id, UiLanguage language) {
    const std::wstring wide = LoadWideText(id, language);
    return Utf8OfWide(wide.data(), wide.size());
}
