// The language of the front ends' texts: Japanese for a Japanese UI, English for every other.
#pragma once

#include <string_view>

enum class UiLanguage { kJapanese, kEnglish };

// The language for a UI whose Windows language id is `uiLanguageId` (GetUserDefaultUILanguage),
// unless `override` names one: "ja" or "en", in any case (a start option, an ini key). Any other
// override is ignored.
UiLanguage ChooseUiLanguage(unsigned uiLanguageId, std::string_view override);

// The language of a POSIX locale given by its variables' values (null or empty when unset): the
// first set of LC_ALL, LC_MESSAGES and LANG, in that order, decides; Japanese when its language
// part (before '_', '.' or '@') is "ja", English for every other, "C" and none at all included.
UiLanguage ChooseLocaleLanguage(const char* lcAll, const char* lcMessages, const char* lang);

// The user's UI language with `override` applied: GetUserDefaultUILanguage on Windows, the
// locale's messages language (ChooseLocaleLanguage) elsewhere.
UiLanguage UserUiLanguage(std::string_view override);
