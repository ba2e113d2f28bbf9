#include "shell/option_panel.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>

#include "engine/option_table.h"
#include "shell/resources/resource_ids.h"
#include "strings/load_text.h"

namespace {

// The kind picks the window class and the button style, and in IsCompleteState it also decides
// where a radio group ends.
enum ControlKind { kCheckBox, kRadio, kLabel };

// One control of the panel: where its handle goes, its kind and extra style, its string-table
// text, its place in client pixels, its id, whether it starts ticked or selected, and the key
// under which the option file keeps its state and the option table its meaning (null for a label).
struct ControlRow {
    // A pointer to a member of OptionPanel, so one loop can reach every handle as
    // panel->*row.handle.
    HWND OptionPanel::*handle;
    ControlKind kind;
    // Added to the style at creation. CreateOptionPanel does not run the interlock rules, so kOff
    // has to agree with what they would give for the initial ticks: "Convert" starts unticked, for
    // example, so the format radios start disabled.
    DWORD extraStyle;
    int textId;
    int x, y, width, height;
    // Set where a click changes which other controls are enabled; the rest have 0, as nothing here
    // looks for their clicks.
    int id;
    bool initiallyChecked;
    // Keys must differ from each other: FindSetting treats a repeated key as missing, so a saved
    // state would be refused whole. Renaming a key or adding a row has the same effect on states
    // saved without it.
    const char* settingKey;
};

// An automatic radio button clears the other radios from its WS_GROUP control up to the next one,
// so the first radio of each choice must carry this style.
constexpr DWORD kGroup = WS_GROUP;
constexpr DWORD kOff = WS_DISABLED;

// Creation order matters: it bounds the radio groups.
// clang-format off
constexpr ControlRow kControls[] = {
    {&OptionPanel::convertCheck, kCheckBox, 0, 200, 20, 0, 220, 20, IDC_CONVERT_CHECK, false, "Convert"},
    {&OptionPanel::formatLabel, kLabel, kOff, 201, 40, 20, 200, 20, 0, false, nullptr},
    {&OptionPanel::tgaRadio, kRadio, kGroup | kOff, 202, 245, 20, 50, 20, IDC_FORMAT_TGA_RADIO, true, "FormatTGA"},
    {&OptionPanel::bmpRadio, kRadio, kOff, 203, 295, 20, 50, 20, IDC_FORMAT_BMP_RADIO, false, "FormatBMP"},
    {&OptionPanel::pngRadio, kRadio, kOff, 204, 345, 20, 50, 20, IDC_FORMAT_PNG_RADIO, false, "FormatPNG"},
    {&OptionPanel::jpgRadio, kRadio, kOff, 205, 395, 20, 50, 20, IDC_FORMAT_JPG_RADIO, false, "FormatJPG"},
    {&OptionPanel::cornerKeyCheck, kCheckBox, kOff, 206, 40, 40, 440, 20, 0, false, "ColorKey"},
    {&OptionPanel::clearSemiCheck, kCheckBox, kOff, 207, 40, 60, 440, 20, 0, false, "ClearSemiTransparent"},
    {&OptionPanel::accessoryCheck, kCheckBox, 0, 208, 20, 180, 220, 20, IDC_ACCESSORY_CHECK, true, "Accessory"},
    {&OptionPanel::originLabel, kLabel, 0, 209, 40, 200, 200, 20, 0, false, nullptr},
    {&OptionPanel::originRadio7, kRadio, kGroup, 210, 240, 200, 70, 20, 0, false, "Origin7"},
    {&OptionPanel::originRadio8, kRadio, 0, 211, 320, 200, 70, 20, 0, false, "Origin8"},
    {&OptionPanel::originRadio9, kRadio, 0, 212, 400, 200, 70, 20, 0, false, "Origin9"},
    {&OptionPanel::originRadio4, kRadio, 0, 213, 240, 220, 70, 20, 0, false, "Origin4"},
    {&OptionPanel::originRadio5, kRadio, 0, 214, 320, 220, 70, 20, 0, true, "Origin5"},
    {&OptionPanel::originRadio6, kRadio, 0, 215, 400, 220, 70, 20, 0, false, "Origin6"},
    {&OptionPanel::originRadio1, kRadio, 0, 216, 240, 240, 70, 20, 0, false, "Origin1"},
    {&OptionPanel::originRadio2, kRadio, 0, 217, 320, 240, 70, 20, 0, false, "Origin2"},
    {&OptionPanel::originRadio3, kRadio, 0, 218, 400, 240, 70, 20, 0, false, "Origin3"},
    {&OptionPanel::mmd7Radio, kRadio, kGroup, 219, 60, 320, 220, 20, IDC_MMD7_RADIO, true, "MMD7"},
    {&OptionPanel::mmd5Radio, kRadio, 0, 220, 60, 260, 220, 20, IDC_MMD5_RADIO, false, "MMD5"},
    {&OptionPanel::accLightingOffCheck, kCheckBox, kOff, 221, 40, 280, 400, 20, 0, false, "AccessoryLightingOff"},
    {&OptionPanel::selfShadowLabel, kLabel, 0, 222, 40, 340, 200, 20, 0, false, nullptr},
    {&OptionPanel::shadowStrongRadio, kRadio, kGroup, 223, 240, 340, 70, 20, 0, false, "SelfShadowStrong"},
    {&OptionPanel::shadowNormalRadio, kRadio, 0, 224, 320, 340, 70, 20, 0, true, "SelfShadowNormal"},
    {&OptionPanel::shadowLightRadio, kRadio, 0, 225, 400, 340, 70, 20, 0, false, "SelfShadowSlight"},
    {&OptionPanel::castShadowLabel, kLabel, 0, 226, 40, 360, 200, 20, 0, false, nullptr},
    {&OptionPanel::castOnRadio, kRadio, kGroup, 227, 320, 360, 70, 20, 0, true, "CastShadowOn"},
    {&OptionPanel::castOffRadio, kRadio, 0, 228, 400, 360, 70, 20, 0, false, "CastShadowOff"},
    {&OptionPanel::effectCheck, kCheckBox, 0, 229, 20, 430, 250, 20, IDC_EFFECT_CHECK, false, "Effect"},
    {&OptionPanel::effectNormalRadio, kRadio, kGroup | kOff, 230, 60, 450, 220, 20,
     IDC_EFFECT_NORMAL_RADIO, true, "EffectNormal"},
    {&OptionPanel::effectBillboardRadio, kRadio, kOff, 231, 60, 530, 220, 20,
     IDC_EFFECT_BILLBOARD_RADIO, false, "EffectBillboard"},
    {&OptionPanel::fxLightingOffCheck, kCheckBox, kOff, 232, 40, 470, 400, 20, 0, false, "EffectLightingOff"},
    {&OptionPanel::fxAntiAliasOffCheck, kCheckBox, kOff, 233, 40, 490, 400, 20, 0, false, "EffectAntiAliasOff"},
    // Added after the others, so their text ids and order stay; each sits in a free place of
    // its group's frame: under the two passes it runs after, under the version 7 frame, and on
    // the accessory frame's top edge beside its check box, as a second heading of the group
    // whose settings it shares.
    {&OptionPanel::edgeFillCheck, kCheckBox, kOff, 234, 40, 80, 440, 20, 0, false, "EdgeFill"},
    {&OptionPanel::fitOutlineCheck, kCheckBox, 0, 235, 40, 394, 440, 20, 0, false, "FitOutline"},
    {&OptionPanel::pmxCheck, kCheckBox, 0, 236, 250, 180, 245, 20, IDC_PMX_CHECK, false, "Pmx"},
    // The texture's shape and the DDS copy, in the picture group: the DDS radio at the end of
    // the format row, the rest in rows under the edge fill.
    {&OptionPanel::ddsRadio, kRadio, kOff, 237, 445, 20, 50, 20, IDC_FORMAT_DDS_RADIO, false, "FormatDDS"},
    {&OptionPanel::powerOfTwoCheck, kCheckBox, 0, 238, 40, 100, 200, 20, IDC_POW2_CHECK, false, "PowerOfTwo"},
    {&OptionPanel::powerOfTwoPadRadio, kRadio, kGroup | kOff, 239, 245, 100, 120, 20, 0, true, "PowerOfTwoPad"},
    {&OptionPanel::powerOfTwoScaleRadio, kRadio, kOff, 240, 365, 100, 120, 20, 0, false, "PowerOfTwoScale"},
    {&OptionPanel::largestSideCheck, kCheckBox, 0, 241, 40, 120, 200, 20, IDC_LARGEST_SIDE_CHECK, false, "LargestSide"},
    {&OptionPanel::side2048Radio, kRadio, kGroup | kOff, 242, 245, 120, 80, 20, 0, true, "LargestSide2048"},
    {&OptionPanel::side4096Radio, kRadio, kOff, 243, 325, 120, 80, 20, 0, false, "LargestSide4096"},
    {&OptionPanel::side8192Radio, kRadio, kOff, 244, 405, 120, 80, 20, 0, false, "LargestSide8192"},
    {&OptionPanel::ddsCompressCheck, kCheckBox, kOff, 245, 40, 140, 440, 20, 0, false, "DdsCompress"},
    // On the picture frame's top edge beside its check box, as the model's box sits beside the
    // accessory's: an animation's sheet is its copy whether or not a copy is asked for.
    {&OptionPanel::animateCheck, kCheckBox, 0, 246, 250, 0, 245, 20, 0, false, "Animate"},
};
// clang-format on

// The English origin grid: the words are longer than the Japanese ones, so the grid starts
// further left with wider columns, beside a shorter label.
constexpr int kEnglishOriginLabelWidth = 115;
// The label ends at 40 + 115 = 155, just left of the grid, and the third column ends at 160 + 3 *
// 113 = 499, short of the accessory frame's right edge at 505.
constexpr int kEnglishOriginLeft = 160;
constexpr int kEnglishOriginColumn = 113;

// The control's left edge and width in `language`: the table's, but for the English origin grid.
void PlaceControl(const ControlRow& row, UiLanguage language, int* x, int* width) {
    *x = row.x;
    *width = row.width;
    if (language != UiLanguage::kEnglish) return;
    if (row.textId == 209) *width = kEnglishOriginLabelWidth;
    // Text ids 210 to 218 belong to the nine origin radios, row by row, so the remainder by 3 is
    // the column. Origin6 has id 215: (215 - 210) % 3 = 2, which puts it at 160 + 2 * 113 = 386.
    // Renumbering these texts would break the placement.
    if (row.textId >= 210 && row.textId <= 218) {
        *x = kEnglishOriginLeft + (row.textId - 210) % 3 * kEnglishOriginColumn;
        *width = kEnglishOriginColumn;
    }
}

// Check boxes and radios share one window class; only the style from KindStyle tells them apart.
const wchar_t* ClassOf(ControlKind kind) {
    return kind == kLabel ? L"STATIC" : L"BUTTON";
}

// The automatic styles let Windows change the ticks on a click, so this code has only the enabling
// left to do.
DWORD KindStyle(ControlKind kind) {
    switch (kind) {
        case kCheckBox:
            return BS_AUTOCHECKBOX;
        case kRadio:
            return BS_AUTORADIOBUTTON;
        case kLabel:
            break;
    }
    return SS_LEFT;
}

// Every check box is a tab stop, and every control but a radio button starts a group, so the
// arrows move within a radio group only. A radio button is a tab stop while it is the selected
// one of its group: the button control moves WS_TABSTOP with the selection.
DWORD KeyboardStyle(ControlKind kind) {
    switch (kind) {
        case kCheckBox:
            return WS_TABSTOP | WS_GROUP;
        case kLabel:
            return WS_GROUP;
        case kRadio:
            break;
    }
    return 0;
}

// The order of the children is the order of Tab: top to bottom as the panel shows them. The
// rows added after the others go after the control above them.
struct TabOrderMove {
    HWND OptionPanel::*control;
    HWND OptionPanel::*after;
};
constexpr TabOrderMove kTabOrderMoves[] = {
    {&OptionPanel::edgeFillCheck, &OptionPanel::clearSemiCheck},
    {&OptionPanel::ddsRadio, &OptionPanel::jpgRadio},
    {&OptionPanel::powerOfTwoCheck, &OptionPanel::edgeFillCheck},
    {&OptionPanel::powerOfTwoPadRadio, &OptionPanel::powerOfTwoCheck},
    {&OptionPanel::powerOfTwoScaleRadio, &OptionPanel::powerOfTwoPadRadio},
    {&OptionPanel::largestSideCheck, &OptionPanel::powerOfTwoScaleRadio},
    {&OptionPanel::side2048Radio, &OptionPanel::largestSideCheck},
    {&OptionPanel::side4096Radio, &OptionPanel::side2048Radio},
    {&OptionPanel::side8192Radio, &OptionPanel::side4096Radio},
    {&OptionPanel::ddsCompressCheck, &OptionPanel::side8192Radio},
    {&OptionPanel::pmxCheck, &OptionPanel::accessoryCheck},
    {&OptionPanel::animateCheck, &OptionPanel::convertCheck},
    {&OptionPanel::fitOutlineCheck, &OptionPanel::castOffRadio},
};

// Tells the tick alone, not whether the control is enabled: a greyed-out box that is ticked still
// counts as ticked.
bool IsChecked(HWND control) {
    return SendMessageA(control, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

// Enabling leaves ticks and selections alone, so a group that is switched off and on again shows
// the choices it had before.
void EnableControls(std::initializer_list<HWND> controls, bool enable) {
    for (HWND control : controls) EnableWindow(control, enable ? TRUE : FALSE);
}

// A JPG copy keeps no alpha: the edge fill and the outline, which work on transparent pixels,
// have nothing to do with it.
bool MakesJpgCopy(const OptionPanel& p) {
    return IsChecked(p.convertCheck) && IsChecked(p.jpgRadio);
}

// Labels grey with the controls they name.
void EnableOriginAndVersion(const OptionPanel& p, bool enable) {
    EnableControls({p.originLabel, p.originRadio1, p.originRadio2, p.originRadio3, p.originRadio4,
                    p.originRadio5, p.originRadio6, p.originRadio7, p.originRadio8, p.originRadio9,
                    p.mmd7Radio, p.mmd5Radio},
                   enable);
    EnableWindow(p.fitOutlineCheck, enable && !MakesJpgCopy(p) ? TRUE : FALSE);
}

void EnableShadowRadios(const OptionPanel& p, bool enable) {
    EnableControls({p.selfShadowLabel, p.shadowStrongRadio, p.shadowNormalRadio, p.shadowLightRadio,
                    p.castShadowLabel, p.castOnRadio, p.castOffRadio},
                   enable);
}

// Version 7 uses the shadow settings, version 5 the lighting switch.
void ApplyVersionRule(const OptionPanel& p) {
    // Looks at the version radios only, not at the accessory and PMX boxes. It therefore fits only
    // while one of those is ticked, which is also when the radios can be clicked. With neither
    // radio selected nothing changes.
    if (IsChecked(p.mmd7Radio)) {
        EnableShadowRadios(p, true);
        EnableWindow(p.accLightingOffCheck, FALSE);
    } else if (IsChecked(p.mmd5Radio)) {
        EnableShadowRadios(p, false);
        EnableWindow(p.accLightingOffCheck, TRUE);
    }
}

// The effect switches belong to the normal display only.
void ApplyDisplayRule(const OptionPanel& p) {
    // Does not check the effect box: ApplyEffectRule calls this only when that box is ticked, and
    // otherwise disables both switches itself.
    EnableControls({p.fxLightingOffCheck, p.fxAntiAliasOffCheck}, IsChecked(p.effectNormalRadio));
}

void ApplyConvertRule(const OptionPanel& p) {
    EnableControls({p.formatLabel, p.tgaRadio, p.bmpRadio, p.pngRadio, p.jpgRadio, p.ddsRadio,
                    p.cornerKeyCheck, p.clearSemiCheck},
                   IsChecked(p.convertCheck));
    EnableWindow(p.edgeFillCheck, IsChecked(p.convertCheck) && !MakesJpgCopy(p) ? TRUE : FALSE);
    EnableWindow(p.ddsCompressCheck,
                 IsChecked(p.convertCheck) && IsChecked(p.ddsRadio) ? TRUE : FALSE);
}

// The shape's radios belong to their check boxes, which stand on their own: the shape makes a
// copy without "convert picture".
void ApplyShapeRule(const OptionPanel& p) {
    EnableControls({p.powerOfTwoPadRadio, p.powerOfTwoScaleRadio}, IsChecked(p.powerOfTwoCheck));
    EnableControls({p.side2048Radio, p.side4096Radio, p.side8192Radio},
                   IsChecked(p.largestSideCheck));
}

// The origin, outline, version and shadow settings shape the accessory and the PMX model alike:
// they stay on while either is asked for.
void ApplyAccessoryRule(const OptionPanel& p) {
    if (IsChecked(p.accessoryCheck) || IsChecked(p.pmxCheck)) {
        EnableOriginAndVersion(p, true);
        // Has to follow from the ticks each time, since the branch below disables the shadow
        // radios and the lighting switch whatever the version.
        ApplyVersionRule(p);
    } else {
        EnableOriginAndVersion(p, false);
        EnableShadowRadios(p, false);
        EnableWindow(p.accLightingOffCheck, FALSE);
    }
}

void ApplyEffectRule(const OptionPanel& p) {
    if (IsChecked(p.effectCheck)) {
        EnableControls({p.effectNormalRadio, p.effectBillboardRadio}, true);
        ApplyDisplayRule(p);
    } else {
        EnableControls({p.effectNormalRadio, p.effectBillboardRadio, p.fxLightingOffCheck,
                        p.fxAntiAliasOffCheck},
                       false);
    }
}

// Returns null for a missing key as well as a repeated one, which is why the search goes on after
// the first match. The result points into `settings` and lasts only as long as that vector is
// unchanged.
const PanelSetting* FindSetting(const std::vector<PanelSetting>& settings, const char* key) {
    const PanelSetting* found = nullptr;
    for (const PanelSetting& setting : settings) {
        if (std::strcmp(setting.key, key) != 0) continue;
        if (found != nullptr) return nullptr;  // a key given twice is no state at all
        found = &setting;
    }
    return found;
}

// The rows in the order of the children (creation order with kTabOrderMoves applied), which
// bounds the radio groups.
std::vector<const ControlRow*> RowsInTabOrder() {
    std::vector<const ControlRow*> rows;
    for (const ControlRow& row : kControls) rows.push_back(&row);
    auto at = [&rows](HWND OptionPanel::*handle) {
        return std::find_if(rows.begin(), rows.end(),
                            [handle](const ControlRow* row) { return row->handle == handle; });
    };
    for (const TabOrderMove& move : kTabOrderMoves) {
        const ControlRow* moved = *at(move.control);
        rows.erase(at(move.control));
        rows.insert(at(move.after) + 1, moved);
    }
    return rows;
}

// Every keyed control has its setting, and every radio group (the radios from a group start to
// the next control of another kind or group, in the order of the children) has exactly one
// selected.
bool IsCompleteState(const std::vector<PanelSetting>& settings) {
    int selectedInGroup = 1;
    for (const ControlRow* rowInOrder : RowsInTabOrder()) {
        const ControlRow& row = *rowInOrder;
        const bool startsGroup = row.kind != kRadio || (row.extraStyle & kGroup) != 0;
        if (startsGroup && selectedInGroup != 1) return false;
        if (startsGroup) selectedInGroup = row.kind == kRadio ? 0 : 1;
        if (row.settingKey == nullptr) continue;
        const PanelSetting* setting = FindSetting(settings, row.settingKey);
        if (setting == nullptr) return false;
        if (row.kind == kRadio && setting->checked) ++selectedInGroup;
    }
    return selectedInGroup == 1;
}

// The interlock rules of every group, in panel order, as the clicks that lead to the state
// would have applied them.
void ApplyEveryRule(const OptionPanel& p) {
    ApplyConvertRule(p);
    ApplyShapeRule(p);
    ApplyAccessoryRule(p);
    ApplyEffectRule(p);
}

}  // namespace

int ScaledPixels(int pixels, UINT dpi) {
    return static_cast<int>(static_cast<int64_t>(pixels) * static_cast<int64_t>(dpi) /
                            USER_DEFAULT_SCREEN_DPI);
}

void LayOutOptionPanel(const OptionPanel& panel, UiLanguage language, UINT dpi) {
    for (const ControlRow& row : kControls) {
        int x = 0;
        int width = 0;
        PlaceControl(row, language, &x, &width);
        const int left = ScaledPixels(x, dpi);
        const int height = ScaledPixels(row.height, dpi);
        // The middle row is placed where the frame lines are, scaled the same way.
        const int top = ScaledPixels(row.y + row.height / 2, dpi) - height / 2;
        MoveWindow(panel.*row.handle, left, top, ScaledPixels(x + width, dpi) - left, height, TRUE);
    }
}

void CreateOptionPanel(OptionPanel* panel, HWND mainWindow, HINSTANCE instance,
                       UiLanguage language) {
    for (const ControlRow& row : kControls) {
        int x = 0;
        int width = 0;
        PlaceControl(row, language, &x, &width);
        const HWND control = CreateWindowExW(
            0, ClassOf(row.kind), nullptr,
            WS_CHILD | WS_VISIBLE | KindStyle(row.kind) | KeyboardStyle(row.kind) | row.extraStyle,
            x, row.y, width, row.height, mainWindow,
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(row.id)), instance, nullptr);
        panel->*row.handle = control;
        if (row.initiallyChecked) SendMessageA(control, BM_SETCHECK, BST_CHECKED, 0);
    }
    for (const TabOrderMove& move : kTabOrderMoves) {
        SetWindowPos(panel->*move.control, panel->*move.after, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }

    InitCommonControls();
    panel->statusBar =
        CreateWindowExW(0, STATUSCLASSNAMEW, nullptr, WS_CHILD | WS_VISIBLE | CCS_BOTTOM, 0, 0, 0,
                        0, mainWindow, nullptr, instance, nullptr);
    SendMessageA(panel->statusBar, SB_SIMPLE, 1, 0);

    for (const ControlRow& row : kControls) {
        SetWindowTextW(panel->*row.handle, LoadTextWide(row.textId, language).c_str());
    }
}

bool UpdatePanelInterlocks(const OptionPanel& panel, WPARAM wParam) {
    switch (LOWORD(wParam)) {
        case IDC_CONVERT_CHECK:
        case IDC_FORMAT_TGA_RADIO:
        case IDC_FORMAT_BMP_RADIO:
        case IDC_FORMAT_PNG_RADIO:
        case IDC_FORMAT_JPG_RADIO:
        case IDC_FORMAT_DDS_RADIO:
            // The format decides the edge fill and the outline.
            ApplyConvertRule(panel);
            ApplyAccessoryRule(panel);
            return true;
        case IDC_POW2_CHECK:
        case IDC_LARGEST_SIDE_CHECK:
            ApplyShapeRule(panel);
            return true;
        case IDC_ACCESSORY_CHECK:
        case IDC_PMX_CHECK:
            ApplyAccessoryRule(panel);
            return true;
        case IDC_MMD7_RADIO:
        case IDC_MMD5_RADIO:
            ApplyVersionRule(panel);
            return true;
        case IDC_EFFECT_CHECK:
            ApplyEffectRule(panel);
            return true;
        case IDC_EFFECT_NORMAL_RADIO:
        case IDC_EFFECT_BILLBOARD_RADIO:
            ApplyDisplayRule(panel);
            return true;
        default:
            return false;
    }
}

ConversionOptions ReadConversionOptions(const OptionPanel& panel) {
    ConversionOptions options;
    for (const ControlRow& row : kControls) {
        if (row.settingKey == nullptr) continue;
        ApplyOptionSwitch(row.settingKey, IsChecked(panel.*row.handle), &options);
    }
    return options;
}

std::vector<PanelSetting> ReadPanelSettings(const OptionPanel& panel) {
    std::vector<PanelSetting> settings;
    for (const ControlRow& row : kControls) {
        if (row.settingKey != nullptr) {
            settings.push_back(PanelSetting{row.settingKey, IsChecked(panel.*row.handle)});
        }
    }
    return settings;
}

bool ApplyPanelSettings(const OptionPanel& panel, const std::vector<PanelSetting>& settings) {
    // Checked before any control is touched, so a refused state leaves the panel as it was.
    if (!IsCompleteState(settings)) return false;
    for (const ControlRow& row : kControls) {
        if (row.settingKey == nullptr) continue;
        // FindSetting cannot return null here, because the check above found each key exactly
        // once.
        const bool checked = FindSetting(settings, row.settingKey)->checked;
        SendMessageA(panel.*row.handle, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    // BM_SETCHECK sends the window no click, so UpdatePanelInterlocks never hears of these
    // changes.
    ApplyEveryRule(panel);
    return true;
}

// Brings back the ticks of a new panel; the rules then derive from them which controls are
// enabled. Labels have no key and are passed over.
void ResetPanel(const OptionPanel& panel) {
    for (const ControlRow& row : kControls) {
        if (row.settingKey == nullptr) continue;
        SendMessageA(panel.*row.handle, BM_SETCHECK,
                     row.initiallyChecked ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    ApplyEveryRule(panel);
}

// Options must be saved before this, since the ticks go with the controls. Each handle is set to
// null, so a second call does nothing.
void DestroyOptionPanel(OptionPanel* panel) {
    for (const ControlRow& row : kControls) {
        if (panel->*row.handle != nullptr) DestroyWindow(panel->*row.handle);
        panel->*row.handle = nullptr;
    }
    if (panel->statusBar != nullptr) DestroyWindow(panel->statusBar);
    panel->statusBar = nullptr;
}

size_t PanelControlCount() {
    return std::size(kControls);
}

void SetStatusText(const OptionPanel& panel, const std::wstring& text) {
    // SB_SIMPLEID names the single text that SB_SIMPLE switched on at creation; a text set for an
    // ordinary part would not show in that mode.
    SendMessageW(panel.statusBar, SB_SETTEXTW, SB_SIMPLEID, reinterpret_cast<LPARAM>(text.c_str()));
}
