// The window's side of the texts: UTF-8 (the engine's paths, the table's entries) as the wide API
// takes it, and the menus and dialogs of the UI language from the program's resources.
#pragma once

#include <windows.h>

#include <string>

#include "strings/ui_language.h"

// UTF-8 text in UTF-16 for the wide calls; "?" for text that is not UTF-8.
std::wstring WideText(const std::string& utf8);

// The UTF-8 form of a wide-API text (a dropped path, an argument); empty for an unpaired
// surrogate.
std::string Utf8Text(const wchar_t* wide);

// Tells the user that `path` is held by another program: a warning box owned by `owner` (null:
// none) with the path as it is on disk (its folders' and its name's own capitals) followed by
// string 303, the program's title as caption, and Retry and Cancel, in `language`. True when the
// user chose Retry.
bool ShowTargetInUseMessage(HWND owner, const char* path, UiLanguage language = UserUiLanguage({}));

// `path` with each folder and the file's name spelt as on disk, and the drive letter in
// capitals; the parts that do not exist stay as given.
std::wstring PathAsOnDisk(const std::wstring& path);

// The menu `id` in `language`, or in Japanese when the resources have none in that language.
HMENU LoadMenuOfLanguage(HINSTANCE instance, int id, UiLanguage language);

// Runs the modal dialog `id` in `language` (or in Japanese when the resources have none in that
// language), owned by `owner`; returns what DialogBoxIndirectParamW returns.
INT_PTR RunDialogOfLanguage(HINSTANCE instance, int id, UiLanguage language, HWND owner,
                            DLGPROC procedure, LPARAM parameter);
