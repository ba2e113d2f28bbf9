// The string tables built into the program, in UTF-8.
#include <span>
#include <string>

#include "strings/load_text.h"
#include "vellumar_version.h"

namespace {
struct StringEntry {
    int id;
    const char* text;
};

// The table file is included with VELLUMAR_STRING defined to expand each entry into one
// StringEntry initializer.
constexpr StringEntry kJapaneseTable[] = {
#define VELLUMAR_STRING(id, text) {id, text},
#include "strings/string_table.inc"
#undef VELLUMAR_STRING
};

constexpr StringEntry kEnglishTable[] = {
#define VELLUMAR_STRING(id, text) {id, text},
#include "strings/string_table_en.inc"
#undef VELLUMAR_STRING
};

// Scans from the front, so the first entry wins if an id occurs twice; an unknown id gives an
// empty string.
std::string Lookup(std::span<const StringEntry> table, int id) {
    for (const StringEntry& entry : table) {
        if (entry.id == id) return entry.text;
    }
    return std::string();
}
}  // namespace

std::string LoadText(int id) {
    return Lookup(kJapaneseTable, id);
}

std::string LoadTextUtf8(int id, UiLanguage language) {
    // Each array becomes a span before the choice, since arrays of different lengths would decay
    // to pointers and lose their sizes.
    return Lookup(language == UiLanguage::kEnglish ? std::span<const StringEntry>(kEnglishTable)
                                                   : std::span<const StringEntry>(kJapaneseTable),
                  id);
}
