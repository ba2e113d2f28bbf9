// The options of a drop as rows. Every check box and radio button of the window is one switch:
// the option file keeps it under its key, the command line chooses it by its flag, and its row
// says how it lands in ConversionOptions. The front ends add their own columns (the panel's
// string id and place, for example) in rows that name the same key.
#pragma once

#include <span>
#include <string_view>

#include "engine/conversion_options.h"

// What an option file without a switch's key means.
enum class MissingKey {
    kDamagedFile,  // the file is not whole, and none of it is taken
    kKeepsState,   // the switch came after the first option files: it keeps the state it has
};

// One switch. A plain flag ("--pmx") chooses its switch alone; a value option ("--origin=7")
// is one flag over the switches that name it, each chosen by its value words.
struct OptionSwitch {
    const char* key;             // its key in the option file and the panel's rows
    const char* flag = nullptr;  // the command line's flag; null: none of its own
    // For a value option: the words that choose this switch, separated by blanks (the first one
    // is the one listed in the usage text). Null for a plain flag.
    const char* values = nullptr;
    bool flagChooses = true;  // false: the plain flag clears it ("--no-accessory")
    // On the first switch of a value option: the name of its value in the usage text ("ORIGIN";
    // null: the first words joined by '|') and the values it expects in an error (null: the
    // first words listed). The usage text's words are the front ends' (strings/option_words.h).
    const char* valueName = nullptr;
    const char* expected = nullptr;
    const char* alsoChooses = nullptr;  // the key of a switch its value option chooses too
    // Sets the switch's share of `options`: ticked or selected (`chosen`) or not. A radio button
    // sets its value when selected; the first of a group may also set what the group means
    // when none is selected. The panel applies every switch in its own order, the command line
    // only those its flags choose, each on the initial record.
    void (*apply)(ConversionOptions* options, bool chosen) = nullptr;
    MissingKey missingKey = MissingKey::kDamagedFile;
};

// Every switch, in the order the command line's usage text lists their flags.
std::span<const OptionSwitch> OptionSwitches();

// The switch kept under `key`; null when there is none.
const OptionSwitch* FindOptionSwitch(std::string_view key);

// A whole number from `least` to `most` (both above 0), written in decimal digits without sign or
// leading zero: the values of the command line's number options and the option file's.
bool ParseWholeNumber(std::string_view text, int least, int most, int* number);

// Sets `key`'s share of `options` (see OptionSwitch::apply); false when no switch has that key.
bool ApplyOptionSwitch(std::string_view key, bool chosen, ConversionOptions* options);
