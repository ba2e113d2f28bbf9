// Ids of the string-table entries the front ends load.
#pragma once

#define IDS_APP_TITLE 103
#define IDS_WINDOW_CLASS 109
#define IDS_FIRST_CONTROL_TEXT 200
#define IDS_LAST_CONTROL_TEXT 233
#define IDS_DONE_PREFIX 301
#define IDS_WORKING 302
#define IDS_LOCKED_SUFFIX 303
