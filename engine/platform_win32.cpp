// Win32 platform services: CopyFileA for the backup, LoadStringA on the program's string table,
// and MessageBoxA without an owner window.
#include <windows.h>

#include "engine/platform.h"

namespace {
// Long enough for every entry of the string table in code page 932.
constexpr int kStringBufferBytes = 512;
}  // namespace

bool PlatformCopyFile(const char* from, const char* to) {
    return CopyFileA(from, to, FALSE) != 0;
}

std::string PlatformLoadString(ModuleHandle module, int id) {
    HINSTANCE instance =
        module != nullptr ? static_cast<HINSTANCE>(module) : GetModuleHandleA(nullptr);
    char buffer[kStringBufferBytes];
    const int length = LoadStringA(instance, static_cast<UINT>(id), buffer, kStringBufferBytes);
    return length > 0 ? std::string(buffer, static_cast<size_t>(length)) : std::string();
}

void PlatformShowMessage(const char* text, const char* caption) {
    MessageBoxA(nullptr, text, caption, MB_OK);
}
