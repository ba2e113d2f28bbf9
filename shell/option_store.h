// The option file: the panel's state kept from one run to the next, as an ini file with one
// key per check box and radio button in the section [Options], each 1 (ticked or selected) or 0,
// and the user's choice of UI language under Language (ja or en), kept when present.
#pragma once

#include <string>

#include "shell/option_panel.h"

// The option file of a program kept in `programFolder`: vellumar.ini in that folder when the
// folder is writable (the usual place for a portable tool), otherwise in the folder Vellumar of
// the user's application-data folder.
std::string OptionFilePathFor(const std::string& programFolder);

// The option file of the running program.
std::string OptionFilePath();

// Restores the panel from the option file through ApplyPanelSettings. A missing, unreadable or
// damaged file leaves the panel as it is and returns false.
bool LoadPanelOptions(const OptionPanel& panel, const std::string& file);

// The UI language the option file names ("ja" or "en", lower case); empty when the file, the key
// or a valid value is missing.
std::string LoadLanguageOption(const std::string& file);

// The folders the open and the save dialog of ファイル → 開く and 貼り付け showed last (UTF-8),
// kept under OpenFolder and PasteFolder; empty when not known. Each byte of a folder's UTF-8
// outside printable ASCII, and "%", is written as "%XX", so the file stays in ASCII whatever
// the system's code page.
struct RememberedFolders {
    std::string open;
    std::string paste;
};

// The folders the option file remembers; a file from before these keys gives empty ones.
RememberedFolders LoadRememberedFolders(const std::string& file);

// The length an animation without end plays in the motion file (AnimateSeconds, a whole number
// of seconds from kAnimateSecondsMin to kAnimateSecondsMax); the window has no control for it,
// so it keeps the value the file holds. kAnimateSecondsDefault when the file, the key or a valid
// value is missing.
int LoadAnimateSeconds(const std::string& file);

// Writes the panel's state, `languageOption` when it is "ja" or "en", and the folders that are
// known, and `animateSeconds` to the option file, whole or not at all: a new file is written beside
// it and then put in its place. Creates the application-data folder where needed. Returns false on
// failure, which leaves any earlier file as it was.
bool SavePanelOptions(const OptionPanel& panel, const std::string& file,
                      const std::string& languageOption = std::string(),
                      const RememberedFolders& folders = RememberedFolders(),
                      int animateSeconds = kAnimateSecondsDefault);
