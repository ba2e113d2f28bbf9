// The English resources beside the Japanese ones: the same menu commands and dialogs, texts in
// plain ASCII, and dialog layouts in which every text fits its control and every control the
// dialog, measured with the dialog's own font.
#include <gtest/gtest.h>
#include <windows.h>

#include <set>
#include <string>
#include <vector>

#include "engine/picture_formats.h"
#include "image/utf8_text.h"
#include "shell/resources/resource_ids.h"

namespace {

constexpr WORD kEnglish = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
constexpr WORD kJapanese = MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT);
// RT_MENU and RT_DIALOG for the wide functions.
const LPCWSTR kMenuType = MAKEINTRESOURCEW(4);
const LPCWSTR kDialogType = MAKEINTRESOURCEW(5);
constexpr int kDialogs[] = {IDD_ABOUTBOX, IDD_HELP_CONVERT, IDD_HELP_ACCESSORY, IDD_HELP_USAGE,
                            IDD_HELP_EFFECT};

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
    const void* english = Resource(kMenuType, IDC_VELLUMAR, kEnglish);
    const void* japanese = Resource(kMenuType, IDC_VELLUMAR, kJapanese);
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

TEST(EnglishResources, EveryDialogExistsInBothLanguagesAndNoEnglishTextIsClipped) {
    const HMODULE module = GetModuleHandleW(nullptr);
    for (const int id : kDialogs) {
        SCOPED_TRACE(id);
        ASSERT_NE(Resource(kDialogType, id, kJapanese), nullptr);
        const auto* english = static_cast<const DLGTEMPLATE*>(Resource(kDialogType, id, kEnglish));
        ASSERT_NE(english, nullptr);
        const HWND dialog = CreateDialogIndirectParamW(module, english, nullptr, IdleDialogProc, 0);
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(IsAscii(TextOf(dialog)));
        RECT client;
        GetClientRect(dialog, &client);
        int texts = 0;
        for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr;
             child = GetWindow(child, GW_HWNDNEXT)) {
            RECT box;
            GetWindowRect(child, &box);
            MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&box), 2);
            const std::wstring text = TextOf(child);
            SCOPED_TRACE(Shown(text));
            EXPECT_TRUE(box.left >= 0 && box.top >= 0 && box.right <= client.right &&
                        box.bottom <= client.bottom)
                << "control outside the dialog";
            const bool bitmap = (GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_BITMAP;
            if (text.empty() || bitmap) continue;
            ++texts;
            EXPECT_TRUE(IsAscii(text));
            const SIZE needed = NeededExtent(child, text, box.right - box.left);
            EXPECT_LE(needed.cx, box.right - box.left) << "too wide";
            EXPECT_LE(needed.cy, box.bottom - box.top) << "too many lines";
        }
        EXPECT_GT(texts, 1);
        DestroyWindow(dialog);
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
