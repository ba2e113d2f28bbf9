// The Windows UI font names the program's dialogs and controls ask for must draw Japanese, or
// the texts show as boxes. Under Wine that needs a CJK font installed and reachable under these
// names (scripts/wine-env maps them to IPA Gothic).
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace {

// True when the font called `face` has a glyph for every character of `text`.
bool FontDrawsAll(const char* face, const std::wstring& text) {
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HFONT font =
        CreateFontA(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                    OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, face);
    HGDIOBJ old = SelectObject(dc, font);
    std::wstring indices(text.size(), L'\0');
    const DWORD got =
        GetGlyphIndicesW(dc, text.c_str(), static_cast<int>(text.size()),
                         reinterpret_cast<WORD*>(indices.data()), GGI_MARK_NONEXISTING_GLYPHS);
    bool all = got == text.size();
    for (wchar_t index : indices) {
        if (static_cast<WORD>(index) == 0xFFFF) all = false;
    }
    SelectObject(dc, old);
    DeleteObject(font);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return all;
}

TEST(WindowsFonts, UiFontNamesDrawJapanese) {
    // Kana, kanji and full-width punctuation from the program's own texts.
    const std::wstring sample =
        L"\x51E6\x7406\x304C\x5B8C\x4E86\x3057\x307E\x3057\x305F\x3002"
        L"\x6210\x529F\xFF1A\x30D0\x30FC\x30B8\x30E7\x30F3";
    for (const char* face :
         {"MS UI Gothic", "MS Shell Dlg", "MS Shell Dlg 2", "MS Gothic", "MS PGothic", "Tahoma"}) {
        SCOPED_TRACE(face);
        EXPECT_TRUE(FontDrawsAll(face, sample));
    }
}

}  // namespace
