// The language of the front ends' texts: Japanese for a Japanese UI, English for every other.
#pragma once

#include <string_view>

enum class UiLanguage { kJapanese, kEnglish };

// The language for a UI whose Windows language id is `uiLanguageId` (GetUserDefaultUILanguage),
// unless `override` names one: "ja" or "en", in any case (a start option, an ini key). Any other
// override is ignored.
UiLanguage ChooseUiLanguage(unsigned uiLanguageId, std::string_view override);

// The user's UI language with `override` applied: GetUserDefaultUILanguage on Windows; Japanese
// elsewhere, where the texts have always been Japanese.
UiLanguage UserUiLanguage(std::string_view override);
