// The two string tables and the choice between them: every entry in both languages, English
// readable under any code page, and LoadTextUtf8 giving each table's own text (on Windows from
// the resources).
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "strings/load_text.h"
#include "strings/string_ids.h"
#include "strings/ui_language.h"
#include "vellumar_version.h"

namespace {

struct TableEntry {
    int id;
    const char* text;
};

constexpr TableEntry kJapanese[] = {
#define VELLUMAR_STRING(id, text) {id, text},
#include "strings/string_table.inc"
#undef VELLUMAR_STRING
};

constexpr TableEntry kEnglish[] = {
#define VELLUMAR_STRING(id, text) {id, text},
#include "strings/string_table_en.inc"
#undef VELLUMAR_STRING
};

template <size_t N>
std::map<int, std::string> ById(const TableEntry (&table)[N]) {
    std::map<int, std::string> byId;
    for (const TableEntry& entry : table) {
        EXPECT_TRUE(byId.emplace(entry.id, entry.text).second) << "id twice: " << entry.id;
    }
    return byId;
}

}  // namespace

TEST(StringTables, EveryJapaneseEntryHasAnEnglishOneInPlainAscii) {
    const std::map<int, std::string> japanese = ById(kJapanese);
    const std::map<int, std::string> english = ById(kEnglish);
    ASSERT_EQ(japanese.size(), english.size());
    for (const auto& [id, text] : japanese) {
        SCOPED_TRACE(id);
        ASSERT_EQ(english.count(id), 1u);
        const std::string& translation = english.at(id);
        EXPECT_FALSE(translation.empty());
        // ASCII has the same bytes in every code page a user may run.
        EXPECT_TRUE(std::all_of(translation.begin(), translation.end(),
                                [](char c) { return static_cast<unsigned char>(c) < 0x80; }));
        // The line breaks are where the message box and the console line expect them.
        EXPECT_EQ(std::count(translation.begin(), translation.end(), '\n'),
                  std::count(text.begin(), text.end(), '\n'));
    }
    EXPECT_EQ(english.at(IDS_WINDOW_CLASS), japanese.at(IDS_WINDOW_CLASS)) << "not a text";
    EXPECT_NE(english.at(IDS_APP_TITLE).find(VELLUMAR_VERSION), std::string::npos);
}

TEST(LoadTextUtf8, GivesEachLanguagesOwnTableInUtf8) {
    for (const TableEntry& entry : kJapanese) {
        EXPECT_EQ(LoadTextUtf8(entry.id, UiLanguage::kJapanese), entry.text) << entry.id;
    }
    for (const TableEntry& entry : kEnglish) {
        EXPECT_EQ(LoadTextUtf8(entry.id, UiLanguage::kEnglish), entry.text) << entry.id;
    }
    EXPECT_EQ(LoadTextUtf8(9999, UiLanguage::kEnglish), "");
    EXPECT_EQ(LoadTextUtf8(IDS_DONE_PREFIX, UiLanguage::kJapanese), "処理が完了しました。成功：");
    EXPECT_EQ(LoadTextUtf8(IDS_DONE_PREFIX, UiLanguage::kEnglish), "Done. Converted: ");
}

TEST(ChooseUiLanguage, JapaneseForAJapaneseUiEnglishOtherwiseUnlessOverridden) {
    struct Case {
        unsigned languageId;
        const char* override;
        UiLanguage expected;
    };
    const Case cases[] = {
        {0x0411, "", UiLanguage::kJapanese},   // Japanese (Japan)
        {0x0011, "", UiLanguage::kJapanese},   // Japanese, no region
        {0x0409, "", UiLanguage::kEnglish},    // English (United States)
        {0x0804, "", UiLanguage::kEnglish},    // Chinese (PRC)
        {0x0404, "", UiLanguage::kEnglish},    // Chinese (Taiwan)
        {0x0412, "", UiLanguage::kEnglish},    // Korean
        {0x040C, "", UiLanguage::kEnglish},    // French
        {0x0411, "en", UiLanguage::kEnglish},  // the override wins
        {0x0409, "ja", UiLanguage::kJapanese},
        {0x0409, "JA", UiLanguage::kJapanese},
        {0x0411, "En", UiLanguage::kEnglish},
        {0x0411, "fr", UiLanguage::kJapanese},  // an unknown override is ignored
        {0x0409, "japanese", UiLanguage::kEnglish},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ChooseUiLanguage(c.languageId, c.override), c.expected)
            << std::hex << c.languageId << " " << c.override;
    }
}

// POSIX orders the variables LC_ALL, LC_MESSAGES, LANG; an empty one counts as unset, and a
// locale without one is "C".
TEST(ChooseLocaleLanguage, TheFirstSetVariableDecidesAndOnlyJapaneseIsJapanese) {
    struct Case {
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        UiLanguage expected;
    };
    const Case cases[] = {
        {nullptr, nullptr, "ja_JP.UTF-8", UiLanguage::kJapanese},
        {nullptr, nullptr, "ja_JP.eucJP", UiLanguage::kJapanese},
        {nullptr, nullptr, "ja", UiLanguage::kJapanese},
        {nullptr, nullptr, "ja@cjknarrow", UiLanguage::kJapanese},
        {nullptr, nullptr, "en_US.UTF-8", UiLanguage::kEnglish},
        {nullptr, nullptr, "C.UTF-8", UiLanguage::kEnglish},
        {nullptr, nullptr, "jam_JM", UiLanguage::kEnglish},  // Jamaican, not Japanese
        {nullptr, nullptr, "zh_CN.UTF-8", UiLanguage::kEnglish},
        {nullptr, nullptr, nullptr, UiLanguage::kEnglish},
        {"", "", "", UiLanguage::kEnglish},
        {"C", nullptr, "ja_JP.UTF-8", UiLanguage::kEnglish},  // LC_ALL wins
        {"ja_JP.UTF-8", "C", "en_US.UTF-8", UiLanguage::kJapanese},
        {nullptr, "C", "ja_JP.UTF-8", UiLanguage::kEnglish},  // then LC_MESSAGES
        {nullptr, "ja_JP.UTF-8", "C", UiLanguage::kJapanese},
        {"", "ja_JP.UTF-8", "C", UiLanguage::kJapanese},  // an empty LC_ALL is unset
        {"", "", "ja_JP.UTF-8", UiLanguage::kJapanese},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ChooseLocaleLanguage(c.lcAll, c.lcMessages, c.lang), c.expected)
            << (c.lcAll ? c.lcAll : "(unset)") << " " << (c.lcMessages ? c.lcMessages : "(unset)")
            << " " << (c.lang ? c.lang : "(unset)");
    }
}
