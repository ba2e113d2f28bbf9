// The options remembered between runs: the option file's place, a restart, damaged files, the
// reset command, and the program started with pictures on its command line.
#include <windows.h>
// Needs the declarations of windows.h.
#include <shlobj.h>

#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include "shell/option_store.h"
#include "shell/resources/resource_ids.h"
#include "tests/windows/shell/shell_test_support.h"

namespace {

// Every check and selection, and the enabled state of the controls the interlocks govern, of a
// panel as one line: what a restored or reset panel must match.
std::string LookOf(const OptionPanel& panel) {
    std::string look;
    for (const PanelSetting& setting : ReadPanelSettings(panel)) {
        look += std::string(setting.key) + (setting.checked ? "=1 " : "=0 ");
    }
    look += "enabled:";
    for (HWND control : {panel.tgaRadio,
                         panel.bmpRadio,
                         panel.pngRadio,
                         panel.jpgRadio,
                         panel.cornerKeyCheck,
                         panel.clearSemiCheck,
                         panel.edgeFillCheck,
                         panel.fitOutlineCheck,
                         panel.originRadio1,
                         panel.originRadio5,
                         panel.mmd7Radio,
                         panel.mmd5Radio,
                         panel.accLightingOffCheck,
                         panel.shadowStrongRadio,
                         panel.castOffRadio,
                         panel.effectNormalRadio,
                         panel.effectBillboardRadio,
                         panel.fxLightingOffCheck,
                         panel.fxAntiAliasOffCheck,
                         panel.ddsRadio,
                         panel.ddsCompressCheck,
                         panel.powerOfTwoPadRadio,
                         panel.powerOfTwoScaleRadio,
                         panel.side2048Radio,
                         panel.side8192Radio}) {
        look += IsWindowEnabled(control) ? "1" : "0";
    }
    return look;
}

class OptionStoreTest : public MainWindowTest {
  protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        initialLook_ = LookOf(*panel_);
        file_ = dir_.File("vellumar.ini");
    }

    // Destroys the test's window (which keeps its options in its file, if it has one).
    void Close() {
        DestroyWindow(window_);
        WPARAM exitCode = 0;
        TakeQuitMessage(&exitCode);
    }

    // Closes the test's window and opens one that remembers its options in `file`.
    void Reopen(const std::string& file) {
        Close();
        window_ = CreateMainWindow(file.c_str());
        ASSERT_NE(window_, nullptr);
        panel_ = PanelOfWindow(window_);
    }

    // A state the initial panel is far from: clicks in every group.
    void SetAnUnusualState() {
        Click(panel_->convertCheck);
        Click(panel_->pngRadio);
        Click(panel_->clearSemiCheck);
        Click(panel_->edgeFillCheck);
        Click(panel_->originRadio1);
        Click(panel_->fitOutlineCheck);
        Click(panel_->pmxCheck);
        Click(panel_->animateCheck);
        Click(panel_->mmd5Radio);
        Click(panel_->accLightingOffCheck);
        Click(panel_->effectCheck);
        Click(panel_->effectBillboardRadio);
        Click(panel_->powerOfTwoCheck);
        Click(panel_->powerOfTwoScaleRadio);
        Click(panel_->largestSideCheck);
        Click(panel_->side8192Radio);
    }

    // Saves the unusual state, takes the lines of `keys` out of the file, as a file written before
    // those switches existed, and opens a window on it.
    void ReopenWithoutKeys(std::initializer_list<const char*> keys) {
        Reopen(file_);
        SetAnUnusualState();
        Reopen(file_);
        std::string text = ReadBytes(file_);
        for (const char* key : keys) {
            const size_t at = text.find(std::string("\n") + key + "=");
            ASSERT_NE(at, std::string::npos) << key;
            text.erase(at + 1, text.find('\n', at + 1) - at);
        }
        Close();
        WriteBytes(file_, text);
        window_ = CreateMainWindow(file_.c_str());
        ASSERT_NE(window_, nullptr);
        panel_ = PanelOfWindow(window_);
    }

    std::string initialLook_;
    AnsiTempDir dir_;
    std::string file_;
};

TEST_F(OptionStoreTest, ThePanelsStateSurvivesARestartThroughTheInterlocks) {
    Reopen(file_);
    EXPECT_EQ(LookOf(*panel_), initialLook_);  // no file yet: the initial state
    SetAnUnusualState();
    const std::string chosen = LookOf(*panel_);
    Reopen(file_);
    EXPECT_TRUE(Exists(file_));
    EXPECT_EQ(LookOf(*panel_), chosen);
    EXPECT_TRUE(Checked(panel_->pngRadio));
    EXPECT_TRUE(Enabled(panel_->pngRadio));
    EXPECT_FALSE(Enabled(panel_->shadowStrongRadio));  // version 5: no shadow settings
    EXPECT_TRUE(Enabled(panel_->accLightingOffCheck));
    EXPECT_FALSE(Enabled(panel_->fxLightingOffCheck));  // billboard: no effect switches
    const std::string text = ReadBytes(file_);
    for (const char* line : {"[Options]\r\n", "Convert=1\r\n", "FormatPNG=1\r\n", "FormatTGA=0\r\n",
                             "MMD5=1\r\n", "EffectBillboard=1\r\n"}) {
        EXPECT_NE(text.find(line), std::string::npos) << line;
    }
}

// A file written before the PMX check box existed has no Pmx key: it loads whole, and the box
// keeps its initial state (off).
TEST_F(OptionStoreTest, AFileWithoutThePmxKeyLoadsWithTheModelOff) {
    ASSERT_NO_FATAL_FAILURE(ReopenWithoutKeys({"Pmx"}));
    EXPECT_TRUE(Checked(panel_->pngRadio));
    EXPECT_TRUE(Checked(panel_->fitOutlineCheck));
    EXPECT_FALSE(Checked(panel_->pmxCheck));
}

// The animation's length for an endless animation has no control: the window keeps the value
// the file holds, a value it does not take gives the default, and the reset command returns to
// the default too.
TEST_F(OptionStoreTest, TheAnimationLengthIsKeptAsTheFileHoldsIt) {
    Reopen(file_);
    Close();
    const std::string saved = ReadBytes(file_);
    EXPECT_NE(saved.find("\r\nAnimate=0\r\n"), std::string::npos);
    EXPECT_NE(saved.find("\r\nAnimateSeconds=60\r\n"), std::string::npos);
    const struct {
        const char* value;
        int kept;
    } cases[] = {
        {"90", 90}, {"1", 1},    {"3600", 3600}, {"0", 60}, {"3601", 60},
        {"-5", 60}, {"090", 60}, {"9x", 60},     {"", 60},  {"12345678", 60},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.value);
        std::string text = saved;
        const size_t at = text.find("AnimateSeconds=60\r\n");
        text.replace(at, 19, std::string("AnimateSeconds=") + entry.value + "\r\n");
        WriteBytes(file_, text);
        EXPECT_EQ(LoadAnimateSeconds(file_), entry.kept);
        window_ = CreateMainWindow(file_.c_str());
        ASSERT_NE(window_, nullptr);
        panel_ = PanelOfWindow(window_);
        Close();
        EXPECT_NE(ReadBytes(file_).find("AnimateSeconds=" + std::to_string(entry.kept) + "\r\n"),
                  std::string::npos);
    }
    std::string text = saved;
    text.replace(text.find("AnimateSeconds=60"), 17, "AnimateSeconds=75");
    WriteBytes(file_, text);
    window_ = CreateMainWindow(file_.c_str());
    ASSERT_NE(window_, nullptr);
    panel_ = PanelOfWindow(window_);
    SendMessageW(window_, WM_COMMAND, MAKEWPARAM(IDM_RESET_OPTIONS, 0), 0);
    Close();
    EXPECT_NE(ReadBytes(file_).find("AnimateSeconds=60\r\n"), std::string::npos);
    EXPECT_EQ(LoadAnimateSeconds(dir_.File("none.ini")), 60);
    Reopen(file_);
}

// A file written before the texture's shape and the DDS copy existed has none of their keys: it
// loads whole, with those switches in their initial states.
TEST_F(OptionStoreTest, AFileWithoutTheTextureKeysLoadsWithTheShapeOff) {
    ASSERT_NO_FATAL_FAILURE(ReopenWithoutKeys(
        {"FormatDDS", "DdsCompress", "PowerOfTwo", "PowerOfTwoPad", "PowerOfTwoScale",
         "LargestSide", "LargestSide2048", "LargestSide4096", "LargestSide8192"}));
    EXPECT_TRUE(Checked(panel_->pngRadio));
    EXPECT_TRUE(Checked(panel_->pmxCheck));
    EXPECT_FALSE(Checked(panel_->powerOfTwoCheck));
    EXPECT_FALSE(Checked(panel_->largestSideCheck));
    EXPECT_TRUE(Checked(panel_->powerOfTwoPadRadio));
    EXPECT_TRUE(Checked(panel_->side2048Radio));
    const ConversionOptions options = ReadConversionOptions(*panel_);
    EXPECT_EQ(options.powerOfTwo, 0);
    EXPECT_EQ(options.largestSide, 0);
}

// Every kind of damage gives the initial state, without a message.
TEST_F(OptionStoreTest, ADamagedFileGivesTheInitialState) {
    Reopen(file_);
    SetAnUnusualState();
    Reopen(file_);
    const std::string good = ReadBytes(file_);
    ASSERT_NE(LookOf(*panel_), initialLook_);
    auto replaced = [&good](const std::string& from, const std::string& to) {
        std::string text = good;
        const size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) text.replace(at, from.size(), to);
        return text;
    };
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"not text", std::string("\x00\xFF\x81\x40garbage\x00\x01", 12)},
        {"cut short", good.substr(0, good.size() / 2)},
        {"a value not 0 or 1", replaced("Convert=1", "Convert=yes")},
        {"a key missing", replaced("Effect=1\r\n", "")},
        {"two formats selected", replaced("FormatTGA=0", "FormatTGA=1")},
        {"no format selected", replaced("FormatPNG=1", "FormatPNG=0")},
        {"another section", replaced("[Options]", "[Other]")},
    };
    for (const auto& c : cases) {
        Close();
        WriteBytes(file_, c.text);
        window_ = CreateMainWindow(file_.c_str());
        ASSERT_NE(window_, nullptr);
        panel_ = PanelOfWindow(window_);
        EXPECT_EQ(LookOf(*panel_), initialLook_) << c.what;
        EXPECT_EQ(FindProcessWindow([](HWND w) {
                      char name[64] = "";
                      GetClassNameA(w, name, sizeof(name));
                      return std::string(name) == "#32770";
                  }),
                  nullptr)
            << c.what;
    }
}

TEST_F(OptionStoreTest, TheResetCommandGivesTheInitialStateAndIsRemembered) {
    Reopen(file_);
    SetAnUnusualState();
    SendMessageA(window_, WM_COMMAND, MAKEWPARAM(IDM_RESET_OPTIONS, 0), 0);
    EXPECT_EQ(LookOf(*panel_), initialLook_);
    Reopen(file_);
    EXPECT_EQ(LookOf(*panel_), initialLook_);
}

// A file that cannot be written loses nothing and says nothing: the window closes as usual.
TEST_F(OptionStoreTest, SavingWhereNoFileCanBeWrittenIsSilent) {
    const std::string unreachable = dir_.File("no\\such\\folder\\vellumar.ini");
    Reopen(unreachable);
    SetAnUnusualState();
    DestroyWindow(window_);
    EXPECT_FALSE(IsWindow(window_));
    EXPECT_FALSE(Exists(unreachable));
}

// At log-off or shutdown the window may never be destroyed: the options are kept when the
// system asks whether the session may end and when it ends, but not when an ending is called off.
TEST_F(OptionStoreTest, TheOptionsAreKeptWhenTheSessionEnds) {
    const struct {
        UINT message;
        WPARAM wParam;
        LRESULT answer;
        bool kept;
    } cases[] = {
        {WM_QUERYENDSESSION, 0, TRUE, true},
        {WM_ENDSESSION, TRUE, 0, true},
        {WM_ENDSESSION, FALSE, 0, false},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.message);
        Close();  // the window before keeps its options on its way out
        DeleteFileA(file_.c_str());
        window_ = CreateMainWindow(file_.c_str());
        ASSERT_NE(window_, nullptr);
        panel_ = PanelOfWindow(window_);
        SetAnUnusualState();
        EXPECT_EQ(SendMessageA(window_, entry.message, entry.wParam, ENDSESSION_LOGOFF),
                  entry.answer);
        EXPECT_EQ(Exists(file_), entry.kept);
        if (!entry.kept) continue;
        const std::string text = ReadBytes(file_);
        for (const char* line : {"[Options]\r\n", "Convert=1\r\n", "FormatPNG=1\r\n", "MMD5=1\r\n",
                                 "EffectBillboard=1\r\n"}) {
            EXPECT_NE(text.find(line), std::string::npos) << line;
        }
    }
}

// A folder that refuses new files (the program's folder made immutable by the test's setup, where
// Wine's GetTempFileNameW still reports a name) sends the options to the application-data folder.
TEST(OptionFilePathTest, AFolderThatRefusesNewFilesIsNotWritable) {
    const char* folder = std::getenv("VELLUMAR_UNWRITABLE_FOLDER");
    if (folder == nullptr || *folder == '\0')
        GTEST_SKIP() << "VELLUMAR_UNWRITABLE_FOLDER is not set";
    char appData[MAX_PATH] = "";
    ASSERT_TRUE(SUCCEEDED(SHGetFolderPathA(nullptr, CSIDL_APPDATA, nullptr, 0, appData)));
    EXPECT_EQ(OptionFilePathFor(folder), std::string(appData) + "\\Vellumar\\vellumar.ini");
}

TEST(OptionFilePathTest, BesideTheProgramWhenWritableElseInTheApplicationDataFolder) {
    AnsiTempDir dir;
    EXPECT_EQ(OptionFilePathFor(dir.path()), dir.File("vellumar.ini"));
    EXPECT_EQ(OptionFilePathFor(dir.path() + "\\"), dir.File("vellumar.ini"));
    char appData[MAX_PATH] = "";
    ASSERT_TRUE(SUCCEEDED(SHGetFolderPathA(nullptr, CSIDL_APPDATA, nullptr, 0, appData)));
    EXPECT_EQ(OptionFilePathFor(dir.File("missing")),
              std::string(appData) + "\\Vellumar\\vellumar.ini");
    // The probe leaves nothing behind.
    WIN32_FIND_DATAA entry;
    const HANDLE find = FindFirstFileA(dir.File("*.tmp").c_str(), &entry);
    EXPECT_EQ(find, INVALID_HANDLE_VALUE);
    if (find != INVALID_HANDLE_VALUE) FindClose(find);
}

// The program itself, started as Explorer starts it for pictures dropped on its icon: a copy in
// a folder of its own, whose option file asks for a PNG copy; picture paths with a space and a
// Japanese name. It converts them as one drop, stays open, and keeps its options when closed.
TEST(ProgramStartTest, ConvertsThePicturesGivenOnItsCommandLineAndStaysOpen) {
    AnsiTempDir dir;
    const std::string program = dir.File("vellumar.exe");
    ASSERT_TRUE(CopyFileA(VELLUMAR_EXE_PATH, program.c_str(), FALSE));
    WriteBytes(dir.File("vellumar.ini"),
               "[Options]\r\nConvert=1\r\nFormatTGA=0\r\nFormatBMP=0\r\nFormatPNG=1\r\n"
               "FormatJPG=0\r\nColorKey=0\r\nClearSemiTransparent=0\r\nAccessory=1\r\n"
               "Origin7=0\r\nOrigin8=0\r\nOrigin9=0\r\nOrigin4=0\r\nOrigin5=1\r\nOrigin6=0\r\n"
               "Origin1=0\r\nOrigin2=0\r\nOrigin3=0\r\nMMD7=1\r\nMMD5=0\r\n"
               "AccessoryLightingOff=0\r\nSelfShadowStrong=0\r\nSelfShadowNormal=1\r\n"
               "SelfShadowSlight=0\r\nCastShadowOn=1\r\nCastShadowOff=0\r\nEffect=0\r\n"
               "EffectNormal=1\r\nEffectBillboard=0\r\nEffectLightingOff=0\r\n"
               "EffectAntiAliasOff=0\r\n");
    const std::string folder = dir.File(Cp932("写真 フォルダ"));
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    const std::string first = folder + "\\" + Cp932("看板 1.bmp");
    const std::string second = dir.File("plain.bmp");
    WriteBytes(first, SmallBmp(3, 2));
    WriteBytes(second, SmallBmp(2, 2));

    std::string commandLine = "\"" + program + "\" \"" + first + "\" " + second;
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    ASSERT_TRUE(CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0,
                               nullptr, dir.path().c_str(), &startup, &process));
    const std::string outputs[] = {folder + "\\" + Cp932("看板 1.png"),
                                   folder + "\\" + Cp932("看板 1.x"), dir.File("plain.png"),
                                   dir.File("plain.x")};
    auto written = [&] {
        for (const std::string& output : outputs) {
            if (!Exists(output)) return false;
        }
        return true;
    };
    // Watchdogs of four minutes each, not measurements.
    for (int wait = 0; wait < 2400 && !written(); ++wait) Sleep(100);
    EXPECT_TRUE(written());

    HWND window = nullptr;
    for (int wait = 0; wait < 2400 && window == nullptr; ++wait) {
        window = FindWindowA("BILLBOARD", nullptr);
        DWORD owner = 0;
        if (window != nullptr) GetWindowThreadProcessId(window, &owner);
        if (owner != process.dwProcessId) window = nullptr;
        if (window == nullptr) Sleep(100);
    }
    ASSERT_NE(window, nullptr);
    // The window may be found between its creation and its showing.
    for (int wait = 0; wait < 2400 && !IsWindowVisible(window); ++wait) Sleep(100);
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_EQ(WaitForSingleObject(process.hProcess, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    PostMessageA(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(WaitForSingleObject(process.hProcess, 30000), static_cast<DWORD>(WAIT_OBJECT_0));
    DWORD exitCode = 99;
    GetExitCodeProcess(process.hProcess, &exitCode);
    EXPECT_EQ(exitCode, 0u);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    EXPECT_EQ(ReadBytes(dir.File("plain.x")).substr(0, 4), "xof ");
    const std::string kept = ReadBytes(dir.File("vellumar.ini"));
    EXPECT_NE(kept.find("FormatPNG=1\r\n"), std::string::npos);
}

}  // namespace
