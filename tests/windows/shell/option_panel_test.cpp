// The option panel inside the real main window: texts, initial states, radio groups, interlock
// rules and the options read from the controls.
#include <windows.h>
// Needs the declarations of windows.h.
#include <commctrl.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "engine/option_table.h"
#include "engine/picture_formats.h"
#include "shell/main_window.h"
#include "shell/resources/resource_ids.h"
#include "tests/windows/shell/shell_test_support.h"

namespace {

using Control = HWND OptionPanel::*;

// A second name for the panel's own control table, whose place gives the text: the control at
// index i shows string 200 + i, which the first test checks. A new control therefore has to go
// into the table at the place its string id asks for.
constexpr const auto& kControlsInOrder = kPanelControlsByTextId;

// The controls that "convert picture" switches. The edge fill is among them but also goes off for
// a JPG copy, so a check that the whole list is enabled holds only while another format is
// selected, as TGA is at the start.
constexpr Control kPictureControls[] = {&OptionPanel::tgaRadio,       &OptionPanel::bmpRadio,
                                        &OptionPanel::pngRadio,       &OptionPanel::jpgRadio,
                                        &OptionPanel::ddsRadio,       &OptionPanel::cornerKeyCheck,
                                        &OptionPanel::clearSemiCheck, &OptionPanel::edgeFillCheck};
// These follow their own check box and not "convert picture", and so do the largest-side radios
// below.
constexpr Control kPowerOfTwoRadios[] = {&OptionPanel::powerOfTwoPadRadio,
                                         &OptionPanel::powerOfTwoScaleRadio};
constexpr Control kLargestSideRadios[] = {&OptionPanel::side2048Radio, &OptionPanel::side4096Radio,
                                          &OptionPanel::side8192Radio};
// What stays on while an accessory or a PMX model is asked for, whichever version is selected. The
// outline check has one condition more: a JPG copy turns it off, so tests that expect this whole
// list enabled must not have one selected with the copy on.
constexpr Control kOriginAndVersion[] = {
    &OptionPanel::originRadio1, &OptionPanel::originRadio2, &OptionPanel::originRadio3,
    &OptionPanel::originRadio4, &OptionPanel::originRadio5, &OptionPanel::originRadio6,
    &OptionPanel::originRadio7, &OptionPanel::originRadio8, &OptionPanel::originRadio9,
    &OptionPanel::mmd7Radio,    &OptionPanel::mmd5Radio,    &OptionPanel::fitOutlineCheck};
// These need version 7 as well as an accessory or a model. With version 5 they are off and the
// accessory's lighting switch is on instead.
constexpr Control kShadowRadios[] = {
    &OptionPanel::shadowStrongRadio, &OptionPanel::shadowNormalRadio,
    &OptionPanel::shadowLightRadio, &OptionPanel::castOnRadio, &OptionPanel::castOffRadio};
// The origin label goes with the accessory settings alone; the two shadow labels also go grey with
// version 5, as the radios they name do. The list is thus enabled as a whole only with version 7.
constexpr Control kAccessoryLabels[] = {&OptionPanel::originLabel, &OptionPanel::selfShadowLabel,
                                        &OptionPanel::castShadowLabel};
// Enabled while the effect is ticked and its normal display is selected; the billboard turns them
// off.
constexpr Control kEffectSwitches[] = {&OptionPanel::fxLightingOffCheck,
                                       &OptionPanel::fxAntiAliasOffCheck};
constexpr Control kDisplayRadios[] = {&OptionPanel::effectNormalRadio,
                                      &OptionPanel::effectBillboardRadio};

// Compares field by field, so that a failure names the option that differs and the rest are still
// compared. A field added to ConversionOptions has to be added here too, or a difference in it
// goes unnoticed. The shadow's alpha is compared exactly, which works because both sides are
// expected to hold the very same constant.
void ExpectOptionsEqual(const ConversionOptions& actual, const ConversionOptions& expected) {
    EXPECT_EQ(actual.convertImage, expected.convertImage);
    EXPECT_EQ(actual.outputFormat, expected.outputFormat);
    EXPECT_EQ(actual.colorKeyCorner, expected.colorKeyCorner);
    EXPECT_EQ(actual.alphaCutThreshold, expected.alphaCutThreshold);
    EXPECT_EQ(actual.edgeFill, expected.edgeFill);
    EXPECT_EQ(actual.makeAccessory, expected.makeAccessory);
    EXPECT_EQ(actual.fitOutline, expected.fitOutline);
    EXPECT_EQ(actual.makePmx, expected.makePmx);
    EXPECT_EQ(actual.textureOrigin, expected.textureOrigin);
    EXPECT_EQ(actual.mmdVersion, expected.mmdVersion);
    EXPECT_EQ(actual.lightingOff, expected.lightingOff);
    EXPECT_EQ(actual.selfShadowLevel, expected.selfShadowLevel);
    EXPECT_EQ(actual.castShadowAlpha, expected.castShadowAlpha);
    EXPECT_EQ(actual.effectKind, expected.effectKind);
    EXPECT_EQ(actual.effectLightingOff, expected.effectLightingOff);
    EXPECT_EQ(actual.effectAntiAliasOff, expected.effectAntiAliasOff);
    EXPECT_EQ(actual.animate, expected.animate);
    EXPECT_EQ(actual.animateSeconds, expected.animateSeconds);
    EXPECT_EQ(actual.powerOfTwo, expected.powerOfTwo);
    EXPECT_EQ(actual.largestSide, expected.largestSide);
    EXPECT_EQ(actual.ddsCompress, expected.ddsCompress);
}

// The tests name controls by pointers to members of OptionPanel, which can stand in constant
// tables before a window exists. The handle is looked up in panel_ when a test uses it, so the
// same tables serve the new window of each test.
class OptionPanelTest : public MainWindowTest {
  protected:
    HWND Get(Control control) const { return panel_->*control; }
    void ClickOn(Control control) const { Click(Get(control)); }

    // Takes the array by reference so that its length is deduced. A failure gives the index in the
    // list: "picture control, ticked #2" is the PNG radio, the third entry of kPictureControls.
    template <size_t N>
    void ExpectEnabled(const Control (&controls)[N], bool enabled, const char* what) const {
        for (size_t i = 0; i < N; ++i) {
            EXPECT_EQ(Enabled(Get(controls[i])), enabled) << what << " #" << i;
        }
    }

    // Reads the controls afresh at each call. A result kept in a variable is a snapshot and does
    // not follow later clicks.
    ConversionOptions Read() const { return ReadConversionOptions(*panel_); }
};

// The order of the children, which is the order of Tab and bounds the radio groups: top to
// bottom as the panel shows them.
constexpr Control kControlsTopToBottom[] = {
    &OptionPanel::convertCheck,
    &OptionPanel::animateCheck,
    &OptionPanel::formatLabel,
    &OptionPanel::tgaRadio,
    &OptionPanel::bmpRadio,
    &OptionPanel::pngRadio,
    &OptionPanel::jpgRadio,
    &OptionPanel::ddsRadio,
    &OptionPanel::cornerKeyCheck,
    &OptionPanel::clearSemiCheck,
    &OptionPanel::edgeFillCheck,
    &OptionPanel::powerOfTwoCheck,
    &OptionPanel::powerOfTwoPadRadio,
    &OptionPanel::powerOfTwoScaleRadio,
    &OptionPanel::largestSideCheck,
    &OptionPanel::side2048Radio,
    &OptionPanel::side4096Radio,
    &OptionPanel::side8192Radio,
    &OptionPanel::ddsCompressCheck,
    &OptionPanel::accessoryCheck,
    &OptionPanel::pmxCheck,
    &OptionPanel::originLabel,
    &OptionPanel::originRadio7,
    &OptionPanel::originRadio8,
    &OptionPanel::originRadio9,
    &OptionPanel::originRadio4,
    &OptionPanel::originRadio5,
    &OptionPanel::originRadio6,
    &OptionPanel::originRadio1,
    &OptionPanel::originRadio2,
    &OptionPanel::originRadio3,
    &OptionPanel::mmd7Radio,
    &OptionPanel::mmd5Radio,
    &OptionPanel::accLightingOffCheck,
    &OptionPanel::selfShadowLabel,
    &OptionPanel::shadowStrongRadio,
    &OptionPanel::shadowNormalRadio,
    &OptionPanel::shadowLightRadio,
    &OptionPanel::castShadowLabel,
    &OptionPanel::castOnRadio,
    &OptionPanel::castOffRadio,
    &OptionPanel::fitOutlineCheck,
    &OptionPanel::effectCheck,
    &OptionPanel::effectNormalRadio,
    &OptionPanel::effectBillboardRadio,
    &OptionPanel::fxLightingOffCheck,
    &OptionPanel::fxAntiAliasOffCheck,
};
// Stops the build when a control is added to one list and not the other. Equal lengths do not
// prove equal contents; a repeated or foreign entry shows up in the sibling walk of the test
// below.
static_assert(std::size(kControlsTopToBottom) == std::size(kControlsInOrder));

TEST_F(OptionPanelTest, ControlsCarryTheirTextsAndIdsInTabOrder) {
    // The loops below cover just what the table lists, so its length is first held against the
    // panel's own count; a control missing from the table would otherwise go untested.
    ASSERT_EQ(std::size(kControlsInOrder), PanelControlCount());
    for (size_t i = 0; i < std::size(kControlsInOrder); ++i) {
        const HWND control = Get(kControlsInOrder[i]);
        ASSERT_NE(control, nullptr) << i;
        EXPECT_EQ(GetParent(control), window_);
        // The texts are numbered without gaps from 200 in the table's order: index 0 has string
        // 200, and the last of the 47 controls has 246.
        EXPECT_EQ(WindowText(control), TableString(200 + static_cast<int>(i))) << "control " << i;
    }
    // GW_HWNDPREV gives null for the first sibling, so the walk starts from null and demands that
    // the convert check is the window's first child. Every later control must directly follow the
    // one before it, so no other child, the status bar included, may stand between them.
    HWND previous = nullptr;
    for (size_t i = 0; i < std::size(kControlsTopToBottom); ++i) {
        const HWND control = Get(kControlsTopToBottom[i]);
        EXPECT_EQ(GetWindow(control, GW_HWNDPREV), previous) << i;
        previous = control;
    }
    // The interlock rules go by control id, so the controls that trigger a rule need theirs. The
    // two entries with 0 show that a radio that triggers none has no id of its own; its state is
    // read through its handle.
    const struct {
        Control control;
        int id;
    } ids[] = {
        {&OptionPanel::mmd7Radio, IDC_MMD7_RADIO},
        {&OptionPanel::mmd5Radio, IDC_MMD5_RADIO},
        {&OptionPanel::convertCheck, IDC_CONVERT_CHECK},
        {&OptionPanel::accessoryCheck, IDC_ACCESSORY_CHECK},
        {&OptionPanel::effectCheck, IDC_EFFECT_CHECK},
        {&OptionPanel::effectNormalRadio, IDC_EFFECT_NORMAL_RADIO},
        {&OptionPanel::effectBillboardRadio, IDC_EFFECT_BILLBOARD_RADIO},
        {&OptionPanel::pmxCheck, IDC_PMX_CHECK},
        {&OptionPanel::tgaRadio, IDC_FORMAT_TGA_RADIO},
        {&OptionPanel::bmpRadio, IDC_FORMAT_BMP_RADIO},
        {&OptionPanel::pngRadio, IDC_FORMAT_PNG_RADIO},
        {&OptionPanel::jpgRadio, IDC_FORMAT_JPG_RADIO},
        {&OptionPanel::ddsRadio, IDC_FORMAT_DDS_RADIO},
        {&OptionPanel::powerOfTwoCheck, IDC_POW2_CHECK},
        {&OptionPanel::largestSideCheck, IDC_LARGEST_SIDE_CHECK},
        {&OptionPanel::originRadio5, 0},
        {&OptionPanel::powerOfTwoScaleRadio, 0},
    };
    for (const auto& entry : ids) EXPECT_EQ(GetDlgCtrlID(Get(entry.control)), entry.id);
    // The status bar greets with the hint to drop pictures.
    EXPECT_EQ(StatusText(*panel_), TableString(IDS_GREETING));
    // The answer is not 0 while the status bar is in simple mode, where it shows one text across
    // its whole width instead of parts.
    EXPECT_NE(SendMessageA(panel_->statusBar, SB_ISSIMPLE, 0, 0), 0);
}

// The panel's layout in the locale's language (see ExpectPanelLaidOutSoundly).
TEST_F(OptionPanelTest, NoControlCoversAnotherOrAFrameButAHeadingOnItsTopEdge) {
    // USER_DEFAULT_SCREEN_DPI is 96, the 100 % scale, so the layout is checked here at that scale
    // only.
    ExpectPanelLaidOutSoundly(window_, *panel_, USER_DEFAULT_SCREEN_DPI);
}

// Every control is checked against both lists below, so one that is in neither must start unticked
// and enabled. A control added to the panel needs an entry here if it starts otherwise.
TEST_F(OptionPanelTest, StartsInItsInitialStatesAndYieldsTheInitialOptions) {
    // One radio of each group is selected from the start, even in groups that are disabled.
    // Ticking the effect, the power of two or the largest side thus finds a choice already made.
    const Control ticked[] = {&OptionPanel::tgaRadio,          &OptionPanel::accessoryCheck,
                              &OptionPanel::originRadio5,      &OptionPanel::mmd7Radio,
                              &OptionPanel::shadowNormalRadio, &OptionPanel::castOnRadio,
                              &OptionPanel::effectNormalRadio, &OptionPanel::powerOfTwoPadRadio,
                              &OptionPanel::side2048Radio};
    // The accessory's lighting switch is here although the accessory is ticked, because version 7
    // is selected. The outline check is not: no copy is made at the start, so no JPG can rule it
    // out.
    const Control disabled[] = {&OptionPanel::formatLabel,
                                &OptionPanel::tgaRadio,
                                &OptionPanel::bmpRadio,
                                &OptionPanel::pngRadio,
                                &OptionPanel::jpgRadio,
                                &OptionPanel::cornerKeyCheck,
                                &OptionPanel::clearSemiCheck,
                                &OptionPanel::edgeFillCheck,
                                &OptionPanel::accLightingOffCheck,
                                &OptionPanel::effectNormalRadio,
                                &OptionPanel::effectBillboardRadio,
                                &OptionPanel::fxLightingOffCheck,
                                &OptionPanel::fxAntiAliasOffCheck,
                                &OptionPanel::ddsRadio,
                                &OptionPanel::powerOfTwoPadRadio,
                                &OptionPanel::powerOfTwoScaleRadio,
                                &OptionPanel::side2048Radio,
                                &OptionPanel::side4096Radio,
                                &OptionPanel::side8192Radio,
                                &OptionPanel::ddsCompressCheck};
    // Takes the list by reference to an array of any length, as the two lists differ in size;
    // passed by value it would decay to a pointer and the loop could not walk it.
    auto contains = [](const auto& list, Control control) {
        for (Control entry : list) {
            if (entry == control) return true;
        }
        return false;
    };
    for (size_t i = 0; i < std::size(kControlsInOrder); ++i) {
        const Control control = kControlsInOrder[i];
        EXPECT_EQ(Checked(Get(control)), contains(ticked, control)) << "control " << i;
        EXPECT_EQ(Enabled(Get(control)), !contains(disabled, control)) << "control " << i;
    }
    // Fields not set below, such as the edge fill, the animation, the shape and the compression,
    // are compared with what a fresh ConversionOptions holds. The untouched panel and the default
    // options therefore have to agree on them.
    ConversionOptions expected;
    expected.convertImage = 0;
    expected.outputFormat = kFormatTga;
    expected.colorKeyCorner = 0;
    // 255 is the value with the box unticked; ticking "clear semi" lowers it to 254.
    expected.alphaCutThreshold = 255;
    expected.makeAccessory = 1;
    expected.textureOrigin = 5;
    expected.mmdVersion = 7;
    expected.lightingOff = 0;
    expected.selfShadowLevel = 1;
    expected.castShadowAlpha = 1.0f;
    expected.effectKind = 0;
    expected.effectLightingOff = 0;
    expected.effectAntiAliasOff = 0;
    ExpectOptionsEqual(Read(), expected);
}

// Each radio group is bounded by the group style in creation order: selecting one radio clears
// the others of its group and no radio of another group.
TEST_F(OptionPanelTest, RadioGroupsAreBoundedByCreationOrder) {
    // The format and display radios start disabled, so the boxes that enable them are ticked
    // before any radio is clicked.
    ClickOn(&OptionPanel::convertCheck);
    ClickOn(&OptionPanel::effectCheck);
    // The order matters: the shadow radios are clicked while version 7 is selected, since version
    // 5 disables them. The version is switched to 5 and back, which tests the clearing in both
    // directions and ends with 7.
    const struct {
        Control click;
        Control cleared;
    } cases[] = {
        {&OptionPanel::jpgRadio, &OptionPanel::tgaRadio},
        {&OptionPanel::originRadio3, &OptionPanel::originRadio5},
        {&OptionPanel::castOffRadio, &OptionPanel::castOnRadio},
        {&OptionPanel::shadowLightRadio, &OptionPanel::shadowNormalRadio},
        {&OptionPanel::effectBillboardRadio, &OptionPanel::effectNormalRadio},
        {&OptionPanel::mmd5Radio, &OptionPanel::mmd7Radio},
        {&OptionPanel::mmd7Radio, &OptionPanel::mmd5Radio},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        ClickOn(cases[i].click);
        EXPECT_TRUE(Checked(Get(cases[i].click))) << "case " << i;
        EXPECT_FALSE(Checked(Get(cases[i].cleared))) << "case " << i;
    }
    // One selection per group survives all the clicks above.
    for (Control kept : {&OptionPanel::jpgRadio, &OptionPanel::originRadio3,
                         &OptionPanel::castOffRadio, &OptionPanel::effectBillboardRadio,
                         &OptionPanel::mmd7Radio, &OptionPanel::shadowLightRadio}) {
        EXPECT_TRUE(Checked(Get(kept)));
    }
}

TEST_F(OptionPanelTest, EachRadioYieldsItsCode) {
    // Enables the format radios and the picture's check boxes, which most rows for the copy need.
    ClickOn(&OptionPanel::convertCheck);
    // The rows build on each other. The radio that starts selected comes last in its group, so
    // that clicking it is a real change: TGA after the other formats, origin 5 after the other
    // origins, version 7 after 5. The shadow rows precede version 5, which would disable them, and
    // the edge fill comes when JPG is no longer selected. The accessory and convert rows expect 0
    // because their boxes are ticked by then; convert is last, as other rows need it on.
    const struct {
        Control click;
        int ConversionOptions::*field;
        int value;
    } cases[] = {
        {&OptionPanel::bmpRadio, &ConversionOptions::outputFormat, kFormatBmp},
        {&OptionPanel::pngRadio, &ConversionOptions::outputFormat, kFormatPng},
        {&OptionPanel::jpgRadio, &ConversionOptions::outputFormat, kFormatJpg},
        {&OptionPanel::ddsRadio, &ConversionOptions::outputFormat, kFormatDds},
        {&OptionPanel::tgaRadio, &ConversionOptions::outputFormat, kFormatTga},
        {&OptionPanel::originRadio1, &ConversionOptions::textureOrigin, 1},
        {&OptionPanel::originRadio2, &ConversionOptions::textureOrigin, 2},
        {&OptionPanel::originRadio3, &ConversionOptions::textureOrigin, 3},
        {&OptionPanel::originRadio4, &ConversionOptions::textureOrigin, 4},
        {&OptionPanel::originRadio6, &ConversionOptions::textureOrigin, 6},
        {&OptionPanel::originRadio7, &ConversionOptions::textureOrigin, 7},
        {&OptionPanel::originRadio8, &ConversionOptions::textureOrigin, 8},
        {&OptionPanel::originRadio9, &ConversionOptions::textureOrigin, 9},
        {&OptionPanel::originRadio5, &ConversionOptions::textureOrigin, 5},
        {&OptionPanel::shadowStrongRadio, &ConversionOptions::selfShadowLevel, kShadowStrong},
        {&OptionPanel::shadowLightRadio, &ConversionOptions::selfShadowLevel, kShadowSlight},
        {&OptionPanel::shadowNormalRadio, &ConversionOptions::selfShadowLevel, kShadowNormal},
        {&OptionPanel::mmd5Radio, &ConversionOptions::mmdVersion, 5},
        {&OptionPanel::mmd7Radio, &ConversionOptions::mmdVersion, 7},
        {&OptionPanel::cornerKeyCheck, &ConversionOptions::colorKeyCorner, 1},
        {&OptionPanel::clearSemiCheck, &ConversionOptions::alphaCutThreshold, 254},
        {&OptionPanel::edgeFillCheck, &ConversionOptions::edgeFill, 1},
        {&OptionPanel::fitOutlineCheck, &ConversionOptions::fitOutline, 1},
        {&OptionPanel::pmxCheck, &ConversionOptions::makePmx, 1},
        {&OptionPanel::animateCheck, &ConversionOptions::animate, 1},
        {&OptionPanel::accessoryCheck, &ConversionOptions::makeAccessory, 0},
        {&OptionPanel::convertCheck, &ConversionOptions::convertImage, 0},
    };
    for (const auto& entry : cases) {
        ClickOn(entry.click);
        EXPECT_EQ(Read().*entry.field, entry.value)
            << "after clicking the control for " << entry.value;
    }
    // This option is a float and does not fit the table's pointers to int members, so it is
    // checked apart.
    EXPECT_EQ(Read().castShadowAlpha, 1.0f);
    // BM_SETCHECK changes just the one button: it neither clears the rest of the group nor sends a
    // notification. Both radios are therefore set by hand.
    SendMessageA(Get(&OptionPanel::castOnRadio), BM_SETCHECK, BST_UNCHECKED, 0);
    SendMessageA(Get(&OptionPanel::castOffRadio), BM_SETCHECK, BST_CHECKED, 0);
    EXPECT_EQ(Read().castShadowAlpha, 0.98f);
}

// The format radios are the format table's writable rows, in the table's order: each shows its
// extension and yields its code, so the panel and the table cannot drift apart.
TEST_F(OptionPanelTest, FormatRadiosFollowTheFormatTable) {
    const Control formatRadios[] = {&OptionPanel::tgaRadio, &OptionPanel::bmpRadio,
                                    &OptionPanel::pngRadio, &OptionPanel::jpgRadio,
                                    &OptionPanel::ddsRadio};
    // The pointers are used after the loop, so PictureFormats() must give access to a table that
    // outlives it and not a temporary copy.
    std::vector<const PictureFormat*> writable;
    for (const PictureFormat& format : PictureFormats()) {
        // A row without a writer cannot be an output format and gets no radio.
        if (format.writer != nullptr) writable.push_back(&format);
    }
    // Has to be fatal: the loop below uses the same index for both lists and would run past the
    // radios if the table had more writable rows.
    ASSERT_EQ(writable.size(), std::size(formatRadios));
    ClickOn(&OptionPanel::convertCheck);
    for (size_t i = 0; i < writable.size(); ++i) {
        std::string label = std::string(".") + writable[i]->extension;
        // toupper is defined for values of unsigned char and EOF, so the character is cast first;
        // a negative char would be out of range. An extension "png" is thus compared as ".PNG".
        for (char& c : label) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_EQ(WindowText(Get(formatRadios[i])), label);
        ClickOn(formatRadios[i]);
        EXPECT_EQ(Read().outputFormat, writable[i]->code) << label;
    }
}

TEST_F(OptionPanelTest, ConvertCheckEnablesThePictureControlsWhichKeepTheirStates) {
    // The first click turns the copy on, and the one after the choices below turns it off again.
    // The controls are changed in between because they take clicks only while enabled.
    ClickOn(&OptionPanel::convertCheck);
    ExpectEnabled(kPictureControls, true, "picture control, ticked");
    ClickOn(&OptionPanel::pngRadio);
    ClickOn(&OptionPanel::cornerKeyCheck);
    ClickOn(&OptionPanel::clearSemiCheck);
    ClickOn(&OptionPanel::edgeFillCheck);

    ClickOn(&OptionPanel::convertCheck);
    ExpectEnabled(kPictureControls, false, "picture control, unticked");
    EXPECT_TRUE(Checked(Get(&OptionPanel::pngRadio)));
    // The options are read from the ticks, whether or not the control is enabled. The format, the
    // colour key and the rest are passed on with convertImage 0, so whoever uses them has to look
    // at convertImage first.
    const ConversionOptions options = Read();
    EXPECT_EQ(options.convertImage, 0);
    EXPECT_EQ(options.outputFormat, kFormatPng);
    EXPECT_EQ(options.colorKeyCorner, 1);
    EXPECT_EQ(options.alphaCutThreshold, 254);
    EXPECT_EQ(options.edgeFill, 1);
    // Nothing outside the picture group moved.
    ExpectEnabled(kOriginAndVersion, true, "origin or version");
    ExpectEnabled(kShadowRadios, true, "shadow radio");
}

// A label greys with the controls it names.
TEST_F(OptionPanelTest, AccessoryCheckDisablesItsControlsAndTheirLabels) {
    // The accessory is ticked and the PMX model is not at the start, so this one click leaves
    // neither asked for.
    ClickOn(&OptionPanel::accessoryCheck);
    ExpectEnabled(kOriginAndVersion, false, "origin or version");
    ExpectEnabled(kShadowRadios, false, "shadow radio");
    EXPECT_FALSE(Enabled(Get(&OptionPanel::accLightingOffCheck)));
    ExpectEnabled(kAccessoryLabels, false, "label");
    EXPECT_FALSE(Enabled(Get(&OptionPanel::formatLabel)));  // the copy is off
    EXPECT_EQ(Read().makeAccessory, 0);

    ClickOn(&OptionPanel::accessoryCheck);  // version 7 is selected
    ExpectEnabled(kOriginAndVersion, true, "origin or version");
    ExpectEnabled(kShadowRadios, true, "shadow radio");
    ExpectEnabled(kAccessoryLabels, true, "label");
    // Ticking the accessory again must not simply enable the whole group: with version 7 the
    // lighting switch stays off.
    EXPECT_FALSE(Enabled(Get(&OptionPanel::accLightingOffCheck)));

    // Version 5 has no shadow settings here, so their two labels go grey while the origin's stays.
    ClickOn(&OptionPanel::mmd5Radio);
    EXPECT_TRUE(Enabled(Get(&OptionPanel::originLabel)));
    EXPECT_FALSE(Enabled(Get(&OptionPanel::selfShadowLabel)));
    EXPECT_FALSE(Enabled(Get(&OptionPanel::castShadowLabel)));
    ClickOn(&OptionPanel::convertCheck);
    EXPECT_TRUE(Enabled(Get(&OptionPanel::formatLabel)));
}

// A JPG copy keeps no alpha, so the edge fill and the outline are off while one is asked for;
// they keep their ticks, and come back with another format or without the copy.
TEST_F(OptionPanelTest, AJpgCopyTurnsOffTheEdgeFillAndTheOutline) {
    ClickOn(&OptionPanel::convertCheck);
    ClickOn(&OptionPanel::edgeFillCheck);
    ClickOn(&OptionPanel::fitOutlineCheck);
    // The outline also needs the accessory, which is why the columns differ. Step 3 unticks the
    // copy with JPG still selected: the edge fill stays off for want of a copy, but the outline
    // comes back, as no JPG is made. Step 4 ticks it again and both are off. Step 6 unticks the
    // accessory, which takes the outline and leaves the edge fill.
    const struct {
        Control click;
        bool edgeFill, outline;
    } steps[] = {
        {&OptionPanel::jpgRadio, false, false},      {&OptionPanel::pngRadio, true, true},
        {&OptionPanel::jpgRadio, false, false},      {&OptionPanel::convertCheck, false, true},
        {&OptionPanel::convertCheck, false, false},  {&OptionPanel::bmpRadio, true, true},
        {&OptionPanel::accessoryCheck, true, false},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        ClickOn(steps[i].click);
        EXPECT_EQ(Enabled(Get(&OptionPanel::edgeFillCheck)), steps[i].edgeFill) << "step " << i;
        EXPECT_EQ(Enabled(Get(&OptionPanel::fitOutlineCheck)), steps[i].outline) << "step " << i;
    }
    EXPECT_TRUE(Checked(Get(&OptionPanel::edgeFillCheck)));
    EXPECT_TRUE(Checked(Get(&OptionPanel::fitOutlineCheck)));
}

// The PMX model takes the same origin, outline, version and shadow settings as the accessory, so
// they stay on while either is asked for, and go off only when neither is.
TEST_F(OptionPanelTest, ThePmxCheckKeepsThePlaneSettingsOnWithoutTheAccessory) {
    // The model is ticked before the accessory is unticked, so one of the two is asked for
    // throughout and the settings have no reason to go off in between.
    ClickOn(&OptionPanel::pmxCheck);
    ClickOn(&OptionPanel::accessoryCheck);
    ExpectEnabled(kOriginAndVersion, true, "origin or version, model only");
    ExpectEnabled(kShadowRadios, true, "shadow radio, model only");
    ConversionOptions options = Read();
    EXPECT_EQ(options.makeAccessory, 0);
    EXPECT_EQ(options.makePmx, 1);

    ClickOn(&OptionPanel::pmxCheck);
    ExpectEnabled(kOriginAndVersion, false, "origin or version, neither");
    ExpectEnabled(kShadowRadios, false, "shadow radio, neither");
    // The check itself must stay enabled when its settings go off, or there would be no way to ask
    // for a model again.
    EXPECT_TRUE(Enabled(Get(&OptionPanel::pmxCheck)));
    EXPECT_EQ(Read().makePmx, 0);
}

// The shape's check boxes stand without "convert picture" (the shape makes a copy by itself)
// and turn their radios on; the radios choose only while their box is ticked.
TEST_F(OptionPanelTest, TheShapeChecksDriveTheirRadiosWithoutTheCopy) {
    // powerOfTwo is 0 with its box unticked, 1 for pad and 2 for scale; largestSide is 0 or the
    // side's length. Unlike the format, these read 0 while their box is off. In step 5 the box is
    // unticked and gives 0 although the scale radio stays selected; step 6 ticks it again and
    // gives 2 at once. The largest side keeps its 4096 through both steps.
    const struct {
        Control click;
        int powerOfTwo, largestSide;
        bool powerOfTwoRadios, largestSideRadios;
    } steps[] = {
        {&OptionPanel::powerOfTwoCheck, 1, 0, true, false},
        {&OptionPanel::powerOfTwoScaleRadio, 2, 0, true, false},
        {&OptionPanel::largestSideCheck, 2, 2048, true, true},
        {&OptionPanel::side8192Radio, 2, 8192, true, true},
        {&OptionPanel::side4096Radio, 2, 4096, true, true},
        {&OptionPanel::powerOfTwoCheck, 0, 4096, false, true},
        {&OptionPanel::powerOfTwoCheck, 2, 4096, true, true},  // the scale radio kept
        {&OptionPanel::powerOfTwoPadRadio, 1, 4096, true, true},
        {&OptionPanel::largestSideCheck, 1, 0, true, false},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        ClickOn(steps[i].click);
        const ConversionOptions options = Read();
        EXPECT_EQ(options.powerOfTwo, steps[i].powerOfTwo) << "step " << i;
        EXPECT_EQ(options.largestSide, steps[i].largestSide) << "step " << i;
        ExpectEnabled(kPowerOfTwoRadios, steps[i].powerOfTwoRadios, "power-of-two radio");
        ExpectEnabled(kLargestSideRadios, steps[i].largestSideRadios, "largest-side radio");
        EXPECT_EQ(options.convertImage, 0);
    }
}

// The compression belongs to a DDS copy: on with "convert picture" and the DDS radio only.
TEST_F(OptionPanelTest, TheDdsCompressionIsOnWithADdsCopyOnly) {
    // Step 0 turns the copy on with TGA selected, which is not enough. Step 2 ticks the
    // compression itself and must not disable it. The last step turns the copy off with DDS still
    // selected, so the compression goes off too.
    const struct {
        Control click;
        bool enabled;
    } steps[] = {
        {&OptionPanel::convertCheck, false},    {&OptionPanel::ddsRadio, true},
        {&OptionPanel::ddsCompressCheck, true}, {&OptionPanel::pngRadio, false},
        {&OptionPanel::ddsRadio, true},         {&OptionPanel::convertCheck, false},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        ClickOn(steps[i].click);
        EXPECT_EQ(Enabled(Get(&OptionPanel::ddsCompressCheck)), steps[i].enabled) << "step " << i;
    }
    // The tick and the format are passed on although the last step turned the copy off.
    EXPECT_EQ(Read().ddsCompress, 1);
    EXPECT_EQ(Read().outputFormat, kFormatDds);
}

TEST_F(OptionPanelTest, VersionRadiosSwapShadowsAndLightingSwitch) {
    ClickOn(&OptionPanel::mmd5Radio);
    ExpectEnabled(kShadowRadios, false, "shadow radio, version 5");
    EXPECT_TRUE(Enabled(Get(&OptionPanel::accLightingOffCheck)));

    // Unticking and ticking the accessory runs its rule with version 5 selected. That rule has to
    // take the version into account, or the shadow radios would come on beside the lighting
    // switch.
    ClickOn(&OptionPanel::accessoryCheck);
    ClickOn(&OptionPanel::accessoryCheck);  // ticked again with version 5 selected
    ExpectEnabled(kOriginAndVersion, true, "origin or version");
    EXPECT_TRUE(Enabled(Get(&OptionPanel::accLightingOffCheck)));
    ExpectEnabled(kShadowRadios, false, "shadow radio, version 5 after ticking");

    ClickOn(&OptionPanel::mmd7Radio);
    ExpectEnabled(kShadowRadios, true, "shadow radio, version 7");
    EXPECT_FALSE(Enabled(Get(&OptionPanel::accLightingOffCheck)));
}

TEST_F(OptionPanelTest, NoVersionSelectedLeavesTheSubgroupsAlone) {
    // A click cannot leave both version radios clear, so the tick is removed with BM_SETCHECK.
    // That sends no notification, hence the WM_COMMAND sent by hand to run the version rule.
    SendMessageA(Get(&OptionPanel::mmd7Radio), BM_SETCHECK, BST_UNCHECKED, 0);
    SendMessageA(window_, WM_COMMAND, MAKEWPARAM(IDC_MMD7_RADIO, BN_CLICKED),
                 reinterpret_cast<LPARAM>(Get(&OptionPanel::mmd7Radio)));
    ExpectEnabled(kShadowRadios, true, "shadow radio");
    EXPECT_FALSE(Enabled(Get(&OptionPanel::accLightingOffCheck)));
    // With neither radio ticked the options say version 5, while the controls stay as version 7
    // left them: the rule moves nothing when it finds no selection.
    EXPECT_EQ(Read().mmdVersion, 5);
}

TEST_F(OptionPanelTest, EffectCheckLeavesADisabledAccessoryGroupDisabled) {
    ClickOn(&OptionPanel::accessoryCheck);
    // The two clicks tick and untick the effect, so its rule runs in both directions with the
    // accessory group off.
    for (int click = 0; click < 2; ++click) {
        ClickOn(&OptionPanel::effectCheck);
        ExpectEnabled(kOriginAndVersion, false, "origin or version");
        ExpectEnabled(kShadowRadios, false, "shadow radio");
        EXPECT_FALSE(Enabled(Get(&OptionPanel::accLightingOffCheck)));
    }
}

// effectKind joins the check box and the display radios: none while the box is unticked, otherwise
// the selected display. The two switches depend on both as well, so each of the two rules has to
// look at the other's control.
TEST_F(OptionPanelTest, EffectCheckAndDisplayRadiosDriveTheEffectSwitches) {
    ClickOn(&OptionPanel::effectCheck);
    ExpectEnabled(kDisplayRadios, true, "display radio");
    ExpectEnabled(kEffectSwitches, true, "effect switch, normal");
    EXPECT_EQ(Read().effectKind, kEffectNormal);

    ClickOn(&OptionPanel::effectBillboardRadio);
    ExpectEnabled(kEffectSwitches, false, "effect switch, billboard");
    EXPECT_EQ(Read().effectKind, kEffectBillboard);

    ClickOn(&OptionPanel::effectCheck);
    ExpectEnabled(kDisplayRadios, false, "display radio, unticked");
    // The billboard radio keeps its tick, but an unticked box outweighs it.
    EXPECT_EQ(Read().effectKind, kEffectNone);

    // The rule of the check box must not enable the switches along with the radios, because the
    // selection it comes back to is the billboard.
    ClickOn(&OptionPanel::effectCheck);  // ticked again with the billboard selected
    ExpectEnabled(kDisplayRadios, true, "display radio, ticked again");
    ExpectEnabled(kEffectSwitches, false, "effect switch, billboard after ticking");
    EXPECT_EQ(Read().effectKind, kEffectBillboard);

    ClickOn(&OptionPanel::effectNormalRadio);
    ExpectEnabled(kEffectSwitches, true, "effect switch, normal again");
}

TEST_F(OptionPanelTest, DisabledSwitchesPassOnTheirState) {
    // The lighting switch takes a click only with version 5, so that version is selected for the
    // click and then left again. The effect's switches below are likewise ticked under the normal
    // display before the billboard disables them.
    ClickOn(&OptionPanel::mmd5Radio);
    ClickOn(&OptionPanel::accLightingOffCheck);
    ClickOn(&OptionPanel::mmd7Radio);
    ASSERT_FALSE(Enabled(Get(&OptionPanel::accLightingOffCheck)));

    ClickOn(&OptionPanel::effectCheck);
    ClickOn(&OptionPanel::fxLightingOffCheck);
    ClickOn(&OptionPanel::fxAntiAliasOffCheck);
    ClickOn(&OptionPanel::effectBillboardRadio);
    ASSERT_FALSE(Enabled(Get(&OptionPanel::fxLightingOffCheck)));

    ConversionOptions options = Read();
    EXPECT_EQ(options.mmdVersion, 7);
    // The lighting tick made under version 5 arrives together with version 7. What uses the
    // options has to weigh lightingOff against mmdVersion, and the effect's switches against
    // effectKind.
    EXPECT_EQ(options.lightingOff, 1);
    EXPECT_EQ(options.effectKind, kEffectBillboard);
    EXPECT_EQ(options.effectLightingOff, 1);
    EXPECT_EQ(options.effectAntiAliasOff, 1);

    ClickOn(&OptionPanel::effectCheck);
    options = Read();
    EXPECT_EQ(options.effectKind, kEffectNone);
    EXPECT_EQ(options.effectLightingOff, 1);
}

// The rules react to the control id whatever the notification code; other ids are not theirs.
TEST_F(OptionPanelTest, InterlocksLookOnlyAtTheControlId) {
    // The tick is set without a notification, so nothing has moved before the rule is called
    // directly. The high word then carries a focus change instead of a click, and the rule must
    // still act.
    SendMessageA(Get(&OptionPanel::convertCheck), BM_SETCHECK, BST_CHECKED, 0);
    EXPECT_TRUE(UpdatePanelInterlocks(*panel_, MAKEWPARAM(IDC_CONVERT_CHECK, BN_SETFOCUS)));
    ExpectEnabled(kPictureControls, true, "picture control");

    SendMessageA(Get(&OptionPanel::effectCheck), BM_SETCHECK, BST_CHECKED, 0);
    // This goes through the window's own handler, with a code that is no button notification and
    // without a control handle in lParam.
    SendMessageA(window_, WM_COMMAND, MAKEWPARAM(IDC_EFFECT_CHECK, 0x7777), 0);
    ExpectEnabled(kDisplayRadios, true, "display radio");

    // Walks the ids as numbers, so every id between the two ends must belong to a rule. An id
    // without one, put inside this range or the next, makes the test fail; the ids from the DDS
    // radio on form a second range.
    for (WORD id = IDC_MMD7_RADIO; id <= IDC_FORMAT_JPG_RADIO; ++id) {
        EXPECT_TRUE(UpdatePanelInterlocks(*panel_, MAKEWPARAM(id, 0))) << id;
    }
    for (WORD id = IDC_FORMAT_DDS_RADIO; id <= IDC_LARGEST_SIDE_CHECK; ++id) {
        EXPECT_TRUE(UpdatePanelInterlocks(*panel_, MAKEWPARAM(id, 0))) << id;
    }
    // 0 is the id of controls that trigger no rule, and a menu command reaches the window as
    // WM_COMMAND too. The false result tells the caller that the command was not one of the
    // panel's.
    for (int id : {0, 1003, 1016, 1029, 1033, IDM_ABOUT}) {
        EXPECT_FALSE(UpdatePanelInterlocks(*panel_, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED)))
            << id;
    }
}

}  // namespace

// The option file's keys are the option table's switches, each once: a control whose key the
// table lacks would never reach the options of a drop.
TEST_F(OptionPanelTest, EveryKeptControlIsOneSwitchOfTheOptionTable) {
    // Equal counts, every key found in the table and no key repeated together make the match one
    // to one. With one of the three left out, a switch without a control or a control saved twice
    // could pass.
    const std::vector<PanelSetting> settings = ReadPanelSettings(*panel_);
    EXPECT_EQ(settings.size(), OptionSwitches().size());
    for (size_t i = 0; i < settings.size(); ++i) {
        EXPECT_NE(FindOptionSwitch(settings[i].key), nullptr) << settings[i].key;
        for (size_t j = 0; j < i; ++j) {
            // The keys are C strings, so their characters are compared; two equal keys at
            // different addresses would pass a comparison of pointers. Each pair is compared once,
            // as j stays below i.
            EXPECT_STRNE(settings[i].key, settings[j].key);
        }
    }
}

// Each flag of the command line gives the options of the panel with the controls it stands for
// changed from the initial state (the radio buttons it deselects included).
TEST_F(OptionPanelTest, TheCommandLineAndThePanelAgreeOnEverySwitch) {
    // The changes name just what differs from the start: "--max-side=2048" needs only its check
    // box, as the 2048 radio is already selected, while 4096 must also clear that radio. Flags
    // such as "--dds-compress" or "--lighting-off" stand alone although their control is disabled
    // then, because disabled controls still pass on their ticks. The empty first case compares the
    // defaults of both sides.
    const struct {
        std::vector<const char*> arguments;
        std::vector<PanelSetting> changes;
    } cases[] = {
        {{}, {}},
        {{"--convert=png"}, {{"Convert", true}, {"FormatTGA", false}, {"FormatPNG", true}}},
        {{"--convert=bmp"}, {{"Convert", true}, {"FormatTGA", false}, {"FormatBMP", true}}},
        {{"--color-key"}, {{"ColorKey", true}}},
        {{"--clear-semi"}, {{"ClearSemiTransparent", true}}},
        {{"--edge-fill"}, {{"EdgeFill", true}}},
        {{"--no-accessory"}, {{"Accessory", false}}},
        {{"--fit-outline"}, {{"FitOutline", true}}},
        {{"--pmx"}, {{"Pmx", true}}},
        {{"--animate"}, {{"Animate", true}}},
        {{"--origin=top-right"}, {{"Origin5", false}, {"Origin1", true}}},
        {{"--origin=9"}, {{"Origin5", false}, {"Origin9", true}}},
        {{"--mmd=5"}, {{"MMD7", false}, {"MMD5", true}}},
        {{"--lighting-off"}, {{"AccessoryLightingOff", true}}},
        {{"--self-shadow=strong"}, {{"SelfShadowNormal", false}, {"SelfShadowStrong", true}}},
        {{"--self-shadow=slight"}, {{"SelfShadowNormal", false}, {"SelfShadowSlight", true}}},
        {{"--no-cast-shadow"}, {{"CastShadowOn", false}, {"CastShadowOff", true}}},
        {{"--effect=normal"}, {{"Effect", true}}},
        {{"--effect=billboard"},
         {{"Effect", true}, {"EffectNormal", false}, {"EffectBillboard", true}}},
        {{"--fx-lighting-off"}, {{"EffectLightingOff", true}}},
        {{"--fx-antialias-off"}, {{"EffectAntiAliasOff", true}}},
        {{"--convert=dds"}, {{"Convert", true}, {"FormatTGA", false}, {"FormatDDS", true}}},
        {{"--dds-compress"}, {{"DdsCompress", true}}},
        {{"--pow2=pad"}, {{"PowerOfTwo", true}}},
        {{"--pow2=scale"},
         {{"PowerOfTwo", true}, {"PowerOfTwoPad", false}, {"PowerOfTwoScale", true}}},
        {{"--max-side=2048"}, {{"LargestSide", true}}},
        {{"--max-side=4096"},
         {{"LargestSide", true}, {"LargestSide2048", false}, {"LargestSide4096", true}}},
        {{"--max-side=8192", "--pow2=scale"},
         {{"LargestSide", true},
          {"LargestSide2048", false},
          {"LargestSide8192", true},
          {"PowerOfTwo", true},
          {"PowerOfTwoPad", false},
          {"PowerOfTwoScale", true}}},
        {{"--convert=jpg", "--effect=billboard", "--mmd=5", "--no-accessory"},
         {{"Convert", true},
          {"FormatTGA", false},
          {"FormatJPG", true},
          {"Effect", true},
          {"EffectNormal", false},
          {"EffectBillboard", true},
          {"MMD7", false},
          {"MMD5", true},
          {"Accessory", false}}},
    };
    // Taken once, before any case changes the panel. Each case starts from a copy of it and
    // applies the full list, which sets back what the case before it changed.
    const std::vector<PanelSetting> initial = ReadPanelSettings(*panel_);
    for (const auto& entry : cases) {
        // Laid out like argv: the program's name first, then the flags, then one picture.
        std::vector<const char*> arguments = {"vellumar"};
        arguments.insert(arguments.end(), entry.arguments.begin(), entry.arguments.end());
        arguments.push_back("a.png");
        // Without a flag there are two arguments and the one at index 1 is the picture, so such a
        // case is named in words. A case with several flags is named by its first.
        SCOPED_TRACE(arguments.size() > 2 ? arguments[1] : "no option");
        CliRequest request;
        std::string error;
        ASSERT_TRUE(ParseCommandLine(static_cast<int>(arguments.size()), arguments.data(), &request,
                                     &error))
            << error;

        std::vector<PanelSetting> settings = initial;
        for (const PanelSetting& change : entry.changes) {
            // Searches by the key's characters and not by its address, since the key in the case
            // is a literal of this test.
            auto found = std::find_if(settings.begin(), settings.end(), [&](const PanelSetting& s) {
                return std::string(s.key) == change.key;
            });
            // A key misspelt in the table above ends the test here, before the end iterator would
            // be written through.
            ASSERT_NE(found, settings.end()) << change.key;
            found->checked = change.checked;
        }
        ASSERT_TRUE(ApplyPanelSettings(*panel_, settings));
        // The settings have gone through the real controls and been read back, so this compares
        // the parser with the whole way an option takes from the option file's keys to a
        // conversion.
        ExpectOptionsEqual(Read(), request.options);
    }
}
