// The words both front ends print for the outcomes of a batch: one text per reason, the outcome
// labels and the final line's counts, from the string table.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "engine/file_outcome.h"
#include "strings/ui_language.h"

// The text of `reason` in `language` (UTF-8).
std::string ReasonText(OutcomeReason reason, UiLanguage language);

// The text of an outcome's reason: ReasonText, but for a picture too large with the size and the
// limit its reader gave.
std::string OutcomeReasonText(const FileOutcome& outcome, UiLanguage language);

// The string-table entry of an outcome's label in the results: converted, skipped or failed, or
// for a dropped folder without pictures the name the final line gives such folders, since the
// final line counts them there and not among the skipped paths.
int OutcomeLabelTextId(const FileOutcome& outcome);

// The texture the host loads, as a note (UTF-8): "texture 2048 × 1024, 10.7 MiB", with a warning
// when a side is beyond what many cards load; empty for a cost of zeros (nothing shows it).
std::string TextureNoteText(const TextureCost& texture, UiLanguage language);

// A note on a converted picture (UTF-8): the texture the host loads for it (TextureNoteText); for
// one the host shows as stored, that it does and that a converted copy would store it upright;
// for an animation whose frames were scaled down to fit the sheet, their sizes before and after
// and the largest side; empty for every other outcome.
std::string OutcomeNoteText(const FileOutcome& outcome, UiLanguage language);

// The batch's final line (UTF-8): the converted count out of `total`, then the count skipped and
// the count failed, each only when there are any, so the three add up to `total`.
std::string DoneLineText(const OutcomeCounts& counts, size_t total, UiLanguage language);

// What follows the final line when dropped folders held no picture (UTF-8):
// "（画像のないフォルダ：A、B）" with each folder's own name; empty when there is none.
std::string EmptyFoldersText(const std::vector<std::string>& folders, UiLanguage language);
