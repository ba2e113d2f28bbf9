// The option panel: the controls of the main window's client area, their interlocks, and the
// reading of their states into the options of a drop.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "engine/conversion_options.h"
#include "strings/ui_language.h"

// Handles of the panel's controls and of its status bar; lives as long as the main window.
struct OptionPanel {
    HWND convertCheck = nullptr;
    HWND formatLabel = nullptr;
    HWND tgaRadio = nullptr;
    HWND bmpRadio = nullptr;
    HWND pngRadio = nullptr;
    HWND jpgRadio = nullptr;
    HWND cornerKeyCheck = nullptr;
    HWND clearSemiCheck = nullptr;
    HWND accessoryCheck = nullptr;
    HWND originLabel = nullptr;
    HWND originRadio7 = nullptr;
    HWND originRadio8 = nullptr;
    HWND originRadio9 = nullptr;
    HWND originRadio4 = nullptr;
    HWND originRadio5 = nullptr;
    HWND originRadio6 = nullptr;
    HWND originRadio1 = nullptr;
    HWND originRadio2 = nullptr;
    HWND originRadio3 = nullptr;
    HWND mmd7Radio = nullptr;
    HWND mmd5Radio = nullptr;
    HWND accLightingOffCheck = nullptr;
    HWND selfShadowLabel = nullptr;
    HWND shadowStrongRadio = nullptr;
    HWND shadowNormalRadio = nullptr;
    HWND shadowLightRadio = nullptr;
    HWND castShadowLabel = nullptr;
    HWND castOnRadio = nullptr;
    HWND castOffRadio = nullptr;
    HWND effectCheck = nullptr;
    HWND effectNormalRadio = nullptr;
    HWND effectBillboardRadio = nullptr;
    HWND fxLightingOffCheck = nullptr;
    HWND fxAntiAliasOffCheck = nullptr;
    HWND edgeFillCheck = nullptr;
    HWND fitOutlineCheck = nullptr;
    HWND pmxCheck = nullptr;
    HWND ddsRadio = nullptr;
    HWND powerOfTwoCheck = nullptr;
    HWND powerOfTwoPadRadio = nullptr;
    HWND powerOfTwoScaleRadio = nullptr;
    HWND largestSideCheck = nullptr;
    HWND side2048Radio = nullptr;
    HWND side4096Radio = nullptr;
    HWND side8192Radio = nullptr;
    HWND ddsCompressCheck = nullptr;
    HWND animateCheck = nullptr;
    HWND statusBar = nullptr;
};

// Creates the controls in their fixed order with their initial states, then the status bar in
// simple mode, then sets the controls' texts from the string table (one id each from
// IDS_FIRST_CONTROL_TEXT on, in that order) in `language`.
void CreateOptionPanel(OptionPanel* panel, HWND mainWindow, HINSTANCE instance,
                       UiLanguage language);

// Pixels of 96 DPI at `dpi`, truncated toward zero: the one scaling of every position of the
// panel and its frames, so the edges of neighbours stay shared at every scale.
int ScaledPixels(int pixels, UINT dpi);

// Moves and sizes every control to its table place at `dpi` in `language`: the left and right
// edges scaled, and the middle row scaled with the height, so a heading stays centred on its
// frame's top edge at every scale.
void LayOutOptionPanel(const OptionPanel& panel, UiLanguage language, UINT dpi);

// Applies the interlock rule of the control whose id is the low word of `wParam` (ids 1004 to
// 1015 and 1030 to 1032, whatever the notification). Returns false when the id is not one of the
// panel's.
bool UpdatePanelInterlocks(const OptionPanel& panel, WPARAM wParam);

// The number of the panel's controls, the status bar aside.
size_t PanelControlCount();

// The options of one drop, read from every control whatever its enabled state, as the option
// table (engine/option_table.h) says each lands.
ConversionOptions ReadConversionOptions(const OptionPanel& panel);

// The state of one check box or radio button under its key in the option file.
struct PanelSetting {
    const char* key;  // static text: the control table's key
    bool checked;
};

// The ticked and selected states of every check box and radio button, in panel order.
std::vector<PanelSetting> ReadPanelSettings(const OptionPanel& panel);

// Sets the controls from a complete state (every key once, one selection in every radio group)
// and then applies every interlock rule, so no impossible combination arises. Returns false and
// changes nothing when the state is not complete.
bool ApplyPanelSettings(const OptionPanel& panel, const std::vector<PanelSetting>& settings);

// Returns the panel to its initial state: the initial ticks and selections, then every rule.
void ResetPanel(const OptionPanel& panel);

// Destroys the controls and the status bar and clears the handles.
void DestroyOptionPanel(OptionPanel* panel);

// Shows `text` in the status bar's simple pane.
void SetStatusText(const OptionPanel& panel, const std::wstring& text);
