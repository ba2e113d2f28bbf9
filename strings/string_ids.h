// Ids of the string-table entries the front ends load.
#pragma once

#define IDS_APP_TITLE 103
#define IDS_WINDOW_CLASS 109
// The texts of the option panel's controls: one entry each from here on, in the order of the
// panel's table (shell/option_panel.cpp), which also gives their number.
#define IDS_FIRST_CONTROL_TEXT 200
#define IDS_DONE_PREFIX 301
#define IDS_WORKING 302
#define IDS_LOCKED_SUFFIX 303
// The window's final status text adds the count of paths not converted between these two.
#define IDS_FAILED_PREFIX 304
#define IDS_FAILED_SUFFIX 305
#define IDS_CLOSING 306
#define IDS_NO_RESULTS 307
// The outcome of one path in the results dialog.
#define IDS_OUTCOME_CONVERTED 310
#define IDS_OUTCOME_SKIPPED 311
#define IDS_OUTCOME_FAILED 312
// A dropped folder without pictures in the results dialog.
#define IDS_OUTCOME_EMPTY_FOLDER 313
// The final status text adds the count of paths skipped (refused before they were read)
// between these two.
#define IDS_SKIPPED_PREFIX 308
#define IDS_SKIPPED_SUFFIX 309
// The outcome of one path: entry 400 + its OutcomeReason (engine/file_outcome.h), up to
// IDS_REASON_LAST.
#define IDS_REASON_FIRST 400
#define IDS_REASON_LAST 443
// A picture larger than its reader's limit, in place of reason 409 when the reader gave its size:
// %1 x %2 pixels, the limit %3 on each side or on the pixels in all.
#define IDS_REASON_TOO_LARGE_SIDE 335
#define IDS_REASON_TOO_LARGE_PIXELS 336
// A dropped folder without pictures: named in the final status text between the prefix and the
// suffix (several joined by the separator).
#define IDS_EMPTY_FOLDER_PREFIX 350
#define IDS_EMPTY_FOLDER_SEPARATOR 351
#define IDS_EMPTY_FOLDER_SUFFIX 352
// The status bar's text before the first drop.
#define IDS_GREETING 360
// ファイル → 開く: the name of the file dialog's filter of every picture type read.
#define IDS_OPEN_FILTER 361
// ファイル → 貼り付け: the clipboard holds no picture; the picture could not be saved (the
// path follows); the suggested name's start, before the date and time; the PNG filter's name.
#define IDS_PASTE_NO_PICTURE 362
#define IDS_PASTE_NOT_SAVED 363
#define IDS_PASTE_NAME_PREFIX 364
#define IDS_PASTE_FILTER 365
// A converted picture the host shows as stored (a JPEG an EXIF orientation turns, without a copy).
#define IDS_NOTE_SHOWN_AS_STORED 370
// An animation whose frames were scaled down to fit its sheet.
#define IDS_NOTE_FRAMES_SCALED 371
// A converted picture's texture as the host loads it ("%1": its sides and video memory), the
// warning for a side beyond what many cards load ("%1": that side), and what separates notes.
#define IDS_NOTE_TEXTURE 372
#define IDS_NOTE_TEXTURE_TOO_WIDE 373
#define IDS_NOTE_SEPARATOR 374
