#include "shell/option_store.h"

#include <shlobj.h>

#include <memory>
#include <vector>

#include "engine/name_rules.h"

namespace {

constexpr char kFileName[] = "vellumar.ini";
constexpr char kAppDataFolder[] = "Vellumar";
constexpr char kSection[] = "Options";
constexpr int kValueBytes = 8;

struct HandleCloser {
    void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using FileHandle = std::unique_ptr<void, HandleCloser>;

FileHandle OpenHandle(HANDLE handle) {
    return FileHandle(handle == INVALID_HANDLE_VALUE ? nullptr : handle);
}

std::string Joined(const std::string& folder, const char* name) {
    if (folder.empty() || *TextureNameOf(folder.c_str()) == '\0') return folder + name;
    return folder + "\\" + name;
}

// A folder is writable when a file can be created in it; an option file already there must
// itself be writable.
bool IsWritableFolder(const std::string& folder) {
    const std::string existing = Joined(folder, kFileName);
    if (GetFileAttributesA(existing.c_str()) != INVALID_FILE_ATTRIBUTES) {
        return OpenHandle(CreateFileA(existing.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) != nullptr;
    }
    char probe[MAX_PATH];
    if (GetTempFileNameA(folder.c_str(), "vel", 0, probe) == 0) return false;
    DeleteFileA(probe);
    return true;
}

std::string AppDataFolder() {
    char folder[MAX_PATH] = "";
    if (FAILED(SHGetFolderPathA(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, folder))) {
        return std::string();
    }
    return Joined(folder, kAppDataFolder);
}

bool WriteWhole(const std::string& path, const std::string& text) {
    FileHandle file = OpenHandle(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                             FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file == nullptr) return false;
    DWORD written = 0;
    const DWORD size = static_cast<DWORD>(text.size());
    const bool wrote = WriteFile(file.get(), text.data(), size, &written, nullptr) != 0;
    return wrote && written == size && FlushFileBuffers(file.get()) != 0;
}

}  // namespace

std::string OptionFilePathFor(const std::string& programFolder) {
    if (IsWritableFolder(programFolder)) return Joined(programFolder, kFileName);
    return Joined(AppDataFolder(), kFileName);
}

std::string OptionFilePath() {
    char program[MAX_PATH] = "";
    const DWORD length = GetModuleFileNameA(nullptr, program, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return OptionFilePathFor(std::string());
    const std::string path(program, length);
    return OptionFilePathFor(path.substr(0, FolderPartLength(path.c_str())));
}

bool LoadPanelOptions(const OptionPanel& panel, const std::string& file) {
    if (GetFileAttributesA(file.c_str()) == INVALID_FILE_ATTRIBUTES) return false;
    std::vector<PanelSetting> settings = ReadPanelSettings(panel);
    for (PanelSetting& setting : settings) {
        char value[kValueBytes] = "";
        GetPrivateProfileStringA(kSection, setting.key, "", value, sizeof(value), file.c_str());
        const std::string text = value;
        if (text != "0" && text != "1") return false;
        setting.checked = text == "1";
    }
    return ApplyPanelSettings(panel, settings);
}

bool SavePanelOptions(const OptionPanel& panel, const std::string& file) {
    std::string text = std::string("[") + kSection + "]\r\n";
    for (const PanelSetting& setting : ReadPanelSettings(panel)) {
        text += std::string(setting.key) + "=" + (setting.checked ? "1" : "0") + "\r\n";
    }
    const std::string folder = file.substr(0, FolderPartLength(file.c_str()));
    if (!folder.empty()) CreateDirectoryA(folder.c_str(), nullptr);
    const std::string fresh = file + ".new";
    if (!WriteWhole(fresh, text) ||
        !MoveFileExA(fresh.c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        DeleteFileA(fresh.c_str());
        return false;
    }
    return true;
}
