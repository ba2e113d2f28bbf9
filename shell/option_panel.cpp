#include "shell/option_panel.h"

#include <commctrl.h>

#include <initializer_list>

#include "shell/resources/resource_ids.h"
#include "strings/load_text.h"

namespace {

enum ControlKind { kCheckBox, kRadio, kLabel };

// One control of the panel: where its handle goes, its kind and extra style, its string-table
// text, its place in client pixels, its id and whether it starts ticked or selected.
struct ControlRow {
    HWND OptionPanel::*handle;
    ControlKind kind;
    DWORD extraStyle;
    int textId;
    int x, y, width, height;
    int id;
    bool initiallyChecked;
};

constexpr DWORD kGroup = WS_GROUP;
constexpr DWORD kOff = WS_DISABLED;

// Creation order matters: it bounds the radio groups.
// clang-format off
constexpr ControlRow kControls[] = {
    {&OptionPanel::convertCheck, kCheckBox, 0, 200, 20, 0, 220, 20, IDC_CONVERT_CHECK, false},
    {&OptionPanel::formatLabel, kLabel, 0, 201, 40, 20, 200, 20, 0, false},
    {&OptionPanel::tgaRadio, kRadio, kGroup | kOff, 202, 320, 20, 70, 20, 0, true},
    {&OptionPanel::bmpRadio, kRadio, kOff, 203, 400, 20, 70, 20, 0, false},
    {&OptionPanel::pngRadio, kRadio, kOff, 204, 320, 40, 70, 20, 0, false},
    {&OptionPanel::jpgRadio, kRadio, kOff, 205, 400, 40, 70, 20, 0, false},
    {&OptionPanel::cornerKeyCheck, kCheckBox, kOff, 206, 40, 60, 400, 20, 0, false},
    {&OptionPanel::clearSemiCheck, kCheckBox, kOff, 207, 40, 80, 400, 20, 0, false},
    {&OptionPanel::accessoryCheck, kCheckBox, 0, 208, 20, 120, 220, 20, IDC_ACCESSORY_CHECK, true},
    {&OptionPanel::originLabel, kLabel, 0, 209, 40, 140, 200, 20, 0, false},
    {&OptionPanel::originRadio7, kRadio, kGroup, 210, 240, 140, 70, 20, 0, false},
    {&OptionPanel::originRadio8, kRadio, 0, 211, 320, 140, 70, 20, 0, false},
    {&OptionPanel::originRadio9, kRadio, 0, 212, 400, 140, 70, 20, 0, false},
    {&OptionPanel::originRadio4, kRadio, 0, 213, 240, 160, 70, 20, 0, false},
    {&OptionPanel::originRadio5, kRadio, 0, 214, 320, 160, 70, 20, 0, true},
    {&OptionPanel::originRadio6, kRadio, 0, 215, 400, 160, 70, 20, 0, false},
    {&OptionPanel::originRadio1, kRadio, 0, 216, 240, 180, 70, 20, 0, false},
    {&OptionPanel::originRadio2, kRadio, 0, 217, 320, 180, 70, 20, 0, false},
    {&OptionPanel::originRadio3, kRadio, 0, 218, 400, 180, 70, 20, 0, false},
    {&OptionPanel::mmd7Radio, kRadio, kGroup, 219, 60, 260, 220, 20, IDC_MMD7_RADIO, true},
    {&OptionPanel::mmd5Radio, kRadio, 0, 220, 60, 200, 220, 20, IDC_MMD5_RADIO, false},
    {&OptionPanel::accLightingOffCheck, kCheckBox, kOff, 221, 40, 220, 400, 20, 0, false},
    {&OptionPanel::selfShadowLabel, kLabel, 0, 222, 40, 280, 200, 20, 0, false},
    {&OptionPanel::shadowStrongRadio, kRadio, kGroup, 223, 240, 280, 70, 20, 0, false},
    {&OptionPanel::shadowNormalRadio, kRadio, 0, 224, 320, 280, 70, 20, 0, true},
    {&OptionPanel::shadowLightRadio, kRadio, 0, 225, 400, 280, 70, 20, 0, false},
    {&OptionPanel::castShadowLabel, kLabel, 0, 226, 40, 300, 200, 20, 0, false},
    {&OptionPanel::castOnRadio, kRadio, kGroup, 227, 320, 300, 70, 20, 0, true},
    {&OptionPanel::castOffRadio, kRadio, 0, 228, 400, 300, 70, 20, 0, false},
    {&OptionPanel::effectCheck, kCheckBox, 0, 229, 20, 360, 250, 20, IDC_EFFECT_CHECK, false},
    {&OptionPanel::effectNormalRadio, kRadio, kGroup | kOff, 230, 60, 380, 220, 20,
     IDC_EFFECT_NORMAL_RADIO, true},
    {&OptionPanel::effectBillboardRadio, kRadio, kOff, 231, 60, 460, 220, 20,
     IDC_EFFECT_BILLBOARD_RADIO, false},
    {&OptionPanel::fxLightingOffCheck, kCheckBox, kOff, 232, 40, 400, 400, 20, 0, false},
    {&OptionPanel::fxAntiAliasOffCheck, kCheckBox, kOff, 233, 40, 420, 400, 20, 0, false},
};
// clang-format on
static_assert(sizeof(kControls) / sizeof(kControls[0]) == 34);


const char* ClassOf(ControlKind kind) {
    return kind == kLabel ? "STATIC" : "BUTTON";
}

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

bool IsChecked(HWND control) {
    return SendMessageA(control, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void EnableControls(std::initializer_list<HWND> controls, bool enable) {
    for (HWND control : controls) EnableWindow(control, enable ? TRUE : FALSE);
}

void EnableOriginAndVersion(const OptionPanel& p, bool enable) {
    EnableControls(
        {p.originRadio1, p.originRadio2, p.originRadio3, p.originRadio4, p.originRadio5,
         p.originRadio6, p.originRadio7, p.originRadio8, p.originRadio9, p.mmd7Radio, p.mmd5Radio},
        enable);
}

void EnableShadowRadios(const OptionPanel& p, bool enable) {
    EnableControls({p.shadowStrongRadio, p.shadowNormalRadio, p.shadowLightRadio, p.castOnRadio,
                    p.castOffRadio},
                   enable);
}

// Version 7 uses the shadow settings, version 5 the lighting switch.
void ApplyVersionRule(const OptionPanel& p) {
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
    EnableControls({p.fxLightingOffCheck, p.fxAntiAliasOffCheck}, IsChecked(p.effectNormalRadio));
}

void ApplyConvertRule(const OptionPanel& p) {
    EnableControls(
        {p.tgaRadio, p.bmpRadio, p.pngRadio, p.jpgRadio, p.cornerKeyCheck, p.clearSemiCheck},
        IsChecked(p.convertCheck));
}

void ApplyAccessoryRule(const OptionPanel& p) {
    if (IsChecked(p.accessoryCheck)) {
        EnableOriginAndVersion(p, true);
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

int OriginCode(const OptionPanel& p) {
    const HWND byCode[] = {p.originRadio1, p.originRadio2, p.originRadio3,
                           p.originRadio4, p.originRadio5, p.originRadio6,
                           p.originRadio7, p.originRadio8, p.originRadio9};
    int origin = kOriginCenter;
    for (int code = 1; code <= 9; ++code) {
        if (IsChecked(byCode[code - 1])) origin = code;
    }
    return origin;
}

int OutputFormat(const OptionPanel& p) {
    if (IsChecked(p.tgaRadio)) return kFormatTga;
    if (IsChecked(p.bmpRadio)) return kFormatBmp;
    if (IsChecked(p.pngRadio)) return kFormatPng;
    if (IsChecked(p.jpgRadio)) return kFormatJpg;
    return kFormatTga;
}

int SelfShadowLevelOf(const OptionPanel& p) {
    if (IsChecked(p.shadowNormalRadio)) return kShadowNormal;
    if (IsChecked(p.shadowLightRadio)) return kShadowSlight;
    return kShadowStrong;
}

int EffectKindOf(const OptionPanel& p) {
    if (!IsChecked(p.effectCheck)) return kEffectNone;
    return IsChecked(p.effectNormalRadio) ? kEffectNormal : kEffectBillboard;
}

int Flag(HWND control) {
    return IsChecked(control) ? 1 : 0;
}

}  // namespace

void CreateOptionPanel(OptionPanel* panel, HWND mainWindow, HINSTANCE instance) {
    for (const ControlRow& row : kControls) {
        const HWND control = CreateWindowExA(
            0, ClassOf(row.kind), nullptr,
            WS_CHILD | WS_VISIBLE | KindStyle(row.kind) | row.extraStyle, row.x, row.y,
            row.width, row.height, mainWindow,
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(row.id)), instance, nullptr);
        panel->*row.handle = control;
        if (row.initiallyChecked) SendMessageA(control, BM_SETCHECK, BST_CHECKED, 0);
    }

    InitCommonControls();
    panel->statusBar =
        CreateWindowExA(0, STATUSCLASSNAMEA, nullptr, WS_CHILD | WS_VISIBLE | CCS_BOTTOM, 0, 0, 0,
                        0, mainWindow, nullptr, instance, nullptr);
    SendMessageA(panel->statusBar, SB_SIMPLE, 1, 0);

    for (const ControlRow& row : kControls) {
        SetWindowTextA(panel->*row.handle, LoadText(row.textId).c_str());
    }
}

bool UpdatePanelInterlocks(const OptionPanel& panel, WPARAM wParam) {
    switch (LOWORD(wParam)) {
        case IDC_CONVERT_CHECK:
            ApplyConvertRule(panel);
            return true;
        case IDC_ACCESSORY_CHECK:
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
    options.outputFormat = OutputFormat(panel);
    options.colorKeyCorner = Flag(panel.cornerKeyCheck);
    options.alphaCutThreshold = IsChecked(panel.clearSemiCheck) ? kAlphaCutSemiTransparent : 255;
    options.lightingOff = Flag(panel.accLightingOffCheck);
    options.selfShadowLevel = SelfShadowLevelOf(panel);
    options.castShadowAlpha = IsChecked(panel.castOnRadio) ? 1.0f : kCastShadowOffAlpha;
    options.mmdVersion = IsChecked(panel.mmd7Radio) ? 7 : 5;
    options.textureOrigin = OriginCode(panel);
    options.convertImage = Flag(panel.convertCheck);
    options.makeAccessory = Flag(panel.accessoryCheck);
    options.effectKind = EffectKindOf(panel);
    options.effectLightingOff = Flag(panel.fxLightingOffCheck);
    options.effectAntiAliasOff = Flag(panel.fxAntiAliasOffCheck);
    return options;
}

void DestroyOptionPanel(OptionPanel* panel) {
    for (const ControlRow& row : kControls) {
        if (panel->*row.handle != nullptr) DestroyWindow(panel->*row.handle);
        panel->*row.handle = nullptr;
    }
    if (panel->statusBar != nullptr) DestroyWindow(panel->statusBar);
    panel->statusBar = nullptr;
}

void SetStatusText(const OptionPanel& panel, const char* text) {
    SendMessageA(panel.statusBar, SB_SETTEXTA, SB_SIMPLEID, reinterpret_cast<LPARAM>(text));
}
