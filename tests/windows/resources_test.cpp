// The English resources beside the Japanese ones: the same menu commands and dialogs, texts in
// plain ASCII, and dialog layouts in both languages in which every text fits its control, every
// picture its frame and every control the dialog, measured with the dialog's own font; and the
// pictures of the help pages that the README shows.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "base/utf8_text.h"
#include "engine/picture_formats.h"
#include "shell/resources/resource_ids.h"
#include "strings/option_words.h"
#include "tests/windows/shell/shell_test_support.h"

namespace {

constexpr WORD kEnglish = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
constexpr WORD kJapanese = MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT);
// RT_MENU and RT_DIALOG for the wide functions.
const LPCWSTR kMenuType = MAKEINTRESOURCEW(4);
const LPCWSTR kDialogType = MAKEINTRESOURCEW(5);
constexpr int kDialogs[] = {IDD_ABOUTBOX,   IDD_HELP_CONVERT, IDD_HELP_ACCESSORY,
                            IDD_HELP_USAGE, IDD_HELP_EFFECT,  IDD_RESULTS};

const void* Resource(LPCWSTR type, int id, WORD language) {
    const HMODULE module = GetModuleHandleW(nullptr);
    const HRSRC found = FindResourceExW(module, type, MAKEINTRESOURCEW(id), language);
    return found != nullptr ? LockResource(LoadResource(module, found)) : nullptr;
}

std::wstring TextOf(HWND window) {
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(
        static_cast<size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

std::string Shown(const std::wstring& text) {
    return Utf8OfWide(text.data(), text.size());
}

bool IsAscii(const std::wstring& text) {
    for (const wchar_t c : text) {
        if (c >= 0x80) return false;
    }
    return true;
}

// The width and height a static control's text needs in its own font, wrapped at the control's
// width as the control wraps it.
SIZE NeededExtent(HWND control, const std::wstring& text, int width) {
    const HDC dc = GetDC(control);
    const HGDIOBJ previous =
        SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
    RECT needed = {0, 0, width, 0};
    DrawTextW(dc, text.c_str(), -1, &needed, DT_CALCRECT | DT_WORDBREAK);
    SelectObject(dc, previous);
    ReleaseDC(control, dc);
    return SIZE{needed.right, needed.bottom};
}

// Reads a little-endian WORD or DWORD of a resource, which need not be aligned for it.
template <typename T>
T ReadAt(const BYTE* at) {
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

// Steps over a template's name-or-ordinal field (empty, 0xFFFF and an ordinal, or a string).
const BYTE* SkipNameOrOrdinal(const BYTE* at) {
    const WORD first = ReadAt<WORD>(at);
    if (first == 0) return at + 2;
    if (first == 0xFFFF) return at + 4;
    while (ReadAt<WORD>(at) != 0) at += 2;
    return at + 2;
}

// The rectangles, in dialog units, that an extended dialog template gives its controls, in
// their order: the frames the controls are meant to fill, whatever size they take afterwards.
std::vector<RECT> TemplateItemFrames(const void* resource) {
    const auto* start = static_cast<const BYTE*>(resource);
    std::vector<RECT> frames;
    EXPECT_EQ(ReadAt<WORD>(start + 2), 0xFFFF) << "not an extended dialog template";
    const DWORD style = ReadAt<DWORD>(start + 12);
    const WORD count = ReadAt<WORD>(start + 16);
    const BYTE* at = start + 26;
    at = SkipNameOrOrdinal(at);                              // menu
    at = SkipNameOrOrdinal(at);                              // class
    at = SkipNameOrOrdinal(at);                              // caption
    if (style & DS_SETFONT) at = SkipNameOrOrdinal(at + 6);  // size, weight, italic, charset
    for (WORD i = 0; i < count; ++i) {
        at = start + ((at - start + 3) & ~3);  // each item starts on a DWORD
        const BYTE* rect = at + 12;            // after the help id, extended style and style
        frames.push_back(RECT{ReadAt<SHORT>(rect), ReadAt<SHORT>(rect + 2),
                              ReadAt<SHORT>(rect) + ReadAt<SHORT>(rect + 4),
                              ReadAt<SHORT>(rect + 2) + ReadAt<SHORT>(rect + 6)});
        at = SkipNameOrOrdinal(rect + 12);  // class, after the id
        at = SkipNameOrOrdinal(at);         // text
        at += 2 + ReadAt<WORD>(at);         // creation data
    }
    return frames;
}

// The size of the bitmap a picture control shows.
SIZE BitmapSize(HWND control) {
    const auto bitmap =
        reinterpret_cast<HBITMAP>(SendMessageW(control, STM_GETIMAGE, IMAGE_BITMAP, 0));
    BITMAP info = {};
    if (bitmap == nullptr || GetObjectW(bitmap, sizeof info, &info) == 0) return SIZE{0, 0};
    return SIZE{info.bmWidth, info.bmHeight};
}

// The dialogs the README shows, by id, as file names.
const char* ScreenshotName(int id) {
    switch (id) {
        case IDD_ABOUTBOX:
            return "about";
        case IDD_HELP_USAGE:
            return "help_usage";
        case IDD_HELP_CONVERT:
            return "help_convert";
        case IDD_HELP_ACCESSORY:
            return "help_accessory";
        case IDD_HELP_EFFECT:
            return "help_effect";
        default:
            return nullptr;
    }
}

// When VELLUMAR_SCREENSHOT_FOLDER names a folder, takes a picture of the dialog as the display
// shows it there: NAME_ja.bmp or NAME_en.bmp.
void MaybeTakeScreenshot(HWND dialog, int id, WORD language) {
    const char* folder = std::getenv("VELLUMAR_SCREENSHOT_FOLDER");
    const char* name = ScreenshotName(id);
    if (folder == nullptr || *folder == '\0' || name == nullptr) return;
    ShowWindow(dialog, SW_SHOW);
    const std::string path =
        std::string(folder) + "\\" + name + (language == kEnglish ? "_en.bmp" : "_ja.bmp");
    CaptureWindowAsShown(dialog, path);
    EXPECT_TRUE(Exists(path)) << path;
}

INT_PTR CALLBACK IdleDialogProc(HWND, UINT message, WPARAM, LPARAM) {
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

// The menu's command ids and texts, depth first; a separator is neither.
void CollectMenu(HMENU menu, std::set<UINT>* ids, std::vector<std::wstring>* texts) {
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        if (GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_SEPARATOR) continue;
        wchar_t text[256] = L"";
        GetMenuStringW(menu, static_cast<UINT>(i), text, 256, MF_BYPOSITION);
        texts->push_back(text);
        if (const HMENU sub = GetSubMenu(menu, i)) {
            CollectMenu(sub, ids, texts);
        } else {
            ids->insert(GetMenuItemID(menu, i));
        }
    }
}

}  // namespace

TEST(EnglishResources, TheMenuHasEveryCommandOfTheJapaneseOneInEnglish) {
    const void* english = Resource(kMenuType, IDR_MAIN_MENU, kEnglish);
    const void* japanese = Resource(kMenuType, IDR_MAIN_MENU, kJapanese);
    ASSERT_NE(english, nullptr);
    ASSERT_NE(japanese, nullptr);
    const HMENU englishMenu = LoadMenuIndirectW(english);
    const HMENU japaneseMenu = LoadMenuIndirectW(japanese);
    std::set<UINT> englishIds, japaneseIds;
    std::vector<std::wstring> englishTexts, japaneseTexts;
    CollectMenu(englishMenu, &englishIds, &englishTexts);
    CollectMenu(japaneseMenu, &japaneseIds, &japaneseTexts);
    EXPECT_EQ(englishIds, japaneseIds);
    EXPECT_EQ(englishTexts.size(), japaneseTexts.size());
    for (const std::wstring& text : englishTexts) {
        EXPECT_FALSE(text.empty());
        EXPECT_TRUE(IsAscii(text)) << Shown(text);
    }
    DestroyMenu(englishMenu);
    DestroyMenu(japaneseMenu);
}

// Every dialog in both languages, as the dialog manager lays it out with the font the template
// asks for: every line of every text shows whole in its control (measured as the control wraps
// it), every picture fits its frame, no control covers another or leaves the dialog, and the
// English texts are plain ASCII. Run under each locale the tests use, since the fonts Wine picks
// for the template's font name follow the locale.
TEST(DialogLayout, EveryLineShowsWholeAndEveryPictureFitsItsFrameInBothLanguages) {
    const HMODULE module = GetModuleHandleW(nullptr);
    for (const WORD language : {kJapanese, kEnglish}) {
        for (const int id : kDialogs) {
            SCOPED_TRACE(std::to_string(id) + (language == kEnglish ? " English" : " Japanese"));
            const auto* resource =
                static_cast<const DLGTEMPLATE*>(Resource(kDialogType, id, language));
            ASSERT_NE(resource, nullptr);
            const std::vector<RECT> frames = TemplateItemFrames(resource);
            const HWND dialog =
                CreateDialogIndirectParamW(module, resource, nullptr, IdleDialogProc, 0);
            ASSERT_NE(dialog, nullptr);
            if (language == kEnglish) {
                EXPECT_TRUE(IsAscii(TextOf(dialog)));
            }
            RECT client;
            GetClientRect(dialog, &client);
            std::vector<RECT> boxes;
            size_t index = 0;
            for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr;
                 child = GetWindow(child, GW_HWNDNEXT), ++index) {
                ASSERT_LT(index, frames.size());
                RECT frame = frames[index];
                MapDialogRect(dialog, &frame);
                RECT box;
                GetWindowRect(child, &box);
                MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&box), 2);
                const std::wstring text = TextOf(child);
                SCOPED_TRACE("control " + std::to_string(index) + " " + Shown(text));
                EXPECT_TRUE(box.left >= 0 && box.top >= 0 && box.right <= client.right &&
                            box.bottom <= client.bottom)
                    << "control outside the dialog";
                for (const RECT& other : boxes) {
                    RECT both;
                    EXPECT_FALSE(IntersectRect(&both, &box, &other)) << "covers another control";
                }
                boxes.push_back(box);
                wchar_t className[32] = L"";
                GetClassNameW(child, className, 32);
                if (lstrcmpiW(className, L"Static") != 0) continue;
                if ((GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_BITMAP) {
                    const SIZE picture = BitmapSize(child);
                    EXPECT_GT(picture.cx, 0);
                    EXPECT_LE(picture.cx, frame.right - frame.left)
                        << "picture wider than its frame";
                    EXPECT_LE(picture.cy, frame.bottom - frame.top)
                        << "picture taller than its frame";
                    continue;
                }
                if (language == kEnglish) {
                    EXPECT_TRUE(IsAscii(text));
                }
                if (text.empty()) continue;
                const SIZE needed = NeededExtent(child, text, box.right - box.left);
                EXPECT_LE(needed.cx, box.right - box.left) << "a word wider than its control";
                EXPECT_LE(needed.cy, box.bottom - box.top) << "more lines than its control shows";
            }
            EXPECT_EQ(index, frames.size());
            MaybeTakeScreenshot(dialog, id, language);
            DestroyWindow(dialog);
        }
    }
}

// Each help page as built shows the paragraphs of its options from the option words' table, in
// the table's order, every line of a paragraph as one control, in both languages.
TEST(HelpPages, ShowTheTablesParagraphsOfTheirOptionsInItsOrder) {
    const struct {
        int id;
        HelpPage page;
    } pages[] = {{IDD_HELP_USAGE, HelpPage::kUsage},
                 {IDD_HELP_CONVERT, HelpPage::kConvert},
                 {IDD_HELP_ACCESSORY, HelpPage::kAccessory},
                 {IDD_HELP_EFFECT, HelpPage::kEffect}};
    const HMODULE module = GetModuleHandleW(nullptr);
    for (const WORD language : {kJapanese, kEnglish}) {
        const UiLanguage words =
            language == kEnglish ? UiLanguage::kEnglish : UiLanguage::kJapanese;
        for (const auto& page : pages) {
            SCOPED_TRACE(std::to_string(page.id) +
                         (language == kEnglish ? " English" : " Japanese"));
            const auto* resource =
                static_cast<const DLGTEMPLATE*>(Resource(kDialogType, page.id, language));
            ASSERT_NE(resource, nullptr);
            const HWND dialog =
                CreateDialogIndirectParamW(module, resource, nullptr, IdleDialogProc, 0);
            ASSERT_NE(dialog, nullptr);
            std::vector<std::string> shown;
            for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr;
                 child = GetWindow(child, GW_HWNDNEXT)) {
                shown.push_back(Shown(TextOf(child)));
            }
            DestroyWindow(dialog);
            size_t next = 0;
            int paragraphs = 0;
            for (const OptionWords& option : AllOptionWords()) {
                if (option.page != page.page) continue;
                SCOPED_TRACE(option.key);
                std::vector<std::string> lines;
                std::string line;
                for (const char* c = OptionPageParagraph(option, words); *c != '\0'; ++c) {
                    if (*c != '\n') {
                        line += *c;
                        continue;
                    }
                    lines.push_back(line);
                    line.clear();
                }
                lines.push_back(line);
                size_t at = next;
                while (at < shown.size() && shown[at] != lines[0]) ++at;
                ASSERT_LT(at, shown.size()) << "\"" << lines[0] << "\" missing, or before the "
                                            << "paragraph it follows";
                for (size_t i = 0; i < lines.size(); ++i) {
                    ASSERT_LT(at + i, shown.size());
                    EXPECT_EQ(shown[at + i], lines[i]);
                }
                next = at + lines.size();
                ++paragraphs;
            }
            EXPECT_GT(paragraphs, 0);
        }
    }
}

// The usage page's first line tells which pictures may be dropped: every format that is read,
// on one line of its control and inside the dialog, in both languages.
TEST(UsagePage, ItsFirstLineNamesEveryReadFormatAndFitsOnOneLine) {
    const HMODULE module = GetModuleHandleW(nullptr);
    for (const WORD language : {kJapanese, kEnglish}) {
        SCOPED_TRACE(language);
        const auto* page =
            static_cast<const DLGTEMPLATE*>(Resource(kDialogType, IDD_HELP_USAGE, language));
        ASSERT_NE(page, nullptr);
        const HWND dialog = CreateDialogIndirectParamW(module, page, nullptr, IdleDialogProc, 0);
        ASSERT_NE(dialog, nullptr);
        const HWND line = GetWindow(dialog, GW_CHILD);
        ASSERT_NE(line, nullptr);
        const std::wstring text = TextOf(line);
        SCOPED_TRACE(Shown(text));
        for (const PictureFormat& format : PictureFormats()) {
            if (format.reader == nullptr) continue;
            EXPECT_NE(Shown(text).find(format.name), std::string::npos) << format.name;
        }
        RECT client, box;
        GetClientRect(dialog, &client);
        GetWindowRect(line, &box);
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&box), 2);
        EXPECT_LE(box.right, client.right);
        const SIZE needed = NeededExtent(line, text, box.right - box.left);
        EXPECT_LE(needed.cx, box.right - box.left);
        EXPECT_LE(needed.cy, box.bottom - box.top) << "wrapped";
        DestroyWindow(dialog);
    }
}
