/*
 * Keeps the panel's switches, the language, the animation seconds and two folders in one [Options]
 * section of an ini file. The path is settled first: beside the program when that folder takes
 * writes, otherwise under the user's application data. The loading functions read through the
 * profile API and check the text before using it, so a missing or damaged value ends as a refusal,
 * an empty string or a default. Saving composes the complete text, writes it to a second file and
 * moves that over the old one. Nothing is held between calls; the file path and the panel come
 * from the caller.
 */
#include "shell/option_store.h"

#include <shlobj.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/utf8_text.h"
#include "engine/name_rules.h"
#include "engine/option_table.h"
#include "shell/ui_text.h"

namespace {

constexpr char kFileName[] = "vellumar.ini";
constexpr char kAppDataFolder[] = "Vellumar";
constexpr wchar_t kSection[] = L"Options";
constexpr char kLanguageKey[] = "Language";
constexpr char kAnimateSecondsKey[] = "AnimateSeconds";
// Counts the terminating null, so seven characters fit. A longer value is cut to seven, which
// still cannot pass for "0", "1", "ja" or "en".
constexpr int kValueUnits = 8;

struct HandleCloser {
    void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using FileHandle = std::unique_ptr<void, HandleCloser>;

// CreateFileW reports failure as INVALID_HANDLE_VALUE, while unique_ptr skips its deleter only for
// null. Turning one into the other lets callers test for null and keeps CloseHandle away from a
// failed open.
FileHandle OpenHandle(HANDLE handle) {
    return FileHandle(handle == INVALID_HANDLE_VALUE ? nullptr : handle);
}

// A folder that already ends in its separator has an empty last component and gets no second
// backslash: "C:\" gives "C:\vellumar.ini".
std::string Joined(const std::string& folder, const char* name) {
    if (folder.empty() || *LastPathComponent(folder.c_str()) == '\0') return folder + name;
    return folder + "\\" + name;
}

bool FileExists(const std::string& path) {
    return GetFileAttributesW(WideOfUtf8(path.c_str()).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// A folder is writable when a file can be created in it; an option file already there must
// itself be writable. The probe is a real file, created new and removed when its handle closes:
// GetTempFileNameW may report a name it could not create (it does under Wine in a folder that
// refuses new files).
bool IsWritableFolder(const std::string& folder) {
    const std::string existing = Joined(folder, kFileName);
    if (FileExists(existing)) {
        // OPEN_EXISTING without a write leaves the user's file as it was; only the right to open
        // it for writing is tested.
        return OpenHandle(CreateFileW(WideOfUtf8(existing.c_str()).c_str(), GENERIC_WRITE,
                                      FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr)) != nullptr;
    }
    // The process id keeps two running instances from probing with the same name.
    const std::string probeStart =
        Joined(folder, "vellumar-probe-") + std::to_string(GetCurrentProcessId()) + "-";
    for (unsigned attempt = 0; attempt < 16; ++attempt) {
        const std::string probe = probeStart + std::to_string(attempt) + ".tmp";
        const FileHandle created = OpenHandle(
            CreateFileW(WideOfUtf8(probe.c_str()).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                        FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
        if (created != nullptr) return true;
        // Only a name already taken is worth the next number; any other error counts as the
        // folder's refusal.
        if (GetLastError() != ERROR_FILE_EXISTS) return false;
    }
    return false;
}

// Only names the folder, under the roaming application data; SavePanelOptions creates it when
// needed. Empty when the system gives no path.
std::string AppDataFolder() {
    wchar_t folder[MAX_PATH] = L"";
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, folder))) {
        return std::string();
    }
    return Joined(Utf8Text(folder), kAppDataFolder);
}

// True only when every byte was written and flushed, because the caller then replaces the good
// file with this one. The handle shares nothing, so it must be closed, as it is on return, before
// the file can be moved.
bool WriteWhole(const std::wstring& path, const std::string& text) {
    FileHandle file = OpenHandle(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                             FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file == nullptr) return false;
    DWORD written = 0;
    const DWORD size = static_cast<DWORD>(text.size());
    const bool wrote = WriteFile(file.get(), text.data(), size, &written, nullptr) != 0;
    return wrote && written == size && FlushFileBuffers(file.get()) != 0;
}

// The value of `key` in the section, in UTF-8; empty when there is none.
std::string ReadValue(const std::wstring& file, const char* key) {
    wchar_t value[kValueUnits] = L"";
    GetPrivateProfileStringW(kSection, WideOfUtf8(key).c_str(), L"", value, kValueUnits,
                             file.c_str());
    return Utf8Text(value);
}

// Keys of switches added after the first option files were written: a file without them is
// still whole, and those switches keep the state they have.
bool IsKeyAddedLater(const char* key) {
    const OptionSwitch* option = FindOptionSwitch(key);
    return option != nullptr && option->missingKey == MissingKey::kKeepsState;
}

bool IsLanguageName(const std::string& value) {
    return value == "ja" || value == "en";
}

constexpr char kOpenFolderKey[] = "OpenFolder";
constexpr char kPasteFolderKey[] = "PasteFolder";
// A folder's UTF-8 at three characters a byte, at most.
constexpr size_t kFolderValueUnits = kMaxPathUnits * 4 * 3 + 1;

// Leaves printable ASCII other than "%" as it is and writes each other byte as "%" and two hex
// digits, so the file stays plain ASCII and reads the same under every system code page. The bytes
// C3 A9 become "%C3%A9", and "50%" becomes "50%25".
std::string EscapedFolder(const std::string& folder) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string escaped;
    for (const char c : folder) {
        // A plain char may be signed; a byte from 0x80 up would then be negative and index outside
        // kHex.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte >= 0x7F || byte == '%') {
            escaped += '%';
            escaped += kHex[byte >> 4];
            escaped += kHex[byte & 0x0F];
        } else {
            escaped += c;
        }
    }
    return escaped;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The folder of an escaped value; empty for a value that is not one (a bad escape, text that
// is not UTF-8).
std::string UnescapedFolder(const std::wstring& value) {
    std::string folder;
    for (size_t i = 0; i < value.size(); ++i) {
        // EscapedFolder never writes such a unit bare.
        if (value[i] >= 0x7F) return std::string();
        if (value[i] != L'%') {
            folder += static_cast<char>(value[i]);
            continue;
        }
        // Two digits must follow the sign: "%4" has size 2 and is refused at i = 0, "%41" has size
        // 3 and passes.
        if (i + 2 >= value.size()) return std::string();
        const int high = HexDigit(static_cast<char>(value[i + 1]));
        const int low = HexDigit(static_cast<char>(value[i + 2]));
        if (high < 0 || low < 0) return std::string();
        folder += static_cast<char>(high << 4 | low);
        // The loop's own step passes the third character of the escape.
        i += 2;
    }
    return WideOfUtf8(folder.c_str()).empty() ? std::string() : folder;
}

std::string ReadFolder(const std::wstring& file, const char* key) {
    std::wstring value(kFolderValueUnits, L'\0');
    const DWORD length = GetPrivateProfileStringW(kSection, WideOfUtf8(key).c_str(), L"",
                                                  value.data(), kFolderValueUnits, file.c_str());
    // The returned length leaves out the null, so this cuts the buffer to the text. A missing key
    // gives length 0 and so an empty folder.
    value.resize(length);
    return UnescapedFolder(value);
}

}  // namespace

// An option file in the program folder that cannot be opened for writing also sends the path to
// the application data, for loading as well as saving.
std::string OptionFilePathFor(const std::string& programFolder) {
    if (IsWritableFolder(programFolder)) return Joined(programFolder, kFileName);
    return Joined(AppDataFolder(), kFileName);
}

std::string OptionFilePath() {
    std::wstring program(kMaxPathUnits + 1, L'\0');
    const DWORD length =
        GetModuleFileNameW(nullptr, program.data(), static_cast<DWORD>(program.size()));
    // A path that does not fit is cut and reported with the full buffer size, so a length equal to
    // the size is a failure too.
    if (length == 0 || length >= program.size()) return OptionFilePathFor(std::string());
    const std::string path = Utf8OfWide(program.data(), length);
    return OptionFilePathFor(path.substr(0, FolderPartLength(path.c_str())));
}

// Starts from the panel's present state and overwrites it key by key in memory. The controls
// change only in the final call, which also refuses a radio group without exactly one selection,
// such as FormatBMP and FormatPNG both 1. On false the panel is as before.
bool LoadPanelOptions(const OptionPanel& panel, const std::string& file) {
    if (!FileExists(file)) return false;
    const std::wstring wideFile = WideOfUtf8(file.c_str());
    std::vector<PanelSetting> settings = ReadPanelSettings(panel);
    for (PanelSetting& setting : settings) {
        const std::string text = ReadValue(wideFile, setting.key);
        // Must come before the next test, which would reject the empty text and with it the whole
        // file.
        if (text.empty() && IsKeyAddedLater(setting.key)) continue;
        if (text != "0" && text != "1") return false;
        setting.checked = text == "1";
    }
    return ApplyPanelSettings(panel, settings);
}

RememberedFolders LoadRememberedFolders(const std::string& file) {
    RememberedFolders folders;
    if (file.empty() || !FileExists(file)) return folders;
    const std::wstring wideFile = WideOfUtf8(file.c_str());
    folders.open = ReadFolder(wideFile, kOpenFolderKey);
    folders.paste = ReadFolder(wideFile, kPasteFolderKey);
    return folders;
}

std::string LoadLanguageOption(const std::string& file) {
    if (file.empty() || !FileExists(file)) return std::string();
    std::string value = ReadValue(WideOfUtf8(file.c_str()), kLanguageKey);
    // Lets a hand-edited "JA" or "En" count; IsLanguageName compares lower case only.
    for (char& c : value) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 0x20);
    }
    return IsLanguageName(value) ? value : std::string();
}

int LoadAnimateSeconds(const std::string& file) {
    if (file.empty() || !FileExists(file)) return kAnimateSecondsDefault;
    const std::string value = ReadValue(WideOfUtf8(file.c_str()), kAnimateSecondsKey);
    int seconds = 0;
    return ParseWholeNumber(value, kAnimateSecondsMin, kAnimateSecondsMax, &seconds)
               ? seconds
               : kAnimateSecondsDefault;
}

// Writes the file from nothing, so a key not composed here is lost at the next save. Seconds out
// of range, an unknown language and empty folders are left out, and their loaders then return the
// default or an empty string.
bool SavePanelOptions(const OptionPanel& panel, const std::string& file,
                      const std::string& languageOption, const RememberedFolders& folders,
                      int animateSeconds) {
    std::string text = "[Options]\r\n";
    for (const PanelSetting& setting : ReadPanelSettings(panel)) {
        text += std::string(setting.key) + "=" + (setting.checked ? "1" : "0") + "\r\n";
    }
    if (animateSeconds >= kAnimateSecondsMin && animateSeconds <= kAnimateSecondsMax) {
        text += std::string(kAnimateSecondsKey) + "=" + std::to_string(animateSeconds) + "\r\n";
    }
    if (IsLanguageName(languageOption)) {
        text += std::string(kLanguageKey) + "=" + languageOption + "\r\n";
    }
    for (const auto& [key, folder] :
         {std::pair{kOpenFolderKey, &folders.open}, std::pair{kPasteFolderKey, &folders.paste}}) {
        if (!folder->empty()) text += std::string(key) + "=" + EscapedFolder(*folder) + "\r\n";
    }
    const std::string folder = file.substr(0, FolderPartLength(file.c_str()));
    // The result is not checked: the folder usually exists already, and a real failure shows when
    // the file is written. Only the last level is created.
    if (!folder.empty()) CreateDirectoryW(WideOfUtf8(folder.c_str()).c_str(), nullptr);
    const std::wstring wideFile = WideOfUtf8(file.c_str());
    // In the same folder as the target, so the move is a rename within one volume, and a failed
    // write leaves the old options whole.
    const std::wstring fresh = wideFile + L".new";
    if (!WriteWhole(fresh, text) ||
        !MoveFileExW(fresh.c_str(), wideFile.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        DeleteFileW(fresh.c_str());
        return false;
    }
    return true;
}
