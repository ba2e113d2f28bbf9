// Pictures named in Japanese, Chinese, Korean and accented Latin, through the engine and through
// vellumar-cli.exe, under the system code page of the locale the test runs in (ctest runs this
// program once per locale: ja_JP, zh_CN, ko_KR and en_US, all UTF-8, which Wine turns into the
// ANSI code pages 932, 936, 949 and 1252). Where the code page holds the name the picture
// converts and the accessory names its texture in that code page's bytes; elsewhere the file is
// refused with its reason and nothing is written.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/utf8_text.h"
#include "engine/convert_file.h"
#include "image/texture_cost.h"
#include "image/tga_file.h"
#include "strings/load_text.h"
#include "strings/option_words.h"
#include "strings/outcome_text.h"
#include "strings/string_ids.h"
#include "tests/support/recording_host.h"
#include "tests/support/test_support.h"

namespace {

// A name and its bytes in each ANSI code page, written out from the code pages' tables; null
// where the code page has no form for it.
struct NamedPicture {
    const char* what;
    const char* utf8;
    const char* cp932;
    const char* cp936;
    const char* cp949;
    const char* cp1252;
};

// 表 is 95 5C in code page 932: its second byte is a backslash.
constexpr NamedPicture kNames[] = {
    {"Japanese", "表示テスト", "\x95\x5C\x8E\xA6\x83\x65\x83\x58\x83\x67",
     "\xB1\xED\xCA\xBE\xA5\xC6\xA5\xB9\xA5\xC8", "\xF8\xFA\xE3\xC6\xAB\xC6\xAB\xB9\xAB\xC8",
     nullptr},
    {"Chinese", "图片测试", nullptr, "\xCD\xBC\xC6\xAC\xB2\xE2\xCA\xD4", nullptr, nullptr},
    {"Korean", "그림", nullptr, nullptr, "\xB1\xD7\xB8\xB2", nullptr},
    {"accented Latin", "café", nullptr, "caf\xA8\xA6", nullptr, "caf\xE9"},
    {"accented capitals", "Ünïcødé", nullptr, nullptr, nullptr,
     "\xDCn\xEF"
     "c\xF8"
     "d\xE9"},
};

const char* BytesInCodePage(const NamedPicture& name, UINT codePage) {
    switch (codePage) {
        case 932:
            return name.cp932;
        case 936:
            return name.cp936;
        case 949:
            return name.cp949;
        case 1252:
            return name.cp1252;
        default:
            return nullptr;
    }
}

// The code page the locale of this run should give (set by ctest), or 0 when unknown.
UINT ExpectedCodePage() {
    const char* expected = std::getenv("VELLUMAR_EXPECTED_ACP");
    return expected != nullptr ? static_cast<UINT>(std::atoi(expected)) : 0;
}

std::string TextureLine(const std::string& accessory) {
    const std::vector<std::string> lines = CrLfLines(accessory);
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        if (lines[i] == "   TextureFilename {") return lines[i + 1];
    }
    return "<no texture line>";
}

size_t FilesIn(const TempDir& dir) {
    size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        (void)entry;
        ++count;
    }
    return count;
}

// Runs a command line through the wide API with standard output and error in one pipe.
struct WideRun {
    DWORD exitCode = 0xFFFFFFFF;
    std::string output;
};

WideRun RunWide(const std::wstring& commandLine) {
    WideRun run;
    SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return run;
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    PROCESS_INFORMATION process = {};
    std::wstring mutableLine = commandLine;
    const BOOL started = CreateProcessW(nullptr, mutableLine.data(), nullptr, nullptr, TRUE,
                                        CREATE_NO_WINDOW, nullptr, nullptr, &startup, &process);
    CloseHandle(writeEnd);
    if (started) {
        char buffer[4096];
        DWORD got = 0;
        while (ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr) && got > 0) {
            run.output.append(buffer, got);
        }
        WaitForSingleObject(process.hProcess, INFINITE);
        GetExitCodeProcess(process.hProcess, &run.exitCode);
        CloseHandle(process.hProcess);
        CloseHandle(process.hThread);
    }
    CloseHandle(readEnd);
    return run;
}

std::wstring Wide(const std::string& utf8) {
    return WideOfUtf8(utf8.c_str());
}

}  // namespace

TEST(Locale, TheLocaleGivesItsAnsiCodePage) {
    const UINT expected = ExpectedCodePage();
    if (expected == 0) GTEST_SKIP() << "VELLUMAR_EXPECTED_ACP not set";
    EXPECT_EQ(GetACP(), expected);
}

TEST(Locale, EachNameConvertsWhereTheCodePageHoldsItAndIsRefusedElsewhere) {
    const UINT codePage = GetACP();
    for (const NamedPicture& name : kNames) {
        SCOPED_TRACE(std::string(name.what) + " under code page " + std::to_string(codePage));
        const char* expectedBytes = BytesInCodePage(name, codePage);
        TempDir dir;
        const std::string picture = dir.File(std::string(name.utf8) + ".tga");
        ASSERT_EQ(SaveTga(2, 2, PatternRgba(2, 2, true).data(), picture.c_str()), 0);

        ConversionOptions options;  // the window's initial state: the accessory only
        options.effectKind = kEffectNormal;
        RecordingHost host;
        const ConversionReport report = ConvertOneFile(picture.c_str(), options, host);
        const int result = ResultOf(report);
        const std::string accessory = dir.File(std::string(name.utf8) + ".x");
        if (expectedBytes != nullptr) {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(TextureLine(AsString(ReadFileBytes(accessory))),
                      "    \"" + std::string(expectedBytes) + ".tga\";");
            EXPECT_TRUE(FileExists(dir.File(std::string(name.utf8) + ".fx")));
        } else {
            EXPECT_EQ(result, -1);
            EXPECT_EQ(report.cause, FailureCause::kTextureName);
            EXPECT_EQ(FilesIn(dir), 1u) << "nothing but the picture";
        }

        // Without an accessory every name converts.
        options.makeAccessory = 0;
        options.convertImage = 1;
        options.outputFormat = kFormatPng;
        EXPECT_TRUE(IsConverted(ConvertOneFile(picture.c_str(), options, host)));
        EXPECT_TRUE(FileExists(dir.File(std::string(name.utf8) + ".png")));
    }
}

// The console program takes its arguments from the wide command line and writes UTF-8 into a
// pipe, so every name reads back as it was given whatever the code page; its texts are in the
// UI language (Japanese for the Japanese locale, English for the others).
TEST(Locale, TheConsoleProgramTakesAndPrintsEveryNameInUtf8) {
    const UINT codePage = GetACP();
    const UiLanguage language = UserUiLanguage("");
    EXPECT_EQ(language, codePage == 932 ? UiLanguage::kJapanese : UiLanguage::kEnglish);
    TempDir dir;
    std::wstring commandLine = L"\"" + Wide(VELLUMAR_CLI_PATH) + L"\"";
    std::vector<std::string> pictures;
    size_t expectedConverted = 0;
    for (const NamedPicture& name : kNames) {
        pictures.push_back(dir.File(std::string(name.utf8) + ".tga"));
        ASSERT_EQ(SaveTga(2, 2, PatternRgba(2, 2, false).data(), pictures.back().c_str()), 0);
        commandLine += L" \"" + Wide(pictures.back()) + L"\"";
        if (BytesInCodePage(name, codePage) != nullptr) ++expectedConverted;
    }
    const WideRun run = RunWide(commandLine);
    EXPECT_EQ(run.exitCode, expectedConverted == pictures.size() ? 0u : 1u) << run.output;
    for (size_t i = 0; i < pictures.size(); ++i) {
        SCOPED_TRACE(kNames[i].what);
        const bool holds = BytesInCodePage(kNames[i], codePage) != nullptr;
        // A name without a form in the code page is skipped, with its reason.
        const std::string line =
            holds ? "converted: " + pictures[i] + " (" +
                        TextureNoteText(HostTextureCost(2, 2, TextureStorage::kBgra32), language) +
                        ")\r\n"
                  : "skipped: " + pictures[i] + " (" +
                        ReasonText(OutcomeReason::kTextureNameRefused, language) + ")\r\n";
        EXPECT_NE(run.output.find(line), std::string::npos) << run.output;
        EXPECT_EQ(FileExists(dir.File(std::string(kNames[i].utf8) + ".x")), holds);
    }
    const std::string done = LoadTextUtf8(IDS_DONE_PREFIX, language) +
                             std::to_string(expectedConverted) + " / " +
                             std::to_string(pictures.size());
    EXPECT_NE(run.output.find(done), std::string::npos) << run.output;
}

namespace {

// A console of this test program's own, whose screen the console program writes to.
class OwnConsole {
  public:
    OwnConsole() {
        FreeConsole();
        if (!AllocConsole()) return;
        SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
        screen_ =
            CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                        FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
    }
    ~OwnConsole() {
        if (screen_ != INVALID_HANDLE_VALUE) CloseHandle(screen_);
        FreeConsole();
    }
    OwnConsole(const OwnConsole&) = delete;
    OwnConsole& operator=(const OwnConsole&) = delete;

    bool ready() const { return screen_ != INVALID_HANDLE_VALUE; }

    void Clear() {
        CONSOLE_SCREEN_BUFFER_INFO info;
        GetConsoleScreenBufferInfo(screen_, &info);
        const DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
        DWORD written = 0;
        FillConsoleOutputCharacterW(screen_, L' ', cells, COORD{0, 0}, &written);
        SetConsoleCursorPosition(screen_, COORD{0, 0});
    }

    // Runs the command line with its output on this console; returns the exit code.
    DWORD Run(const std::wstring& commandLine) {
        STARTUPINFOW startup = {};
        startup.cb = sizeof(startup);
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        startup.hStdOutput = screen_;
        startup.hStdError = screen_;
        PROCESS_INFORMATION process = {};
        std::wstring mutableLine = commandLine;
        DWORD exitCode = 0xFFFFFFFF;
        if (CreateProcessW(nullptr, mutableLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                           &startup, &process)) {
            WaitForSingleObject(process.hProcess, INFINITE);
            GetExitCodeProcess(process.hProcess, &exitCode);
            CloseHandle(process.hProcess);
            CloseHandle(process.hThread);
        }
        return exitCode;
    }

    // Everything on the screen, row after row.
    std::wstring Text() const {
        CONSOLE_SCREEN_BUFFER_INFO info;
        GetConsoleScreenBufferInfo(screen_, &info);
        const DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
        std::wstring text(cells, L' ');
        DWORD read = 0;
        ReadConsoleOutputCharacterW(screen_, text.data(), cells, COORD{0, 0}, &read);
        text.resize(read);
        return text;
    }

  private:
    HANDLE screen_ = INVALID_HANDLE_VALUE;
};

}  // namespace

// In a console the lines read correctly whatever its output code page: the program writes them
// through the wide API and leaves the code page as it found it.
TEST(Locale, TheConsoleProgramsLinesReadCorrectlyUnderEveryConsoleCodePage) {
    OwnConsole console;
    if (!console.ready()) GTEST_SKIP() << "no console available";
    TempDir dir;
    const std::string picture = dir.File("表그림café.tga");
    ASSERT_EQ(SaveTga(2, 2, PatternRgba(2, 2, false).data(), picture.c_str()), 0);
    const std::wstring commandLine = L"\"" + Wide(VELLUMAR_CLI_PATH) +
                                     L"\" --no-accessory --effect=billboard \"" + Wide(picture) +
                                     L"\"";
    const std::wstring expected = L"converted: " + Wide(picture);
    for (const UINT codePage : {932u, 936u, 949u, 950u, 1252u, 65001u}) {
        SCOPED_TRACE(codePage);
        if (!SetConsoleOutputCP(codePage)) continue;  // not installed on this system
        console.Clear();
        EXPECT_EQ(console.Run(commandLine), 0u);
        const std::wstring screen = console.Text();
        EXPECT_NE(screen.find(expected), std::wstring::npos)
            << Utf8OfWide(screen.data(), std::min<size_t>(screen.size(), 400));
        EXPECT_EQ(GetConsoleOutputCP(), codePage) << "the console's code page is left alone";
    }
}

// --help speaks the UI's language, as the rest of the console program does: every option's help
// in that language, under every locale.
TEST(Locale, TheConsoleProgramsHelpSpeaksTheUisLanguage) {
    const UiLanguage language = UserUiLanguage("");
    const WideRun run = RunWide(L"\"" + Wide(VELLUMAR_CLI_PATH) + L"\" --help");
    EXPECT_EQ(run.exitCode, 0u);
    const char* firstLine = language == UiLanguage::kJapanese
                                ? "使い方: vellumar [オプション] 画像...\r\n"
                                : "Usage: vellumar [OPTIONS] PICTURE...\r\n";
    EXPECT_EQ(run.output.rfind(firstLine, 0), 0u) << run.output;
    for (const OptionWords& words : AllOptionWords()) {
        const char* help = OptionHelp(words, language);
        if (help == nullptr) continue;
        const std::string helpText(help);
        const std::string firstHelpLine = helpText.substr(0, helpText.find('\n'));
        EXPECT_NE(run.output.find(firstHelpLine + "\r\n"), std::string::npos)
            << words.key << ": " << firstHelpLine;
    }
}
