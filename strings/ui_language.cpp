/*
 * Reduces a Windows language id or POSIX locale variables to one of two languages. UserUiLanguage
 * gathers the platform's setting and hands it to ChooseUiLanguage, which lets the override win
 * before it looks at the id, so both platforms follow the same final rule.
 */
#include "strings/ui_language.h"

#include <initializer_list>

#ifdef _WIN32
#include <windows.h>
#else
#include <cstdlib>
#endif

namespace {

// The primary language of a Windows language id (PRIMARYLANGID) for Japanese.
constexpr unsigned kPrimaryLanguageMask = 0x3FF;
constexpr unsigned kPrimaryJapanese = 0x11;

// Folds the ASCII capitals of `text` only; `lowerCase` must already be in lower case.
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
    // The mask drops the sublanguage bits: 0x0411 & 0x3FF is 0x11.
    return (uiLanguageId & kPrimaryLanguageMask) == kPrimaryJapanese ? UiLanguage::kJapanese
                                                                     : UiLanguage::kEnglish;
}

UiLanguage ChooseLocaleLanguage(const char* lcAll, const char* lcMessages, const char* lang) {
    for (const char* value : {lcAll, lcMessages, lang}) {
        if (value == nullptr || *value == '\0') continue;
        const std::string_view locale = value;
        // "ja_JP.UTF-8" is cut to "ja"; without a separator find_first_of gives npos and the whole
        // value is compared.
        return locale.substr(0, locale.find_first_of("_.@")) == "ja" ? UiLanguage::kJapanese
                                                                     : UiLanguage::kEnglish;
    }
    return UiLanguage::kEnglish;
}

UiLanguage UserUiLanguage(std::string_view override) {
#ifdef _WIN32
    return ChooseUiLanguage(GetUserDefaultUILanguage(), override);
#else
    const UiLanguage locale = ChooseLocaleLanguage(std::getenv("LC_ALL"),
                                                   std::getenv("LC_MESSAGES"), std::getenv("LANG"));
    // Stands in for a language id: 0 fails the Japanese test and so gives English.
    return ChooseUiLanguage(locale == UiLanguage::kJapanese ? kPrimaryJapanese : 0, override);
#endif
}
