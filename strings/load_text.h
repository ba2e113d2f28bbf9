// The front ends' texts: the string table's entries by id, in Japanese or English.
#pragma once

#include <string>

#include "strings/ui_language.h"

// The Japanese text of string-table entry `id` in the platform's narrow encoding: the ANSI code
// page on Windows (the window's texts until it moves to the wide API), UTF-8 elsewhere; empty
// when there is none.
std::string LoadText(int id);

// The text of string-table entry `id` in `language`, in UTF-8 on every platform (from the
// program's UTF-16 resources on Windows); empty when there is none.
std::string LoadTextUtf8(int id, UiLanguage language);

#ifdef _WIN32
// The UTF-16 text of string-table entry `id` in `language`, as the window's wide calls take it;
// empty when there is none.
std::wstring LoadTextWide(int id, UiLanguage language);

// The Windows language id of the resources (string tables, menus, dialogs) in `language`.
unsigned short ResourceLanguageId(UiLanguage language);
#endif
