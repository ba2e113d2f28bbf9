/*
 * Picks the UI language in a fixed order: a recognised override first, then the primary part of a
 * Windows language id, then English.
 */
#include "strings/ui_language.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

// The primary language of a Windows language id (PRIMARYLANGID) for Japanese.
constexpr unsigned kPrimaryLanguageMask = 0x3FF;
constexpr unsigned kPrimaryJapanese = 0x11;

// Folds only ASCII capitals, and only in `text`, so `lowerCase` must already be in lower case.
bool SameLetters(std::string_view text, std::string_view lowerCase) {
    if (text.size() != lowerCase.size()) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c =
            text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] + 0x20) : text[i];
        if (c != lowerCase[i]) return false;
    }
    return true;
}

}  // namespace

UiLanguage ChooseUiLanguage(unsigned uiLanguageId, std::string_view override) {
    if (SameLetters(override, "ja")) return UiLanguage::kJapanese;
    if (SameLetters(override, "en")) return UiLanguage::kEnglish;
    // The mask drops the sublanguage: 0x0411 becomes 0x11, Japanese, while 0x0409 becomes 0x09 and
    // gives English.
    return (uiLanguageId & kPrimaryLanguageMask) == kPrimaryJapanese ? UiLanguage::kJapanese
                                                                     : UiLanguage::kEnglish;
}

UiLanguage UserUiLanguage(std::string_view override) {
#ifdef _WIN32
    return ChooseUiLanguage(GetUserDefaultUILanguage(), override);
#else
    // The bare primary id passes the mask unchanged, so Japanese results unless the override says
    // "en".
    return ChooseUiLanguage(kPrimaryJapanese, override);
#endif
}
