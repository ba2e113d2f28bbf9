// The window by keyboard: Tab and Shift+Tab walk the enabled controls group by group from top to
// bottom, the arrows move within a radio group, every mnemonic is unique in the window and reaches
// its control, in both languages. Keys go through the main loop's own translation, as the
// program's message loop hands them over.
#include <windows.h>

#include <algorithm>
#include <cwctype>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "shell/resources/resource_ids.h"
#include "shell/ui_text.h"
#include "tests/windows/shell/shell_test_support.h"

namespace {

using Control = HWND OptionPanel::*;

bool IsRadio(HWND control) {
    return (GetWindowLongPtrW(control, GWL_STYLE) & BS_TYPEMASK) == BS_AUTORADIOBUTTON;
}

bool IsCheckBox(HWND control) {
    return (GetWindowLongPtrW(control, GWL_STYLE) & BS_TYPEMASK) == BS_AUTOCHECKBOX;
}

bool IsLabel(HWND control) {
    wchar_t className[16] = L"";
    GetClassNameW(control, className, 16);
    return lstrcmpiW(className, L"Static") == 0;
}

// The children of the window from top to bottom, without the status bar.
std::vector<HWND> PanelChildren(HWND window, const OptionPanel& panel) {
    std::vector<HWND> children;
    for (HWND child = GetWindow(window, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        if (child != panel.statusBar) children.push_back(child);
    }
    return children;
}

// The letter after the text's mnemonic marker ("&&" is a literal ampersand), upper-cased; 0 when
// it has none.
wchar_t Mnemonic(const std::wstring& text) {
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != L'&') continue;
        if (text[i + 1] == L'&') {
            ++i;
            continue;
        }
        return static_cast<wchar_t>(std::towupper(text[i + 1]));
    }
    return 0;
}

// Each test opens the window in the language it needs.
class KeyboardTest : public MainWindowTest {
  protected:
    void SetUp() override {}
    void TearDown() override {
        SetShift(false);
        MainWindowTest::TearDown();
    }

    void Open(const char* language) {
        ASSERT_NO_FATAL_FAILURE(OpenWindow(language));
        SetForegroundWindow(window_);
        PumpPendingMessages();
    }

    // A key as the message loop receives it, given to the window's translation first and
    // dispatched when that does not take it.
    void Press(WPARAM key) {
        MSG down = {GetFocus(), WM_KEYDOWN, key, 1, 0, {}};
        if (!TranslateMainWindowMessage(window_, &down)) {
            TranslateMessage(&down);
            DispatchMessageW(&down);
        }
        MSG up = {GetFocus(), WM_KEYUP, key, static_cast<LPARAM>(0xC0000001u), 0, {}};
        if (!TranslateMainWindowMessage(window_, &up)) DispatchMessageW(&up);
        PumpPendingMessages();
    }

    // Alt with a letter: the system character the loop receives for it.
    bool PressAlt(wchar_t letter) {
        MSG message = {GetFocus(),
                       WM_SYSCHAR,
                       static_cast<WPARAM>(std::towlower(letter)),
                       static_cast<LPARAM>(0x20000001u),
                       0,
                       {}};
        const bool taken = TranslateMainWindowMessage(window_, &message);
        PumpPendingMessages();
        return taken;
    }

    static void SetShift(bool down) {
        BYTE keys[256] = {};
        GetKeyboardState(keys);
        keys[VK_SHIFT] = down ? 0x80 : 0;
        SetKeyboardState(keys);
    }

    // The controls Tab stops at: every enabled check box, and the selected radio of every group
    // with its radios on, top to bottom.
    std::vector<HWND> ExpectedTabStops() const {
        std::vector<HWND> stops;
        for (HWND child : PanelChildren(window_, *panel_)) {
            if (!IsWindowEnabled(child)) continue;
            if (IsCheckBox(child) ||
                (IsRadio(child) && SendMessageW(child, BM_GETCHECK, 0, 0) == BST_CHECKED)) {
                stops.push_back(child);
            }
        }
        return stops;
    }

    void ExpectTabWalk(const char* state) {
        SCOPED_TRACE(state);
        const std::vector<HWND> stops = ExpectedTabStops();
        ASSERT_GE(stops.size(), 2u);
        SetFocus(stops.front());
        for (size_t i = 1; i <= stops.size(); ++i) {
            Press(VK_TAB);
            EXPECT_EQ(GetFocus(), stops[i % stops.size()]) << "Tab #" << i;
        }
        SetShift(true);
        for (size_t i = 1; i <= stops.size(); ++i) {
            Press(VK_TAB);
            EXPECT_EQ(GetFocus(), stops[(stops.size() - i) % stops.size()]) << "Shift+Tab #" << i;
        }
        SetShift(false);
    }
};

TEST_F(KeyboardTest, TabVisitsEveryEnabledControlOnceFromTopToBottom) {
    Open("ja");
    ExpectTabWalk("initial options");
    // Every group on: the picture controls, the shape's radios, the effect and its switches join
    // the walk.
    Click(panel_->convertCheck);
    Click(panel_->powerOfTwoCheck);
    Click(panel_->largestSideCheck);
    Click(panel_->effectCheck);
    ExpectTabWalk("every group on");
    // A radio group is entered at its selection.
    Click(panel_->jpgRadio);
    Click(panel_->originRadio3);
    const std::vector<HWND> stops = ExpectedTabStops();
    EXPECT_NE(std::find(stops.begin(), stops.end(), panel_->jpgRadio), stops.end());
    ExpectTabWalk("other selections");
}

TEST_F(KeyboardTest, ArrowsMoveWithinARadioGroupAndSelect) {
    Open("ja");
    Click(panel_->convertCheck);
    Click(panel_->powerOfTwoCheck);
    Click(panel_->largestSideCheck);
    const struct {
        Control start;
        WPARAM key;
        std::vector<Control> visits;
    } walks[] = {
        {&OptionPanel::tgaRadio,
         VK_RIGHT,
         {&OptionPanel::bmpRadio, &OptionPanel::pngRadio, &OptionPanel::jpgRadio,
          &OptionPanel::ddsRadio, &OptionPanel::tgaRadio}},
        {&OptionPanel::tgaRadio, VK_LEFT, {&OptionPanel::ddsRadio, &OptionPanel::jpgRadio}},
        {&OptionPanel::powerOfTwoPadRadio, VK_RIGHT, {&OptionPanel::powerOfTwoScaleRadio}},
        {&OptionPanel::side2048Radio,
         VK_DOWN,
         {&OptionPanel::side4096Radio, &OptionPanel::side8192Radio, &OptionPanel::side2048Radio}},
        {&OptionPanel::originRadio5,
         VK_DOWN,
         {&OptionPanel::originRadio6, &OptionPanel::originRadio1, &OptionPanel::originRadio2,
          &OptionPanel::originRadio3, &OptionPanel::originRadio7}},
        {&OptionPanel::mmd7Radio, VK_DOWN, {&OptionPanel::mmd5Radio, &OptionPanel::mmd7Radio}},
        {&OptionPanel::castOnRadio, VK_UP, {&OptionPanel::castOffRadio}},
    };
    for (const auto& walk : walks) {
        Click(panel_->*walk.start);
        SetFocus(panel_->*walk.start);
        for (size_t i = 0; i < walk.visits.size(); ++i) {
            Press(walk.key);
            const HWND expected = panel_->*walk.visits[i];
            EXPECT_EQ(GetFocus(), expected) << WindowText(panel_->*walk.start) << " step " << i;
            EXPECT_EQ(SendMessageW(expected, BM_GETCHECK, 0, 0), BST_CHECKED)
                << WindowText(panel_->*walk.start) << " step " << i;
        }
    }
    // The version radios still drive their rule when the arrows select them.
    Click(panel_->mmd7Radio);
    SetFocus(panel_->mmd7Radio);
    Press(VK_DOWN);
    EXPECT_TRUE(IsWindowEnabled(panel_->accLightingOffCheck));
    EXPECT_FALSE(IsWindowEnabled(panel_->shadowNormalRadio));
}

// Every check box and every radio group has a mnemonic (the radio group by its label, or by its
// own radios where it has no label), none repeats another of the panel or of the menu bar, and
// Alt with it puts the focus on its control: a check box toggles, a label leads to the selection
// of its group, a radio button is selected.
TEST_F(KeyboardTest, EveryMnemonicIsUniqueAndReachesItsControl) {
    for (const char* language : {"ja", "en"}) {
        SCOPED_TRACE(language);
        Open(language);
        Click(panel_->convertCheck);
        Click(panel_->ddsRadio);
        Click(panel_->powerOfTwoCheck);
        Click(panel_->largestSideCheck);
        Click(panel_->effectCheck);
        std::map<wchar_t, std::wstring> owners;
        const HMENU menu = GetMenu(window_);
        for (int i = 0; i < GetMenuItemCount(menu); ++i) {
            wchar_t title[64] = L"";
            GetMenuStringW(menu, static_cast<UINT>(i), title, 64, MF_BYPOSITION);
            const wchar_t letter = Mnemonic(title);
            EXPECT_NE(letter, 0) << "menu " << i;
            EXPECT_TRUE(owners.emplace(letter, title).second) << "menu " << i;
        }

        const std::vector<HWND> children = PanelChildren(window_, *panel_);
        std::vector<std::pair<wchar_t, HWND>> mnemonics;
        bool previousWasLabelWithMnemonic = false;
        for (size_t i = 0; i < children.size(); ++i) {
            const std::wstring text = WideWindowText(children[i]);
            const wchar_t letter = Mnemonic(text);
            const bool startsRadioGroup =
                IsRadio(children[i]) && (GetWindowLongPtrW(children[i], GWL_STYLE) & WS_GROUP);
            if (IsCheckBox(children[i]) || IsLabel(children[i])) {
                EXPECT_NE(letter, 0) << Utf8Text(text.c_str());
            } else if (startsRadioGroup && !previousWasLabelWithMnemonic) {
                // A group without its label: each radio carries its own.
                for (size_t j = i;
                     j < children.size() && IsRadio(children[j]) &&
                     (j == i || !(GetWindowLongPtrW(children[j], GWL_STYLE) & WS_GROUP));
                     ++j) {
                    EXPECT_NE(Mnemonic(WideWindowText(children[j])), 0)
                        << Utf8Text(WideWindowText(children[j]).c_str());
                }
            }
            previousWasLabelWithMnemonic = IsLabel(children[i]) && letter != 0;
            if (letter == 0) continue;
            const auto [owner, added] = owners.emplace(letter, text);
            EXPECT_TRUE(added) << Utf8Text(text.c_str()) << " repeats "
                               << Utf8Text(owner->second.c_str());
            mnemonics.emplace_back(letter, children[i]);
        }

        // Each in a state where its control is on: version 7 first, then version 5.
        std::map<HWND, bool> reached;
        for (HWND version : {panel_->mmd7Radio, panel_->mmd5Radio}) {
            Click(version);
            for (const auto& [letter, control] : mnemonics) {
                if (!IsWindowEnabled(control)) continue;
                const bool wasChecked = SendMessageW(control, BM_GETCHECK, 0, 0) == BST_CHECKED;
                std::vector<HWND> selected;  // the radios selected before, to select them again
                for (HWND child : children) {
                    if (IsRadio(child) && SendMessageW(child, BM_GETCHECK, 0, 0) == BST_CHECKED) {
                        selected.push_back(child);
                    }
                }
                SetFocus(panel_->convertCheck == control ? panel_->accessoryCheck
                                                         : panel_->convertCheck);
                EXPECT_TRUE(PressAlt(letter)) << static_cast<char>(letter);
                HWND expected = control;
                if (IsLabel(control)) {
                    // The selected radio of the group after the label.
                    expected = GetNextDlgTabItem(window_, control, FALSE);
                    EXPECT_TRUE(IsRadio(expected)) << static_cast<char>(letter);
                }
                EXPECT_EQ(GetFocus(), expected) << static_cast<char>(letter);
                if (IsCheckBox(control)) {
                    EXPECT_NE(SendMessageW(control, BM_GETCHECK, 0, 0) == BST_CHECKED, wasChecked)
                        << static_cast<char>(letter);
                    Click(control);  // back as it was
                } else if (IsRadio(control)) {
                    EXPECT_EQ(SendMessageW(control, BM_GETCHECK, 0, 0), BST_CHECKED)
                        << static_cast<char>(letter);
                }
                reached[control] = true;
                for (HWND radio : selected) {
                    if (SendMessageW(radio, BM_GETCHECK, 0, 0) != BST_CHECKED) Click(radio);
                }
            }
        }
        for (const auto& [letter, control] : mnemonics) {
            EXPECT_TRUE(reached[control]) << static_cast<char>(letter) << " never on";
        }
        CloseWindow();
    }
}

}  // namespace
