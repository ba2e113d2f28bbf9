// UTF-8 and UTF-16, the two forms a path takes on its way to the Windows wide API: well-formed
// text round-trips, and every malformed form is refused rather than turned into another name.
#include "base/utf8_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

TEST(Utf8Text, WellFormedTextRoundTripsWithItsUtf16Length) {
    struct Case {
        const char* what;
        std::string utf8;
        std::u16string utf16;
    };
    // The surrogate pair shows why lengths are counted in UTF-16 units: U+1F5BC is four bytes but
    // two units, D83D DDBC. The edges sit where the encoded length changes, and their 15 bytes
    // become 7 units.
    const Case cases[] = {
        {"empty", "", u""},
        {"ascii path", "C:\\art\\Sign.PNG", u"C:\\art\\Sign.PNG"},
        {"two bytes", "caf\xC3\xA9", u"caf\u00E9"},
        {"three bytes, 表 and ｱ", "\xE8\xA1\xA8\xEF\xBD\xB1", u"\u8868\uFF71"},
        {"four bytes, a surrogate pair", "\xF0\x9F\x96\xBC", u"\U0001F5BC"},
        {"edges", "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF\xF4\x8F\xBF\xBF",
         u"\u007F\u0080\u07FF\u0800\uFFFF\U0010FFFF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::u16string utf16;
        // Stops the test on failure, since the checks below need the converted text.
        ASSERT_TRUE(Utf16OfUtf8(c.utf8, &utf16));
        EXPECT_EQ(utf16, c.utf16);
        EXPECT_EQ(Utf16Length(c.utf8), c.utf16.size());
        std::string back;
        ASSERT_TRUE(Utf8OfUtf16(utf16, &back));
        EXPECT_EQ(back, c.utf8);
    }
}

TEST(Utf8Text, MalformedTextIsRefused) {
    struct Case {
        const char* what;
        std::string utf8;
    };
    // An overlong form spells a character in more bytes than it needs: C0 AF would decode to 2F, a
    // slash. ED A0 80 would give the surrogate D800, and F4 90 80 80 would give 110000, one past
    // the last code point.
    const Case cases[] = {
        {"lone continuation byte", "a\x80"},
        {"cut short", "\xE8\xA1"},
        {"cut short by the next character", "\xE8\xA1Z"},
        {"overlong slash", "\xC0\xAF"},
        {"overlong three bytes", "\xE0\x80\xAF"},
        {"overlong four bytes", "\xF0\x80\x80\xAF"},
        {"encoded surrogate", "\xED\xA0\x80"},
        {"above U+10FFFF", "\xF4\x90\x80\x80"},
        {"byte F5", "\xF5\x80\x80\x80"},
        {"byte FF", "\xFF"},
        {"code page 932 表", "\x95\x5C"},
        {"Latin-1 é", "caf\xE9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::u16string utf16;
        EXPECT_FALSE(Utf16OfUtf8(c.utf8, &utf16));
        // SIZE_MAX marks the refusal, as 0 is the valid length of empty text.
        EXPECT_EQ(Utf16Length(c.utf8), SIZE_MAX);
    }
    std::string utf8;
    EXPECT_FALSE(Utf8OfUtf16(u"a\xD800", &utf8)) << "high surrogate at the end";
    EXPECT_FALSE(Utf8OfUtf16(u"\xD800x", &utf8)) << "high surrogate without its pair";
    EXPECT_FALSE(Utf8OfUtf16(u"\xDC00", &utf8)) << "low surrogate alone";
}
