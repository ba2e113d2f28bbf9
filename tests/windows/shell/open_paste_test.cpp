// ファイル → 開く and ファイル → 貼り付け: the open dialog's selection read back, the clipboard's
// device-independent bitmaps decoded, and both commands driven through the real common dialogs:
// the chosen pictures converted as one drop, a PNG and a 32-bit bitmap with alpha pasted, saved
// where the save dialog is told and converted, and both folders remembered in the option file.
// The saved pictures are left in VELLUMAR_PASTE_FOLDER (when set) for a check with Pillow.
#include <windows.h>
// Needs the declarations of windows.h.
#include <commdlg.h>
#include <dlgs.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/utf8_text.h"
#include "image/png_file.h"
#include "shell/option_store.h"
#include "shell/picture_commands.h"
#include "shell/resources/resource_ids.h"
#include "strings/string_ids.h"
#include "tests/windows/shell/shell_test_support.h"

namespace {

// The pattern every pasted test picture shows, as the Pillow check computes it too.
void PatternPixel(int x, int y, uint8_t* rgba) {
    rgba[0] = static_cast<uint8_t>(x * 40);
    rgba[1] = static_cast<uint8_t>(y * 60 + 10);
    rgba[2] = 200;
    rgba[3] = static_cast<uint8_t>(255 - (x + y) * 30);
}
constexpr int kPatternWidth = 5;
constexpr int kPatternHeight = 3;

void Put32(std::string& bytes, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>(value >> (8 * i)));
}
void Put16(std::string& bytes, uint16_t value) {
    bytes.push_back(static_cast<char>(value));
    bytes.push_back(static_cast<char>(value >> 8));
}

struct DibHeaderForm {
    uint32_t headerSize;  // 40, 108 or 124
    uint16_t bits;
    uint32_t compression;
    bool topDown;
    uint32_t alphaMask;  // written into a V4/V5 header
};

// A packed bitmap of the pattern in the given form (32, 24 or 16 bits a pixel).
std::string PatternDib(const DibHeaderForm& form, bool withAlpha = true) {
    std::string bytes;
    Put32(bytes, form.headerSize);
    Put32(bytes, kPatternWidth);
    Put32(bytes, static_cast<uint32_t>(form.topDown ? -kPatternHeight : kPatternHeight));
    Put16(bytes, 1);
    Put16(bytes, form.bits);
    Put32(bytes, form.compression);
    const size_t stride = (kPatternWidth * form.bits + 31) / 32 * 4;
    Put32(bytes, static_cast<uint32_t>(stride * kPatternHeight));
    Put32(bytes, 2835);
    Put32(bytes, 2835);
    Put32(bytes, 0);
    Put32(bytes, 0);
    const uint32_t masks16[3] = {0xF800, 0x07E0, 0x001F};
    const uint32_t masks32[4] = {0x00FF0000, 0x0000FF00, 0x000000FF, form.alphaMask};
    if (form.headerSize >= 108) {
        for (int i = 0; i < 4; ++i)
            Put32(bytes, form.bits == 16 ? (i < 3 ? masks16[i] : 0) : masks32[i]);
        bytes.append(form.headerSize - 56, '\0');  // colour space and the rest: unused here
    } else if (form.compression == BI_BITFIELDS) {
        for (int i = 0; i < 3; ++i) Put32(bytes, form.bits == 16 ? masks16[i] : masks32[i]);
    }
    for (int row = 0; row < kPatternHeight; ++row) {
        const int y = form.topDown ? row : kPatternHeight - 1 - row;
        std::string line;
        for (int x = 0; x < kPatternWidth; ++x) {
            uint8_t p[4];
            PatternPixel(x, y, p);
            if (form.bits == 32) {
                line += {static_cast<char>(p[2]), static_cast<char>(p[1]), static_cast<char>(p[0]),
                         static_cast<char>(withAlpha ? p[3] : 0)};
            } else if (form.bits == 24) {
                line += {static_cast<char>(p[2]), static_cast<char>(p[1]), static_cast<char>(p[0])};
            } else {
                Put16(line,
                      static_cast<uint16_t>((p[0] >> 3) << 11 | (p[1] >> 2) << 5 | p[2] >> 3));
            }
        }
        line.resize(stride, '\0');
        bytes += line;
    }
    return bytes;
}

// The pattern as the decoder must give it back in each form.
std::vector<uint8_t> ExpectedPattern(uint16_t bits, bool alpha) {
    std::vector<uint8_t> pixels;
    for (int y = 0; y < kPatternHeight; ++y) {
        for (int x = 0; x < kPatternWidth; ++x) {
            uint8_t p[4];
            PatternPixel(x, y, p);
            if (bits == 16) {
                // 5-6-5 bits widened back to 0-255, rounded.
                p[0] = static_cast<uint8_t>(((p[0] >> 3) * 255 + 15) / 31);
                p[1] = static_cast<uint8_t>(((p[1] >> 2) * 255 + 31) / 63);
                p[2] = static_cast<uint8_t>(((p[2] >> 3) * 255 + 15) / 31);
            }
            if (!alpha) p[3] = 255;
            pixels.insert(pixels.end(), p, p + 4);
        }
    }
    return pixels;
}

TEST(ClipboardBitmap, DecodesEveryFormItsHeaderNames) {
    const struct {
        const char* what;
        DibHeaderForm form;
        bool alphaWritten;
        bool alphaKept;
    } cases[] = {
        {"V5, 32 bits, bit fields with an alpha mask",
         {124, 32, BI_BITFIELDS, false, 0xFF000000},
         true,
         true},
        {"V5, 32 bits, BI_RGB with an alpha mask", {124, 32, BI_RGB, true, 0xFF000000}, true, true},
        {"V5, 32 bits, no alpha mask", {124, 32, BI_BITFIELDS, false, 0}, true, false},
        {"info, 32 bits, alpha in the fourth byte", {40, 32, BI_RGB, false, 0}, true, true},
        {"info, 32 bits, fourth byte all 0", {40, 32, BI_RGB, false, 0}, false, false},
        {"info, 32 bits, bit fields after the header",
         {40, 32, BI_BITFIELDS, true, 0},
         true,
         false},
        {"info, 24 bits, bottom up", {40, 24, BI_RGB, false, 0}, false, false},
        {"info, 24 bits, top down", {40, 24, BI_RGB, true, 0}, false, false},
        {"info, 16 bits, 5-6-5 bit fields", {40, 16, BI_BITFIELDS, false, 0}, false, false},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.what);
        const std::string dib = PatternDib(entry.form, entry.alphaWritten);
        ClipboardPicture picture;
        ASSERT_TRUE(
            DecodePackedDib(reinterpret_cast<const uint8_t*>(dib.data()), dib.size(), &picture));
        ASSERT_EQ(picture.width, kPatternWidth);
        ASSERT_EQ(picture.height, kPatternHeight);
        EXPECT_TRUE(picture.png.empty());
        const std::vector<uint8_t> expected = ExpectedPattern(entry.form.bits, entry.alphaKept);
        const std::vector<uint8_t> got(picture.pixels.get(),
                                       picture.pixels.get() + expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            if (got[i] != expected[i]) {
                ADD_FAILURE() << "pixel (" << i / 4 % kPatternWidth << ", " << i / 4 / kPatternWidth
                              << ") channel " << i % 4 << ": " << int{got[i]} << ", expected "
                              << int{expected[i]};
                break;
            }
        }
    }
}

TEST(ClipboardBitmap, RefusesWhatItCannotRead) {
    const std::string good = PatternDib({40, 24, BI_RGB, false, 0});
    auto refused = [](std::string bytes) {
        ClipboardPicture picture;
        return !DecodePackedDib(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                                &picture);
    };
    EXPECT_FALSE(refused(good));
    EXPECT_TRUE(refused(good.substr(0, good.size() - 1))) << "short bits";
    EXPECT_TRUE(refused(good.substr(0, 30))) << "short header";
    std::string compressed = good;
    compressed[16] = BI_RLE8;
    EXPECT_TRUE(refused(compressed)) << "compressed";
    std::string huge = good;
    huge[7] = 0x7F;  // width 0x7F000005
    EXPECT_TRUE(refused(huge)) << "too wide";
    std::string empty = good;
    std::memset(&empty[4], 0, 4);
    EXPECT_TRUE(refused(empty)) << "no width";
    std::string odd = good;
    odd[0] = 52;  // no header of that size
    EXPECT_TRUE(refused(odd)) << "unknown header";
}

TEST(OpenSelection, ReadsOneFullPathOrAFolderWithItsNames) {
    const struct {
        std::wstring buffer;
        std::vector<std::string> paths;
    } cases[] = {
        {std::wstring(L"C:\\art\\sign.png\0\0", 17), {"C:\\art\\sign.png"}},
        {std::wstring(L"C:\\art\0a.png\0b c.bmp\0\0", 23), {"C:\\art\\a.png", "C:\\art\\b c.bmp"}},
        {std::wstring(L"C:\\\0a.png\0b.bmp\0\0", 18), {"C:\\a.png", "C:\\b.bmp"}},
        {std::wstring(L"C:\\\x5199\x771F\0\x770B\x677F.png\0\0", 14),
         {"C:\\\xE5\x86\x99\xE7\x9C\x9F\\\xE7\x9C\x8B\xE6\x9D\xBF.png"}},
        {std::wstring(L"\0\0", 2), {}},
    };
    for (const auto& entry : cases) {
        EXPECT_EQ(PathsOfOpenSelection(entry.buffer.data(), entry.buffer.size()), entry.paths);
    }
    EXPECT_EQ(OpenFilterPattern(), L"*.tga;*.bmp;*.png;*.jpg;*.jpeg;*.jpe;*.jfif;*.webp;*.gif");
    SYSTEMTIME time = {};
    time.wYear = 2027;
    time.wMonth = 1;
    time.wDay = 2;
    time.wHour = 3;
    time.wMinute = 4;
    time.wSecond = 5;
    EXPECT_EQ(SuggestedPasteName(time, UiLanguage::kJapanese),
              WideTableString(TableLanguage::kJapanese, IDS_PASTE_NAME_PREFIX) +
                  L"2027-01-02 030405.png");
    EXPECT_EQ(SuggestedPasteName(time, UiLanguage::kEnglish), L"Pasted 2027-01-02 030405.png");
}

// The common dialog's file name box, and its OK.
void AnswerFileDialog(HWND dialog, const std::string& name) {
    SetDlgItemTextA(dialog, cmb13, name.c_str());
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
}

// The folder the dialog shows, in the ANSI code page as the test's paths are.
std::string DialogFolder(HWND dialog) {
    wchar_t folder[MAX_PATH] = L"";
    SendMessageW(dialog, CDM_GETFOLDERPATH, MAX_PATH, reinterpret_cast<LPARAM>(folder));
    char ansi[MAX_PATH * 2] = "";
    WideCharToMultiByte(CP_ACP, 0, folder, -1, ansi, sizeof(ansi), nullptr, nullptr);
    return ansi;
}

// The window with an option file in the test's folder, so the dialogs' folders are kept.
class OpenPasteTest : public MainWindowTest {
  protected:
    void SetUp() override {
        ASSERT_EQ(GetACP(), 932u);
        options_ = dir_.File("vellumar.ini");
        Reopen();
    }

    void Reopen() {
        if (window_ != nullptr && IsWindow(window_)) DestroyWindow(window_);
        WPARAM exitCode = 0;
        TakeQuitMessage(&exitCode);
        window_ = CreateMainWindow(options_.c_str());
        ASSERT_NE(window_, nullptr);
        panel_ = PanelOfWindow(window_);
    }

    // Runs `command` while a watcher answers its file dialog: first `folder` (to go there), then
    // `name`; notes the folder the dialog opened in and the name it suggested.
    void RunWithFileDialog(WORD command, const std::string& folder, const std::string& name) {
        openedIn_.clear();
        suggested_.clear();
        DialogWatcher watcher(
            [&](HWND dialog) {
                openedIn_ = DialogFolder(dialog);
                suggested_ = DialogItemText(dialog, cmb13);
            },
            [&](HWND dialog) {
                if (!folder.empty()) AnswerFileDialog(dialog, folder);
                AnswerFileDialog(dialog, name);
            });
        SendMessageA(window_, WM_COMMAND, command, 0);
        EXPECT_TRUE(watcher.Finish()) << "no file dialog";
        WaitForBatches(window_);
    }

    static void PutOnClipboard(HWND owner, UINT format, const std::string& bytes) {
        ASSERT_TRUE(OpenClipboard(owner));
        EmptyClipboard();
        const HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
        std::memcpy(GlobalLock(memory), bytes.data(), bytes.size());
        GlobalUnlock(memory);
        EXPECT_NE(SetClipboardData(format, memory), nullptr);
        CloseClipboard();
    }

    AnsiTempDir dir_;
    std::string options_;
    std::string openedIn_;
    std::string suggested_;
};

TEST_F(OpenPasteTest, OpenConvertsTheChosenPicturesAsOneDropAndKeepsTheFolder) {
    const std::string folder = dir_.File("pictures");
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    WriteBytes(folder + "\\one.bmp", SmallBmp(2, 2));
    WriteBytes(folder + "\\two.bmp", SmallBmp(3, 2));
    WriteBytes(folder + "\\left.bmp", SmallBmp(3, 2));
    RunWithFileDialog(IDM_OPEN, folder, "\"one.bmp\" \"two.bmp\"");
    EXPECT_TRUE(Exists(folder + "\\one.x"));
    EXPECT_TRUE(Exists(folder + "\\two.x"));
    EXPECT_FALSE(Exists(folder + "\\left.x"));
    EXPECT_EQ(StatusText(*panel_), TableString(IDS_DONE_PREFIX) + "2 / 2");

    // The folder is kept in the option file and the next dialog opens in it.
    Reopen();
    EXPECT_EQ(LoadRememberedFolders(options_).open, folder);
    RunWithFileDialog(IDM_OPEN, "", "left.bmp");
    EXPECT_EQ(AsciiLower(openedIn_), AsciiLower(folder));
    EXPECT_TRUE(Exists(folder + "\\left.x"));
    EXPECT_EQ(StatusText(*panel_), TableString(IDS_DONE_PREFIX) + "1 / 1");
}

// A PNG on the clipboard is saved as it is; a 32-bit bitmap with alpha is saved as a PNG of its
// pixels and alpha. Each is converted as a drop of that one picture, and the save dialog
// suggests a name from the date and time and opens in the folder used last.
TEST_F(OpenPasteTest, PasteSavesTheClipboardsPictureAndConvertsIt) {
    const std::string folder = dir_.File("pasted");
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    // A PNG file of the pattern, written by the program's own writer.
    const std::vector<uint8_t> pattern = ExpectedPattern(32, true);
    std::vector<uint8_t> written = pattern;  // the writer may rearrange its block
    const std::string source = dir_.File("source.png");
    ASSERT_EQ(SavePng(kPatternWidth, kPatternHeight, written.data(), source.c_str()), kImageOk);
    const std::string png = ReadBytes(source);

    PutOnClipboard(window_, RegisterClipboardFormatA("PNG"), png);
    RunWithFileDialog(IDM_PASTE, folder, "from-png.png");
    EXPECT_EQ(suggested_.rfind(TableString(IDS_PASTE_NAME_PREFIX), 0), 0u) << suggested_;
    EXPECT_EQ(suggested_.size(), TableString(IDS_PASTE_NAME_PREFIX).size() + 21) << suggested_;
    EXPECT_EQ(ReadBytes(folder + "\\from-png.png"), png);
    EXPECT_TRUE(Exists(folder + "\\from-png.x"));
    EXPECT_EQ(StatusText(*panel_), TableString(IDS_DONE_PREFIX) + "1 / 1");

    // Without a PNG, the bitmap with alpha; the dialog opens where the last picture went.
    PutOnClipboard(window_, CF_DIBV5, PatternDib({124, 32, BI_BITFIELDS, false, 0xFF000000}));
    RunWithFileDialog(IDM_PASTE, "", "from-dib");
    EXPECT_EQ(AsciiLower(openedIn_), AsciiLower(folder));
    const std::string saved = folder + "\\from-dib.png";  // the extension added
    const PictureResult read = LoadPng(saved.c_str());
    ASSERT_EQ(read.code, kImageOk);
    ASSERT_EQ(read.width, kPatternWidth);
    ASSERT_EQ(read.height, kPatternHeight);
    EXPECT_EQ(std::vector<uint8_t>(read.pixels.get(), read.pixels.get() + pattern.size()), pattern);
    EXPECT_TRUE(Exists(folder + "\\from-dib.x"));
    Reopen();
    EXPECT_EQ(LoadRememberedFolders(options_).paste, folder);

    // For the check with another decoder.
    if (const char* keep = std::getenv("VELLUMAR_PASTE_FOLDER"); keep != nullptr && *keep) {
        CreateDirectoryA(keep, nullptr);
        for (const char* name : {"from-png.png", "from-dib.png"}) {
            CopyFileA((folder + "\\" + name).c_str(), (std::string(keep) + "\\" + name).c_str(),
                      FALSE);
        }
    }
}

// An empty clipboard, or one with text only: a box says there is no picture, and nothing is
// asked or written.
TEST_F(OpenPasteTest, PasteWithoutAPictureSaysSo) {
    PutOnClipboard(window_, CF_TEXT, std::string("words\0", 6));
    std::string text;
    HWND owner = nullptr;
    DialogWatcher watcher(
        [&](HWND dialog) {
            text = DialogItemText(dialog, 0xFFFF);
            owner = GetWindow(dialog, GW_OWNER);
        },
        [](HWND dialog) { PostMessageA(dialog, WM_COMMAND, IDOK, 0); });
    SendMessageA(window_, WM_COMMAND, IDM_PASTE, 0);
    EXPECT_TRUE(watcher.Finish());
    EXPECT_EQ(text, TableString(IDS_PASTE_NO_PICTURE));
    EXPECT_EQ(owner, window_);
    EXPECT_FALSE(BatchInProgress(window_));
}

}  // namespace
