// The string table from the program's resources (strings.rc), through LoadStringA.
#include <windows.h>

#include <string>

#include "strings/load_text.h"

namespace {
// Long enough for every entry of the string table in code page 932.
constexpr int kStringBufferBytes = 512;
}  // namespace

std::string LoadText(int id) {
    char buffer[kStringBufferBytes];
    const int length =
        LoadStringA(GetModuleHandleA(nullptr), static_cast<UINT>(id), buffer, kStringBufferBytes);
    return length > 0 ? std::string(buffer, static_cast<size_t>(length)) : std::string();
}
