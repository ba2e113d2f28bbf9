// The string table built into the program, in UTF-8.
#include <string>

#include "strings/load_text.h"
#include "vellumar_version.h"

namespace {
struct StringEntry {
    int id;
    const char* text;
};

constexpr StringEntry kStringTable[] = {
#define VELLUMAR_STRING(id, text) {id, text},
#include "strings/string_table.inc"
#undef VELLUMAR_STRING
};
}  // namespace

std::string LoadText(int id) {
    for (const StringEntry& entry : kStringTable) {
        if (entry.id == id) return entry.text;
    }
    return std::string();
}
