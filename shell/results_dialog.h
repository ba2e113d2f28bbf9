// The results dialog: every path of the last batch with its outcome and, where it was not
// converted, the reason, as text the user can select and copy.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "shell/batch_worker.h"
#include "strings/ui_language.h"

// The reason a path was not converted, in the string table's words in `language` (UTF-8); empty
// when it converted.
std::string DescribeOutcomeReason(const FileOutcome& outcome, UiLanguage language);

// The list in `language` (UTF-8): per path a line with the outcome and the path, and under a
// path not converted an indented line with the reason. Lines end in CR LF.
std::string ResultsListText(const std::vector<FileOutcome>& outcomes, UiLanguage language);

// Opens the dialog of `language`, owned by `owner`, with `summary` (the batch's final status
// text, or its progress while one runs; empty before the first batch) above the list, and
// returns when the user closes it. While it is open, `*openDialog` (when given) holds it, for
// UpdateResultsDialog. The dialog can be resized; the list takes the room it gains.
void ShowResultsDialog(HWND owner, const std::wstring& summary,
                       const std::vector<FileOutcome>& outcomes, UiLanguage language,
                       HWND* openDialog = nullptr);

// Shows `summary` and `outcomes` (which must live until the dialog closes or the next update) in
// the open dialog: outcomes added since the last call are appended to the list, so the user's
// place in it stays.
void UpdateResultsDialog(HWND dialog, const std::wstring& summary,
                         const std::vector<FileOutcome>& outcomes);
