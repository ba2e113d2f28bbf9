// The platform as the program meets it on Windows: code page 932, the string table as a
// resource, CopyFileW and the wide API for UTF-8 paths, the system code page's converters, a
// file held open by another program, and how each front end tells its
// user about such a file: the window's owner-less message box, the console program's line.
#include "engine/platform.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <thread>

#include "engine/name_rules.h"
#include "engine/output_file.h"
#include "image/file_handle.h"
#include "image/tga_file.h"
#include "shell/ui_text.h"
#include "strings/load_text.h"
#include "tests/support/test_support.h"
#include "vellumar_version.h"

namespace {

struct TableEntry {
    int id;
    const char* utf8;
};

constexpr TableEntry kTable[] = {
#define VELLUMAR_STRING(id, text) {id, text},
#include "strings/string_table.inc"
#undef VELLUMAR_STRING
};

// UTF-8 text in code page 932, by the system's own converters.
std::string Utf8ToCp932(const std::string& utf8) {
    const int wideLength = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(),
                                               static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(wideLength), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()),
                        wide.data(), wideLength);
    const int length =
        WideCharToMultiByte(932, 0, wide.data(), wideLength, nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(932, 0, wide.data(), wideLength, narrow.data(), length, nullptr, nullptr);
    return narrow;
}

std::string WindowText(HWND window) {
    char text[1024] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

std::string ClassOf(HWND window) {
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

// What a watcher saw of a message box before it pressed OK.
struct SeenBox {
    bool found = false;
    bool owned = true;
    std::string text;
    int buttons = 0;
    bool hasRetry = false;
};

// Waits on another thread for a top-level dialog with `caption`, notes what it shows, and
// presses its OK button. Gives up after about half a minute so that a missing box fails the
// test instead of hanging it.
class MessageBoxWatcher {
  public:
    explicit MessageBoxWatcher(std::string caption)
        : caption_(std::move(caption)), thread_([this] { Watch(); }) {}
    ~MessageBoxWatcher() { Join(); }
    MessageBoxWatcher(const MessageBoxWatcher&) = delete;
    MessageBoxWatcher& operator=(const MessageBoxWatcher&) = delete;

    const SeenBox& Join() {
        if (thread_.joinable()) thread_.join();
        return seen_;
    }

  private:
    void Watch() {
        for (int attempt = 0; attempt < 600; ++attempt) {
            HWND box = FindWindowA("#32770", caption_.c_str());
            if (box != nullptr) {
                Inspect(box);
                PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
                return;
            }
            Sleep(50);
        }
    }

    void Inspect(HWND box) {
        seen_.found = true;
        seen_.owned = GetWindow(box, GW_OWNER) != nullptr;
        for (HWND child = GetWindow(box, GW_CHILD); child != nullptr;
             child = GetWindow(child, GW_HWNDNEXT)) {
            const std::string kind = ClassOf(child);
            if (_stricmp(kind.c_str(), "Button") == 0) {
                ++seen_.buttons;
                if (GetDlgCtrlID(child) == IDRETRY) seen_.hasRetry = true;
            } else if (_stricmp(kind.c_str(), "Static") == 0 && !WindowText(child).empty()) {
                seen_.text = WindowText(child);
            }
        }
    }

    std::string caption_;
    SeenBox seen_;
    std::thread thread_;
};

TEST(Win32Platform, SystemCodePageIsJapanese) {
    EXPECT_EQ(GetACP(), 932u);
}

TEST(Win32Platform, EveryStringLoadsFromTheResourceInCodePage932) {
    for (const TableEntry& entry : kTable) {
        SCOPED_TRACE(entry.id);
        const std::string loaded = LoadText(entry.id);
        EXPECT_FALSE(loaded.empty());
        EXPECT_EQ(loaded, Utf8ToCp932(entry.utf8));
    }
}

TEST(Win32Platform, StringsHaveTheirShiftJisBytes) {
    // Bytes written out by hand from the code page 932 table.
    EXPECT_EQ(LoadText(103),
              "Vellumar \x83\x6F\x81\x5B\x83\x57\x83\x87\x83\x93"
              "3.10");
    const std::string locked = LoadText(303);
    ASSERT_GE(locked.size(), 3u);
    EXPECT_EQ(locked.substr(0, 3), "\x82\xCD\n");  // "は" and a line feed
    EXPECT_EQ(std::count(locked.begin(), locked.end(), '\n'), 2);
}

TEST(Win32Platform, UnknownStringIsEmpty) {
    EXPECT_EQ(LoadText(9999), "");
}

// The backup's copy never replaces a file: an older backup stays as it was.
TEST(Win32Platform, CopyMakesANewFileAndNeverReplacesOne) {
    TempDir dir;
    WriteFileBytes(dir.File("from.tga"), {1, 2, 3, 4});
    EXPECT_TRUE(PlatformCopyFileNew(dir.File("from.tga").c_str(), dir.File("new.tga").c_str()));
    EXPECT_EQ(ReadFileBytes(dir.File("new.tga")), (Bytes{1, 2, 3, 4}));
    WriteFileBytes(dir.File("to.tga"), {9, 9, 9, 9, 9, 9});
    EXPECT_FALSE(PlatformCopyFileNew(dir.File("from.tga").c_str(), dir.File("to.tga").c_str()));
    EXPECT_EQ(ReadFileBytes(dir.File("to.tga")), (Bytes{9, 9, 9, 9, 9, 9}));
    EXPECT_FALSE(PlatformPathExists(dir.File("other.tga").c_str()));
    EXPECT_TRUE(PlatformPathExists(dir.File("to.tga").c_str()));
    EXPECT_TRUE(PlatformPathExists(dir.path().string().c_str()));
}

// A folder lists its own files, Japanese names included, and never its sub-folders' files.
TEST(Win32Platform, ListsTheFilesDirectlyInsideAFolder) {
    TempDir dir;
    const std::string japanese = "画像.png";
    WriteFileBytes(dir.File(japanese), {1});
    WriteFileBytes(dir.File("a.bmp"), {1});
    ASSERT_TRUE(std::filesystem::create_directory(dir.path() / "sub"));
    WriteFileBytes(dir.File("sub\\b.bmp"), {1});
    std::vector<std::string> names;
    ASSERT_TRUE(PlatformListFolderFiles(dir.File("").c_str(), &names));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names,
              (std::vector<std::string>{"a.bmp", japanese}));  // UTF-8 bytes sort after ASCII
    EXPECT_FALSE(PlatformListFolderFiles(dir.File("a.bmp").c_str(), &names));
    EXPECT_FALSE(PlatformListFolderFiles(dir.File("missing").c_str(), &names));
}

// Paths are UTF-8: names the system code page cannot hold are copied and opened all the same.
TEST(Win32Platform, CopyAndOpenTakeUtf8NamesInAnyScript) {
    TempDir dir;
    const std::string from = dir.File("表그림café.tga");
    const std::string to = dir.File("图片Ünï.tga");
    WriteFileBytes(from, {1, 2, 3});
    EXPECT_TRUE(PlatformCopyFileNew(from.c_str(), to.c_str()));
    EXPECT_EQ(ReadFileBytes(to), (Bytes{1, 2, 3}));
    EXPECT_TRUE(std::filesystem::exists(dir.path() / std::filesystem::path(L"图片Ünï.tga")));
    EXPECT_NE(OpenFile(to.c_str(), "rb"), nullptr);
    // Malformed UTF-8 names no file.
    errno = 0;
    EXPECT_EQ(OpenFile(dir.File("\xE8\xA1.tga").c_str(), "wb"), nullptr);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_FALSE(PlatformCopyFileNew(from.c_str(), dir.File("\xFF.tga").c_str()));
}

TEST(Win32Platform, SystemCodePageConvertersOnAJapaneseSystem) {
    ASSERT_EQ(GetACP(), 932u);
    struct Case {
        const char* utf8;
        bool held;
        const char* cp932;
    };
    const Case cases[] = {
        {"sign.tga", true, "sign.tga"},
        {"表示.tga", true, "\x95\x5C\x8E\xA6.tga"},
        {"ｱｲ", true, "\xB1\xB2"},
        {"", true, ""},
        {"café", false, nullptr},
        {"그림", false, nullptr},
        {"图", false, nullptr},
        // No best fit: "ä" must not become "a".
        {"ä", false, nullptr},
        {"\xE8\xA1", false, nullptr},  // malformed UTF-8
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utf8);
        std::string bytes = "unchanged";
        ASSERT_EQ(SystemCodePageFromUtf8(c.utf8, &bytes), c.held);
        if (!c.held) continue;
        EXPECT_EQ(bytes, c.cp932);
        std::string back;
        EXPECT_TRUE(Utf8FromSystemCodePage(bytes.c_str(), &back));
        EXPECT_EQ(back, c.utf8);
    }
}

TEST(Win32Platform, CopyFailsWithoutSourceOrOntoAHeldFile) {
    TempDir dir;
    WriteFileBytes(dir.File("from.tga"), {1, 2, 3, 4});
    WriteFileBytes(dir.File("to.tga"), {7, 7});
    EXPECT_FALSE(PlatformCopyFileNew(dir.File("missing.tga").c_str(), dir.File("to.tga").c_str()));
    {
        HeldFile held(dir.File("to.tga"), FILE_SHARE_READ);
        ASSERT_TRUE(held.held());
        EXPECT_FALSE(PlatformCopyFileNew(dir.File("from.tga").c_str(), dir.File("to.tga").c_str()));
    }
    EXPECT_EQ(ReadFileBytes(dir.File("to.tga")), (Bytes{7, 7}));
}

// The output step's probe: a file is held when its holder keeps the rights a replacing move
// needs (writing and deleting) from others, whatever it lets them read; a read-only file and a
// folder cannot be written; nothing probed changes.
TEST(Win32Platform, TheProbeTellsHeldFromNotWritable) {
    struct Case {
        const char* name;
        DWORD shareMode;
        PlatformTargetState state;
    };
    const Case cases[] = {
        {"read sharing", FILE_SHARE_READ, PlatformTargetState::kHeld},
        {"no sharing", 0, PlatformTargetState::kHeld},
        {"read and write sharing", FILE_SHARE_READ | FILE_SHARE_WRITE, PlatformTargetState::kHeld},
        {"every sharing", FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
         PlatformTargetState::kFile},
    };
    TempDir dir;
    const std::string path = dir.File("held.png");
    WriteFileBytes(path, {5, 6, 7});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeldFile held(path, c.shareMode);
        ASSERT_TRUE(held.held());
        EXPECT_EQ(PlatformProbeTarget(path.c_str()), c.state);
    }
    EXPECT_EQ(PlatformProbeTarget(path.c_str()), PlatformTargetState::kFile);
    EXPECT_EQ(ReadFileBytes(path), (Bytes{5, 6, 7}));
    EXPECT_EQ(PlatformProbeTarget(dir.File("absent.png").c_str()), PlatformTargetState::kAbsent);
    std::filesystem::create_directory(dir.File("folder.png"));
    EXPECT_EQ(PlatformProbeTarget(dir.File("folder.png").c_str()),
              PlatformTargetState::kNotWritable);
    ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(PlatformProbeTarget(path.c_str()), PlatformTargetState::kNotWritable);
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// The replacing move takes the place of a file in one step, and fails on a held one, which
// keeps its bytes (the system says "access denied", as for a read-only file, so the output step
// probes again to tell them apart); the temporary file is made beside the target under a name
// that is no picture's.
TEST(Win32Platform, TheReplacingMoveKeepsAHeldTarget) {
    TempDir dir;
    const std::string target = dir.File("pic.tga");
    WriteFileBytes(target, {1, 2});
    std::string temp;
    StdioFile stream;
    ASSERT_EQ(CreateFileBeside(target.c_str(), &temp, &stream), OutputFailure::kNone);
    EXPECT_EQ(temp.substr(0, dir.File("").size()), dir.File(""));
    EXPECT_FALSE(IsConvertibleName(temp.c_str()));
    // Written through the stream it was created with; closed before it is moved.
    ASSERT_EQ(std::fwrite("\x03\x04", 1, 2, stream.get()), 2u);
    stream.reset();
    {
        HeldFile held(target, FILE_SHARE_READ);
        ASSERT_TRUE(held.held());
        EXPECT_NE(PlatformReplaceFile(temp.c_str(), target.c_str()), PlatformFailure::kNone);
    }
    EXPECT_EQ(ReadFileBytes(target), (Bytes{1, 2}));
    EXPECT_EQ(PlatformReplaceFile(temp.c_str(), target.c_str()), PlatformFailure::kNone);
    EXPECT_EQ(ReadFileBytes(target), (Bytes{3, 4}));
    EXPECT_FALSE(FileExists(temp));

    // A target taken by another program between the probe and the move is reported as held;
    // the backup made for it and the temporary file go again.
    std::string pendingTemp;
    {
        PendingOutput pending;
        ASSERT_EQ(PrepareOutput(OutputTarget{OutputKind::kCopy, target, nullptr}, &pending),
                  OutputFailure::kNone);
        pendingTemp = pending.tempPath;
        ASSERT_EQ(std::fwrite("\x05\x06", 1, 2, pending.stream.get()), 2u);
        HeldFile held(target, FILE_SHARE_READ);
        ASSERT_TRUE(held.held());
        EXPECT_EQ(CommitOutput(&pending), OutputFailure::kHeld);
    }
    EXPECT_EQ(ReadFileBytes(target), (Bytes{3, 4}));
    EXPECT_FALSE(FileExists(pendingTemp));
    EXPECT_FALSE(FileExists(target + ".org"));
}

TEST(FileInUse, TheWindowShowsABoxWithRetryAndCancelAndThePathWithTheLockText) {
    const std::string caption = LoadText(103);
    // A path that does not exist stays as given but for the drive letter.
    const std::string text = "C:\\art\\sign.tga" + LoadText(303);
    MessageBoxWatcher watcher(caption);
    EXPECT_FALSE(ShowTargetInUseMessage(nullptr, "c:\\art\\sign.tga"));
    const SeenBox& seen = watcher.Join();
    ASSERT_TRUE(seen.found);
    EXPECT_FALSE(seen.owned);
    EXPECT_EQ(seen.buttons, 2);
    EXPECT_TRUE(seen.hasRetry);
    EXPECT_EQ(seen.text, text);
}

// The console program has no message box: it prints the window's words as one line, goes on,
// and ends with exit status 1.
TEST(FileInUse, TheConsoleProgramPrintsALineAndExitsWithOne) {
    TempDir dir;
    const std::string picture = dir.File("pic.tga");
    Bytes pixels = PatternRgba(2, 2, true);
    ASSERT_EQ(SaveTga(2, 2, pixels.data(), picture.c_str()), 0);
    const std::string target = dir.File("pic.bmp");
    WriteFileBytes(target, {1, 2, 3});
    HeldFile held(target, 0);
    ASSERT_TRUE(held.held());

    // cmd.exe drops the first and the last quote of the line: one more pair keeps the others.
    const CommandResult run = RunCommand("\"\"" + std::string(VELLUMAR_CLI_PATH) +
                                         "\" --convert=bmp \"" + picture + "\"\"");
    EXPECT_EQ(run.exitCode, 1) << run.output;
    // The console program writes UTF-8 (here into a pipe), the texts too.
    std::string line =
        LowerCasePathForNames(target.c_str()) + LoadTextUtf8(303, UiLanguage::kJapanese);
    std::replace(line.begin(), line.end(), '\n', ' ');
    EXPECT_NE(run.output.find(line + "\r\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("failed: " + picture), std::string::npos) << run.output;
    EXPECT_FALSE(FileExists(dir.File("pic.x")));
}

}  // namespace
