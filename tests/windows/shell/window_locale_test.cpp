// The window under the locale ctest gives it (ja_JP, zh_CN, ko_KR, en_US, all UTF-8): its texts
// in the UI language that locale implies (Japanese for ja_JP, English for the others), read back
// through the wide API with no "?"; a drop whose texture name the system code page cannot hold
// refused with its own reason; and a picture of the window per locale in the build folder.
#include <windows.h>
// Needs the declarations of windows.h.
#include <commctrl.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/utf8_text.h"
#include "engine/file_outcome.h"
#include "shell/resources/resource_ids.h"
#include "strings/string_ids.h"
#include "tests/windows/shell/shell_test_support.h"
#include "vellumar_version.h"

namespace {

bool ExpectJapanese() {
    return GetACP() == 932;
}

std::wstring Entry(int id) {
    return WideTableString(ExpectJapanese() ? TableLanguage::kJapanese : TableLanguage::kEnglish,
                           id);
}

// The locale's name as ctest gives it in LANG ("ja_JP.UTF-8" gives "ja_JP").
std::string LocaleName() {
    const char* lang = std::getenv("LANG");
    std::string name = lang != nullptr ? lang : "unknown";
    return name.substr(0, name.find('.'));
}

// Runs under every locale, so without the Japanese code page check of MainWindowTest.
class WindowLocaleTest : public MainWindowTest {
  protected:
    void SetUp() override { OpenWindow(); }
};

TEST_F(WindowLocaleTest, EveryTextIsTheTablesInTheLocalesLanguage) {
    EXPECT_EQ(WideWindowText(window_), Entry(IDS_APP_TITLE));
    std::vector<HWND> controls;
    for (const auto control : kPanelControlsByTextId) controls.push_back(panel_->*control);
    ASSERT_EQ(controls.size(), PanelControlCount());
    for (size_t i = 0; i < controls.size(); ++i) {
        const int id = IDS_FIRST_CONTROL_TEXT + static_cast<int>(i);
        SCOPED_TRACE(id);
        const std::wstring text = WideWindowText(controls[i]);
        EXPECT_EQ(text, Entry(id));
        EXPECT_EQ(text.find(L'?'), std::wstring::npos);
    }
    wchar_t exitItem[64] = L"";
    GetMenuStringW(GetMenu(window_), IDM_EXIT, exitItem, 64, MF_BYCOMMAND);
    EXPECT_STREQ(exitItem, ExpectJapanese() ? L"終了(&X)" : L"E&xit");
}

// With the accessory asked for (the initial options), a name the code page cannot hold is
// refused with the texture-name reason, and nothing is written beside it.
TEST_F(WindowLocaleTest, ANameTheCodePageCannotHoldIsRefusedWithItsReason) {
    // Korean is outside 932, 936 and 1252; Chinese is outside 949.
    const char* name = GetACP() == 949 ? "图片测试" : "그림";
    AnsiTempDir dir;
    const std::wstring folder = WideOfUtf8(dir.path().c_str());
    const std::wstring picture = folder + L"\\" + WideOfUtf8(name) + L".bmp";
    const std::string bmp = SmallBmp(4, 4);
    {
        const HANDLE file = CreateFileW(picture.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        WriteFile(file, bmp.data(), static_cast<DWORD>(bmp.size()), &written, nullptr);
        CloseHandle(file);
    }
    const std::string path = Utf8OfWide(picture.data(), picture.size());
    ConvertPathsAsOneDrop(window_, {path});
    WaitForBatches(window_);
    // A picture refused for its name is skipped, not failed.
    EXPECT_EQ(WideStatusText(*panel_), Entry(IDS_DONE_PREFIX) + L"0 / 1" +
                                           Entry(IDS_SKIPPED_PREFIX) + L"1" +
                                           Entry(IDS_SKIPPED_SUFFIX));
    const std::wstring accessory = folder + L"\\" + WideOfUtf8(name) + L".x";
    EXPECT_EQ(GetFileAttributesW(accessory.c_str()), INVALID_FILE_ATTRIBUTES);
    std::wstring list;
    DialogWatcher watcher(
        [&](HWND dialog) { list = WideWindowText(GetDlgItem(dialog, IDC_RESULTS_LIST)); },
        [](HWND dialog) { PostMessageW(dialog, WM_COMMAND, IDOK, 0); });
    SendMessageW(window_, WM_COMMAND, IDM_RESULTS, 0);
    EXPECT_TRUE(watcher.Finish());
    EXPECT_NE(list.find(Entry(IDS_OUTCOME_SKIPPED) + L"  " + picture), std::wstring::npos);
    EXPECT_NE(
        list.find(Entry(IDS_REASON_FIRST + static_cast<int>(OutcomeReason::kTextureNameRefused))),
        std::wstring::npos);
    DeleteFileW(picture.c_str());
}

// A picture of the initial window per locale: screenshot/main_window_<locale>.bmp beside the
// README's picture, when VELLUMAR_SCREENSHOT_FOLDER names that folder.
TEST_F(WindowLocaleTest, PictureOfTheWindow) {
    const char* folder = std::getenv("VELLUMAR_SCREENSHOT_FOLDER");
    if (folder == nullptr || *folder == '\0')
        GTEST_SKIP() << "VELLUMAR_SCREENSHOT_FOLDER is not set";
    const std::string target = std::string(folder) + "\\main_window_" + LocaleName() + ".bmp";
    CaptureWindowAsShown(window_, target);
    EXPECT_TRUE(Exists(target));
}

}  // namespace
