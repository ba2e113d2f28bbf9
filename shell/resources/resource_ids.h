// Ids shared by the resource script and the program: icons, menu, menu commands, dialogs,
// the illustration bitmap and the panel's control ids.
#pragma once

#include "strings/string_ids.h"

// Icons.
#define IDI_VELLUMAR 107
#define IDI_SMALL 108

// The main menu and its commands.
#define IDR_MAIN_MENU 109
#define IDM_ABOUT 104
#define IDM_EXIT 105
#define IDM_HELP_CONVERT 110
#define IDM_HELP_ACCESSORY 112
#define IDM_HELP_USAGE 114
#define IDM_HELP_EFFECT 116
#define IDM_RESULTS 118
#define IDM_RESET_OPTIONS 119
#define IDM_OPEN 121
#define IDM_PASTE 122

// Dialogs: the About box, the four help pages and the results of the last batch.
#define IDD_ABOUTBOX 103
#define IDD_HELP_CONVERT 111
#define IDD_HELP_ACCESSORY 113
#define IDD_HELP_USAGE 115
#define IDD_HELP_EFFECT 117
#define IDD_RESULTS 120

// The results dialog's summary line and its list of outcomes.
#define IDC_RESULTS_SUMMARY 1020
#define IDC_RESULTS_LIST 1021

// The colour-key illustration shown on the picture-conversion help page.
#define IDB_BITMAP1 130

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif

// Panel controls that have an id; all others have id 0.
#define IDC_MMD7_RADIO 1004
#define IDC_MMD5_RADIO 1005
#define IDC_CONVERT_CHECK 1006
#define IDC_ACCESSORY_CHECK 1007
#define IDC_EFFECT_CHECK 1008
#define IDC_EFFECT_NORMAL_RADIO 1009
#define IDC_EFFECT_BILLBOARD_RADIO 1010
#define IDC_PMX_CHECK 1011
#define IDC_FORMAT_TGA_RADIO 1012
#define IDC_FORMAT_BMP_RADIO 1013
#define IDC_FORMAT_PNG_RADIO 1014
#define IDC_FORMAT_JPG_RADIO 1015
#define IDC_FORMAT_DDS_RADIO 1030
#define IDC_POW2_CHECK 1031
#define IDC_LARGEST_SIDE_CHECK 1032
