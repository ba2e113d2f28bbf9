// The words of every option of the window and the command line, in both languages, keyed by the
// option table's keys (engine/option_table.h): the window's label (a string-table entry), the
// command line's help, the help page's paragraph and the readmes' entry. The usage text reads
// them from here; the build writes the help pages' option sections and the readmes' option lists
// from this table (scripts/option_texts.py), and the tests hold the help pages, the readmes and
// the command-line help to the window's labels, so an option without words fails its build or
// its test.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "strings/ui_language.h"

// The Help menu's pages: the usage page explains the check boxes that make each output, the
// others the settings inside the window's three groups.
enum class HelpPage {
    kNone,  // a group's other buttons, explained by the paragraph of its first one
    kUsage,
    kConvert,
    kAccessory,
    kEffect,
};

struct OptionWords {
    const char* key;  // the option table's key
    int labelId;      // the window's label: its string-table entry
    // The label of its group of buttons, which the texts name it by ("Origin:"); 0 for a switch
    // named by its own label.
    int headingId = 0;
    // The command line's help, its lines separated by '\n'; on a plain flag's switch or on the
    // first switch of a value option (the one the usage text lists), null on the others.
    const char* helpEnglish = nullptr;
    const char* helpJapanese = nullptr;
    // Its paragraph on the help page `page`, in each language: its lines separated by '\n', each
    // one line of the page (a line must fit the page's width), the first its heading, 【label】
    // or [label], a group's with its initial choice ("【テクスチャの原点は(中央)】"). On a switch
    // named by its own label and on the first button of a group; none on the group's others.
    HelpPage page = HelpPage::kNone;
    const char* pageJapanese = nullptr;
    const char* pageEnglish = nullptr;
    // Its entry in the option list of readme.txt (Japanese) and of readme_en.txt (English), on
    // the rows that carry a help paragraph: its lines separated by '\n', the first its label and
    // its initial state, the others indented under it; the readme's "@option KEY@" line gives
    // its place and the indentation of the whole entry.
    const char* readmeJapanese = nullptr;
    const char* readmeEnglish = nullptr;
};

// Every switch's words, in the window's order: group by group, top to bottom, left to right.
std::span<const OptionWords> AllOptionWords();

// The words of the switch kept under `key`; null when there are none.
const OptionWords* FindOptionWords(std::string_view key);

// The command-line help of `words` in `language`; null when it has none.
const char* OptionHelp(const OptionWords& words, UiLanguage language);

// The help page's paragraph of `words` in `language`; null when it has none.
const char* OptionPageParagraph(const OptionWords& words, UiLanguage language);

// The readme's entry of `words` in `language`; null when it has none.
const char* OptionReadmeEntry(const OptionWords& words, UiLanguage language);

// A label as a sentence names it: without the keyboard mnemonic the window adds ("(&X)" or a
// lone '&'), "&&" kept as one '&'.
std::string LabelWithoutMnemonic(std::string_view label);
