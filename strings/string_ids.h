// Ids of the string-table entries the front ends load.
#pragma once

#define IDS_APP_TITLE 103
#define IDS_WINDOW_CLASS 109
#define IDS_FIRST_CONTROL_TEXT 200
#define IDS_LAST_CONTROL_TEXT 233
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
// Why a path was not converted: one text per step that can stop a conversion.
#define IDS_REASON_NOT_PICTURE 320
#define IDS_REASON_UNREADABLE 321
#define IDS_REASON_TARGET_LOCKED 322
#define IDS_REASON_BACKUP 323
#define IDS_REASON_WRITE 324
#define IDS_REASON_ACCESSORY_LOCKED 325
#define IDS_REASON_UNKNOWN 326
#define IDS_REASON_TEXTURE_NAME 327
#define IDS_REASON_TEXTURE_QUOTE 328
// The reader's or writer's own result, after IDS_REASON_UNREADABLE or IDS_REASON_WRITE.
#define IDS_DETAIL_CANNOT_OPEN 330
#define IDS_DETAIL_BAD_DATA 331
#define IDS_DETAIL_NO_MEMORY 332
#define IDS_DETAIL_UNSUPPORTED 333
#define IDS_DETAIL_UNKNOWN 334
// The reader's refusal of a picture larger than its limit: %1 x %2 pixels, the limit %3 on each
// side or on the pixels in all.
#define IDS_DETAIL_TOO_LARGE_SIDE 335
#define IDS_DETAIL_TOO_LARGE_PIXELS 336
// A dropped folder without pictures: named in the final status text between the prefix and the
// suffix (several joined by the separator), and its reason in the results.
#define IDS_EMPTY_FOLDER_PREFIX 350
#define IDS_EMPTY_FOLDER_SEPARATOR 351
#define IDS_EMPTY_FOLDER_SUFFIX 352
#define IDS_REASON_EMPTY_FOLDER 353
