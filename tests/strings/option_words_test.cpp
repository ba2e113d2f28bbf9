// Every option's words: each switch of the option table has its window label and, where the
// command line lists it, its help in both languages, and the help pages, the readmes and the
// command-line help name each option by the window's label (without its keyboard mnemonic).
// The texts are read from the table and the tree (the readmes as the package step writes them),
// so an option left out of any of them fails here.
#include "strings/option_words.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <regex>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "engine/option_table.h"
#include "engine/output_kinds.h"
#include "strings/load_text.h"
#include "strings/ui_language.h"
#include "tests/strings/shipped_text.h"
#include "tests/support/test_support.h"

namespace {

constexpr UiLanguage kLanguages[] = {UiLanguage::kJapanese, UiLanguage::kEnglish};

// What `text` holds from `anchor` on up to `end` (or to its end); empty with a failure when the
// anchor is missing.
std::string Passage(const std::string& text, const std::string& anchor, const std::string& end) {
    const size_t start = text.find(anchor);
    EXPECT_NE(start, std::string::npos) << "no \"" << anchor << "\"";
    if (start == std::string::npos) return std::string();
    const size_t stop = text.find(end, start + anchor.size());
    return text.substr(start, stop == std::string::npos ? std::string::npos : stop - start);
}

// The name the texts give a switch: its group's label or its own, without the mnemonic, and in
// English without the colon that ends a group's label.
std::string Term(const OptionWords& words, UiLanguage language) {
    std::string term = LabelWithoutMnemonic(
        LoadTextUtf8(words.headingId != 0 ? words.headingId : words.labelId, language));
    if (!term.empty() && term.back() == ':') term.pop_back();
    return term;
}

// The text as one line, so that a name may wrap anywhere: in English every run of blanks and line
// breaks as one blank, in Japanese (which wraps without blanks) none at all.
std::string OneLine(const std::string& text, UiLanguage language) {
    std::string joined;
    for (const char c : text) {
        const bool blank = c == ' ' || c == '\n' || c == '\r';
        if (!blank) {
            joined += c;
        } else if (language == UiLanguage::kEnglish && !joined.empty() && joined.back() != ' ') {
            joined += ' ';
        }
    }
    return joined;
}

std::string Lower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// Whether `words` carries its option's help paragraph: a switch named by its own label does, and
// of a group of buttons the first one.
bool CarriesParagraph(const OptionWords& words, std::set<int>* headingsSeen) {
    return words.headingId == 0 || headingsSeen->insert(words.headingId).second;
}

// The lines of a paragraph.
std::vector<std::string> Lines(const char* paragraph) {
    std::vector<std::string> lines;
    std::string_view rest = paragraph;
    for (size_t end = rest.find('\n');; end = rest.find('\n')) {
        lines.emplace_back(rest.substr(0, end));
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    return lines;
}

}  // namespace

TEST(OptionWords, EverySwitchHasItsLabelAndTheListedOnesTheirHelpInBothLanguages) {
    std::set<std::string> keys;
    std::set<int> labels;
    for (const OptionWords& words : AllOptionWords()) {
        SCOPED_TRACE(words.key);
        EXPECT_NE(FindOptionSwitch(words.key), nullptr) << "words for no switch";
        EXPECT_TRUE(keys.insert(words.key).second) << "words twice";
        EXPECT_TRUE(labels.insert(words.labelId).second) << "label twice";
        for (const UiLanguage language : kLanguages) {
            EXPECT_FALSE(LoadTextUtf8(words.labelId, language).empty());
            if (words.headingId != 0) {
                EXPECT_FALSE(LoadTextUtf8(words.headingId, language).empty());
            }
        }
    }
    std::set<std::string> flagsSeen;
    for (const OptionSwitch& option : OptionSwitches()) {
        SCOPED_TRACE(option.key);
        const OptionWords* words = FindOptionWords(option.key);
        ASSERT_NE(words, nullptr) << "a switch without words";
        // The usage text lists a flag once, on its first switch: help anywhere else is never
        // shown, and a listed flag without it would stand there bare.
        const bool listed = option.flag != nullptr && flagsSeen.insert(option.flag).second;
        for (const UiLanguage language : kLanguages) {
            EXPECT_EQ(OptionHelp(*words, language) != nullptr, listed);
        }
    }
}

// The command line's help of a flag names its option as the window does.
TEST(OptionWords, TheCommandLineHelpNamesEachOptionByItsWindowLabel) {
    for (const OptionWords& words : AllOptionWords()) {
        for (const UiLanguage language : kLanguages) {
            const char* help = OptionHelp(words, language);
            if (help == nullptr) continue;
            // A line break inside a label: a blank in English, nothing in Japanese.
            std::string joined;
            for (const char* c = help; *c != '\0'; ++c) {
                if (*c != '\n') {
                    joined += *c;
                } else if (language == UiLanguage::kEnglish) {
                    joined += ' ';
                }
            }
            const std::string term = Term(words, language);
            EXPECT_NE(Lower(joined).find(Lower(term)), std::string::npos)
                << words.key << ": \"" << help << "\" does not name \"" << term << "\"";
        }
    }
}

// The window's panel (shell/option_panel.cpp, read as the source of its table of controls) shows
// each switch with the table's label and each group's heading label with the table's heading:
// the label a text names an option by is the one the window shows. Each switch of the table
// has its row in the panel, and each keyed row of the panel its words.
TEST(OptionWords, ThePanelShowsEverySwitchWithItsLabelAndEveryGroupWithItsHeading) {
    const std::string source = ShippedText("shell/option_panel.cpp");
    const std::string table = Passage(source, "kControls[] = {", "\n};");
    // {&OptionPanel::member, kind, style, textId, x, y, width, height, id, checked, key}
    const std::regex row(R"re(\{&OptionPanel::\w+,\s*(\w+),[^,]*,\s*(\d+),(?:[^,]*,){6}\s*)re"
                         R"re((?:nullptr|"(\w+)")\})re");
    std::set<std::string> rowsFound;
    // The text id of a label, or of a check box, which heads the buttons after it (the texture's
    // shape: a check box with its radios).
    int pendingHeading = 0;
    std::set<int> labelsSeen;  // a button added after the others joins an earlier label's group
    for (std::sregex_iterator match(table.begin(), table.end(), row), end; match != end; ++match) {
        const int textId = std::stoi((*match)[2]);
        if ((*match)[1] == "kLabel") {
            pendingHeading = textId;
            labelsSeen.insert(textId);
            continue;
        }
        const std::string key = (*match)[3];
        SCOPED_TRACE(key);
        rowsFound.insert(key);
        const OptionWords* words = FindOptionWords(key);
        ASSERT_NE(words, nullptr) << "a panel row without words";
        EXPECT_EQ(words->labelId, textId) << "the panel shows another label";
        if (words->headingId != 0) {
            EXPECT_TRUE(words->headingId == pendingHeading || labelsSeen.count(words->headingId))
                << "the panel heads it with another label";
        } else {
            pendingHeading = (*match)[1] == "kCheckBox" ? textId : 0;
        }
    }
    for (const OptionWords& words : AllOptionWords()) {
        EXPECT_TRUE(rowsFound.count(words.key)) << words.key << ": no row in the panel";
    }
}

TEST(LabelWithoutMnemonic, DropsTheMarkerInEitherForm) {
    const struct {
        const char* label;
        const char* plain;
    } cases[] = {
        {"画像を変換(&C)", "画像を変換"},
        {"&Convert picture", "Convert picture"},
        {"Colo&ur the transparent pixels", "Colour the transparent pixels"},
        {"PMXモデル(.pmx)も作成(&P)", "PMXモデル(.pmx)も作成"},
        {"Black && white", "Black & white"},
        {"Create accessory (.x)", "Create accessory (.x)"},
    };
    for (const auto& entry : cases) EXPECT_EQ(LabelWithoutMnemonic(entry.label), entry.plain);
}

// Every option has one help paragraph in each language, on a help page: the build lays the
// pages out from these. Its heading names the option as the window does, 【label】 or [label]
// (a group's label followed by its initial choice), and every line has text.
TEST(HelpPages, EveryOptionHasOneParagraphHeadedByItsWindowLabelInBothLanguages) {
    std::set<int> headingsSeen;
    for (const OptionWords& words : AllOptionWords()) {
        SCOPED_TRACE(words.key);
        const bool carries = CarriesParagraph(words, &headingsSeen);
        EXPECT_EQ(words.page != HelpPage::kNone, carries) << "help page";
        for (const UiLanguage language : kLanguages) {
            const char* paragraph = OptionPageParagraph(words, language);
            EXPECT_EQ(paragraph != nullptr, carries) << "paragraph";
            if (paragraph == nullptr) continue;
            const std::vector<std::string> lines = Lines(paragraph);
            EXPECT_GE(lines.size(), 2u) << "a heading and at least one line";
            const std::string heading =
                (language == UiLanguage::kEnglish ? "[" : "【") + Term(words, language);
            EXPECT_EQ(lines[0].rfind(heading, 0), 0u)
                << "\"" << lines[0] << "\" is not headed \"" << heading << "\"";
            for (const std::string& line : lines) EXPECT_FALSE(line.empty()) << paragraph;
        }
    }
}

// Every option with a help paragraph has its entry in both readmes' option lists, and no other
// switch has one (a group's entry is its first button's). Each entry stands in the readme as the
// package step writes it exactly once, every line of it indented alike, and nothing of the
// sources' markers is left.
TEST(Readmes, CarryEveryOptionsEntryOnceFromTheTable) {
    const struct {
        const char* file;
        UiLanguage language;
    } readmes[] = {
        {"packaging/readme.txt", UiLanguage::kJapanese},
        {"packaging/readme_en.txt", UiLanguage::kEnglish},
    };
    for (const auto& readme : readmes) {
        SCOPED_TRACE(readme.file);
        const std::string text = ShippedText(readme.file);
        EXPECT_EQ(text.find("@option"), std::string::npos);
        EXPECT_EQ(text.find("@VERSION@"), std::string::npos);
        std::set<int> headingsSeen;
        for (const OptionWords& words : AllOptionWords()) {
            SCOPED_TRACE(words.key);
            const bool carries = CarriesParagraph(words, &headingsSeen);
            const char* entry = OptionReadmeEntry(words, readme.language);
            EXPECT_EQ(entry != nullptr, carries) << "readme entry";
            if (entry == nullptr) continue;
            const std::vector<std::string> lines = Lines(entry);
            EXPECT_EQ(lines[0].find_first_not_of(' '), 0u)
                << "the label's line is the entry's least indented";
            for (const std::string& line : lines) {
                EXPECT_FALSE(line.empty()) << entry;
                EXPECT_NE(line.back(), ' ') << line;
            }
            // The entry indented as a whole, at whatever depth its marker stood.
            int places = 0;
            for (std::string indent; indent.size() <= 8; indent += "  ") {
                std::string block = "\n";
                for (const std::string& line : lines) block += indent + line + "\n";
                for (size_t at = text.find(block); at != std::string::npos;
                     at = text.find(block, at + 1)) {
                    ++places;
                }
            }
            EXPECT_EQ(places, 1) << "the entry's place in " << readme.file;
        }
    }
}

// Each entry of the readmes' option lists names its option by the window's label: the Japanese
// one in both readmes (in 「」 in the English one) and the English one beside it in the English
// readme; a group's entry names every button of it too (an English button's label in any case:
// "「右下」 bottom right").
TEST(Readmes, EachOptionsEntryNamesItByItsWindowLabel) {
    const std::span<const OptionWords> all = AllOptionWords();
    for (size_t i = 0; i < all.size(); ++i) {
        const char* japaneseEntry = OptionReadmeEntry(all[i], UiLanguage::kJapanese);
        const char* englishEntryText = OptionReadmeEntry(all[i], UiLanguage::kEnglish);
        if (japaneseEntry == nullptr || englishEntryText == nullptr) continue;
        SCOPED_TRACE(all[i].key);
        const std::string englishEntry = OneLine(englishEntryText, UiLanguage::kEnglish);
        std::vector<std::pair<std::string, std::string>> names = {
            {Term(all[i], UiLanguage::kJapanese), Term(all[i], UiLanguage::kEnglish)}};
        for (size_t j = i;
             all[i].headingId != 0 && j < all.size() && all[j].headingId == all[i].headingId; ++j) {
            names.emplace_back(
                LabelWithoutMnemonic(LoadTextUtf8(all[j].labelId, UiLanguage::kJapanese)),
                LabelWithoutMnemonic(LoadTextUtf8(all[j].labelId, UiLanguage::kEnglish)));
        }
        for (const auto& [inJapanese, inEnglish] : names) {
            EXPECT_NE(std::string_view(japaneseEntry).find(inJapanese), std::string::npos)
                << inJapanese;
            EXPECT_NE(englishEntry.find("「" + inJapanese + "」"), std::string::npos) << inJapanese;
            const bool button = inJapanese != names[0].first;
            const std::string found = button ? Lower(englishEntry) : englishEntry;
            EXPECT_NE(found.find(button ? Lower(inEnglish) : inEnglish), std::string::npos)
                << inEnglish;
        }
    }
}

// The hand-written parts of the readmes (the title, the overview, the notes and the passage on a
// file in use) name every output the engine writes, and the changelog names the options added
// since the first release, every option it gives the flag of by its label, and the menu's words
// for the initial state.
TEST(Readmes, TheOverviewAndNotesNameEveryOutputAndTheChangesTheNewOptions) {
    const struct {
        const char* file;
        std::vector<const char*> sections;
        const char* inUse;  // the passage on a file held open by another program, to inUseEnd
        const char* inUseEnd;
        const char* changes;
        const char* changeStart;  // what begins each change
        const char* resetMenuItem;
        UiLanguage language;
    } readmes[] = {
        {"packaging/readme.txt",
         {"■ 概要", "■ 注意事項"},
         "・上書きするファイルを他のソフトが使用中",
         "\n  ・",
         "■ 更新履歴",
         "\n    ・",
         "設定を初期状態に戻す",
         UiLanguage::kJapanese},
        {"packaging/readme_en.txt",
         {"■ Overview", "■ Notes"},
         "- A file to overwrite is in use",
         "\n  - ",
         "■ Changes",
         "\n    - ",
         "Restore default options",
         UiLanguage::kEnglish},
    };
    for (const auto& readme : readmes) {
        SCOPED_TRACE(readme.file);
        const std::string text = ShippedText(readme.file);
        const std::string title = text.substr(0, text.find("\n■ "));
        std::vector<std::string> parts = {title};
        for (const char* section : readme.sections) parts.push_back(Passage(text, section, "\n■ "));
        parts.push_back(Passage(text, readme.inUse, readme.inUseEnd));
        for (const std::string& part : parts) {
            for (const OutputKindRow& row : OutputKinds()) {
                if (row.extension == nullptr) continue;  // the copy, in the format chosen
                EXPECT_NE(part.find(row.extension), std::string::npos)
                    << row.extension << " in: " << part.substr(0, 80);
            }
        }
        const std::string changes = OneLine(Passage(text, readme.changes, "\n■ "), readme.language);
        for (const char* key : {"EdgeFill", "FitOutline", "Pmx"}) {
            const std::string term =
                OneLine(Term(*FindOptionWords(key), readme.language), readme.language);
            EXPECT_NE(changes.find(term), std::string::npos) << term;
        }
        EXPECT_NE(changes.find(readme.resetMenuItem), std::string::npos);
        // A change that gives an option's flag names the option by its window label (the
        // Japanese one in 「」 in the English readme too).
        const std::string log = Passage(text, readme.changes, "\n■ ");
        for (size_t at = log.find(readme.changeStart); at != std::string::npos;) {
            const size_t next = log.find(readme.changeStart, at + 1);
            const std::string change = OneLine(log.substr(at, next - at), readme.language);
            at = next;
            for (const OptionSwitch& option : OptionSwitches()) {
                if (option.flag == nullptr || option.values != nullptr) continue;
                const size_t flag = change.find(option.flag);
                const size_t after = flag + std::string_view(option.flag).size();
                if (flag == std::string::npos ||
                    (after < change.size() &&
                     (std::isalnum(static_cast<unsigned char>(change[after])) ||
                      change[after] == '-'))) {
                    continue;
                }
                SCOPED_TRACE(change);
                const OptionWords& words = *FindOptionWords(option.key);
                EXPECT_NE(change.find(OneLine(Term(words, readme.language), readme.language)),
                          std::string::npos);
                if (readme.language == UiLanguage::kEnglish) {
                    EXPECT_NE(change.find("「" + Term(words, UiLanguage::kJapanese) + "」"),
                              std::string::npos);
                }
            }
        }
    }
}
