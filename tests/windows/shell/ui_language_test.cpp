// The window's language: the start option and the option file's Language key over the user's UI
// language, every text of the window, its menu and its dialogs read back through the wide API in
// English, and the texture-name refusal with its own reason.
#include <windows.h>
// Needs the declarations of windows.h.
#include <commctrl.h>

#include <string>
#include <vector>

#include "base/utf8_text.h"
#include "engine/convert_file.h"
#include "engine/file_outcome.h"
#include "image/rgba_image.h"
#include "shell/option_store.h"
#include "shell/resources/resource_ids.h"
#include "shell/results_dialog.h"
#include "strings/load_text.h"
#include "tests/windows/shell/shell_test_support.h"
#include "vellumar_version.h"

namespace {

std::wstring EnglishEntry(int id) {
    return WideTableString(TableLanguage::kEnglish, id);
}

// The panel's controls in creation order, each with its string-table id (200 onwards).
std::vector<HWND> ControlsInOrder(const OptionPanel& panel) {
    std::vector<HWND> controls;
    for (const auto control : kPanelControlsByTextId) controls.push_back(panel.*control);
    return controls;
}

bool HasQuestionMarkOrNonAscii(const std::wstring& text) {
    for (const wchar_t c : text) {
        if (c == L'?' || c >= 0x80) return true;
    }
    return false;
}

class WindowLanguageTest : public ::testing::Test {
  protected:
    void TearDown() override {
        if (window_ != nullptr && IsWindow(window_)) DestroyWindow(window_);
        WPARAM exitCode = 0;
        TakeQuitMessage(&exitCode);
    }

    void Open(const char* optionFile, const char* languageOverride) {
        window_ = CreateMainWindow(optionFile, languageOverride);
        ASSERT_NE(window_, nullptr);
        panel_ = PanelOfWindow(window_);
        ASSERT_NE(panel_, nullptr);
    }

    HWND window_ = nullptr;
    const OptionPanel* panel_ = nullptr;
};

TEST_F(WindowLanguageTest, EnglishOptionGivesEveryPanelTextMenuAndTitleInEnglish) {
    Open(nullptr, "EN");
    EXPECT_EQ(WideWindowText(window_), EnglishEntry(IDS_APP_TITLE));
    const std::vector<HWND> controls = ControlsInOrder(*panel_);
    ASSERT_EQ(controls.size(), std::size(kPanelControlsByTextId));
    for (size_t i = 0; i < controls.size(); ++i) {
        const std::wstring text = WideWindowText(controls[i]);
        SCOPED_TRACE(200 + static_cast<int>(i));
        EXPECT_EQ(text, EnglishEntry(200 + static_cast<int>(i)));
        EXPECT_FALSE(HasQuestionMarkOrNonAscii(text));
        // Nothing clipped: the text in the control's font, after the box of a check box or radio
        // button, fits the control.
        RECT box;
        GetClientRect(controls[i], &box);
        const HDC dc = GetDC(controls[i]);
        const HFONT font = reinterpret_cast<HFONT>(SendMessageW(controls[i], WM_GETFONT, 0, 0));
        const HGDIOBJ previous = font != nullptr ? SelectObject(dc, font) : nullptr;
        SIZE extent = {};
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
        if (previous != nullptr) SelectObject(dc, previous);
        ReleaseDC(controls[i], dc);
        wchar_t className[16] = L"";
        GetClassNameW(controls[i], className, 16);
        const int boxWidth =
            lstrcmpiW(className, L"Button") == 0 ? GetSystemMetrics(SM_CXMENUCHECK) + 4 : 0;
        EXPECT_LE(extent.cx + boxWidth, box.right) << "clipped";
    }
    const HMENU menu = GetMenu(window_);
    ASSERT_NE(menu, nullptr);
    wchar_t item[128] = L"";
    GetMenuStringW(menu, IDM_RESULTS, item, 128, MF_BYCOMMAND);
    EXPECT_STREQ(item, L"Show &results...");
    GetMenuStringW(menu, IDM_ABOUT, item, 128, MF_BYCOMMAND);
    EXPECT_STREQ(item, L"&About Vellumar");
}

TEST_F(WindowLanguageTest, EnglishStatusAndResultsDialog) {
    AnsiTempDir dir;
    const std::string picture = dir.File("sign.bmp");
    WriteBytes(picture, SmallBmp(4, 4));
    Open(nullptr, "en");
    ConvertPathsAsOneDrop(window_, {picture, dir.File("notes.txt")});
    WaitForBatches(window_);
    EXPECT_EQ(WideStatusText(*panel_), EnglishEntry(IDS_DONE_PREFIX) + L"1 / 2" +
                                           EnglishEntry(IDS_SKIPPED_PREFIX) + L"1" +
                                           EnglishEntry(IDS_SKIPPED_SUFFIX));
    std::wstring caption, button, list;
    DialogWatcher watcher(
        [&](HWND dialog) {
            caption = WideWindowText(dialog);
            button = WideWindowText(GetDlgItem(dialog, IDOK));
            list = WideWindowText(GetDlgItem(dialog, IDC_RESULTS_LIST));
        },
        [](HWND dialog) { PostMessageW(dialog, WM_COMMAND, IDOK, 0); });
    SendMessageW(window_, WM_COMMAND, IDM_RESULTS, 0);
    EXPECT_TRUE(watcher.Finish());
    EXPECT_EQ(caption, L"Results");
    EXPECT_EQ(button, L"Close");
    EXPECT_NE(list.find(EnglishEntry(IDS_OUTCOME_CONVERTED) + L"  " + WideOfUtf8(picture.c_str())),
              std::wstring::npos);
    EXPECT_NE(list.find(EnglishEntry(IDS_REASON_FIRST +
                                     static_cast<int>(OutcomeReason::kNotPictureName))),
              std::wstring::npos);
}

// Under ja_JP the user's UI language is Japanese; the option file's key or the start option
// turns it to English, the start option before the key, and a damaged value counts for nothing.
TEST_F(WindowLanguageTest, StartOptionAndOptionFileChooseTheLanguage) {
    struct Case {
        const char* fileLine;  // the Language line of the option file, or null for no file
        const char* startOption;
        bool english;
    };
    const Case cases[] = {
        {nullptr, "", false},       {nullptr, "en", true},        {"Language=en", "", true},
        {"Language=EN", "", true},  {"Language=en", "ja", false}, {"Language=ja", "en", true},
        {"Language=fr", "", false}, {"Language=", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fileLine ? c.fileLine : "(no file)") +
                     " /lang:" + c.startOption);
        AnsiTempDir dir;
        const std::string file = dir.File("vellumar.ini");
        if (c.fileLine != nullptr)
            WriteBytes(file, std::string("[Options]\r\n") + c.fileLine + "\r\n");
        Open(c.fileLine != nullptr ? file.c_str() : nullptr, c.startOption);
        EXPECT_EQ(WideWindowText(panel_->convertCheck) == EnglishEntry(200), c.english);
        wchar_t exitItem[64] = L"";
        GetMenuStringW(GetMenu(window_), IDM_EXIT, exitItem, 64, MF_BYCOMMAND);
        EXPECT_EQ(std::wstring(exitItem) == L"E&xit", c.english);
        DestroyWindow(window_);
        WPARAM exitCode = 0;
        TakeQuitMessage(&exitCode);
        window_ = nullptr;
    }
}

// The option file keeps a valid Language key when the window writes it back, and drops a
// damaged one.
TEST_F(WindowLanguageTest, OptionFileKeepsTheLanguageKey) {
    for (const char* value : {"en", "ja", "xx"}) {
        SCOPED_TRACE(value);
        AnsiTempDir dir;
        const std::string file = dir.File("vellumar.ini");
        WriteBytes(file, std::string("[Options]\r\nLanguage=") + value + "\r\n");
        Open(file.c_str(), "");
        DestroyWindow(window_);
        WPARAM exitCode = 0;
        TakeQuitMessage(&exitCode);
        window_ = nullptr;
        const std::string saved = ReadBytes(file);
        const bool valid = std::string(value) != "xx";
        EXPECT_EQ(saved.find(std::string("\r\nLanguage=") + value + "\r\n") != std::string::npos,
                  valid);
        EXPECT_EQ(saved.find("Language"), valid ? saved.find("Language") : std::string::npos);
        EXPECT_EQ(saved.find("Convert=0\r\n"), saved.find("Convert="));
    }
}

// A name the system code page cannot hold, with an accessory asked for, is refused with its own
// reason in both languages.
TEST(TextureNameReason, ResultsListNamesTheCause) {
    ConversionReport report;
    report.stage = FailureStage::kPlan;
    report.cause = FailureCause::kTextureName;
    const std::vector<FileOutcome> outcomes = {FileOutcome{"C:\\art\\그림.png", report}};
    for (const UiLanguage language : {UiLanguage::kJapanese, UiLanguage::kEnglish}) {
        const std::string list = ResultsListText(outcomes, language);
        EXPECT_NE(list.find("C:\\art\\그림.png"), std::string::npos);
        EXPECT_NE(
            list.find(LoadTextUtf8(
                IDS_REASON_FIRST + static_cast<int>(OutcomeReason::kTextureNameRefused), language)),
            std::string::npos);
        EXPECT_FALSE(
            LoadTextUtf8(IDS_REASON_FIRST + static_cast<int>(OutcomeReason::kTextureNameRefused),
                         language)
                .empty());
    }
    EXPECT_NE(ResultsListText(outcomes, UiLanguage::kEnglish).find("could not open"),
              std::string::npos);
}

// A picture larger than its reader takes: the reason says "too large" with the size and the
// limit, on each side or in all, in both languages.
TEST(TooLargeReason, ResultsListNamesTheSizeAndTheLimit) {
    ConversionReport side;
    side.stage = FailureStage::kRead;
    side.cause = FailureCause::kTooLarge;
    side.detail.oversized = {20000, 16, 16383, false};
    ConversionReport pixels = side;
    pixels.detail.oversized = {65496, 62211, 268435456, true};
    const std::vector<FileOutcome> outcomes = {FileOutcome{"C:\\art\\wide.gif", side},
                                               FileOutcome{"C:\\art\\huge.jpg", pixels}};
    EXPECT_NE(ResultsListText(outcomes, UiLanguage::kEnglish)
                  .find("The picture is too large: 20000 x 16 pixels; the limit is "
                        "16383 pixels a side\r\n"),
              std::string::npos);
    EXPECT_NE(ResultsListText(outcomes, UiLanguage::kEnglish)
                  .find("too large: 65496 x 62211 pixels; the limit is 268435456 pixels in all"),
              std::string::npos);
    const std::string japanese = ResultsListText(outcomes, UiLanguage::kJapanese);
    EXPECT_NE(japanese.find("大きすぎます（20000 × 16 ドット。上限は一辺 16383 ドット）"),
              std::string::npos)
        << japanese;
    EXPECT_NE(japanese.find("大きすぎます（65496 × 62211 ドット。上限は全体で 268435456 ドット）"),
              std::string::npos)
        << japanese;
}

}  // namespace
