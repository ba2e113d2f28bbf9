// The words of every option of the window and the command line, in both languages, keyed by the
// option table's keys (engine/option_table.h): the window's label (a string-table entry) and the
// command line's help. The usage text, and the tests that hold the help pages and the readmes to
// the window's labels, read them from here, so an option without words fails its test.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "strings/ui_language.h"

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
};

// Every switch's words, in the window's order: group by group, top to bottom, left to right.
std::span<const OptionWords> AllOptionWords();

// The words of the switch kept under `key`; null when there are none.
const OptionWords* FindOptionWords(std::string_view key);

// The command-line help of `words` in `language`; null when it has none.
const char* OptionHelp(const OptionWords& words, UiLanguage language);

// A label as a sentence names it: without the keyboard mnemonic the window adds ("(&X)" or a
// lone '&'), "&&" kept as one '&'.
std::string LabelWithoutMnemonic(std::string_view label);
