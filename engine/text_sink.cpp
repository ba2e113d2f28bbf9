/*
 * Both wrappers pass their text through one loop that copies it line by line, then flush or close
 * so that late write errors show.
 */
#include "engine/text_sink.h"

#include "image/file_handle.h"

bool WriteCrLfText(FILE* file, std::string_view text) {
    while (!text.empty()) {
        const size_t lineEnd = text.find('\n');
        const size_t length = lineEnd == std::string_view::npos ? text.size() : lineEnd;
        if (std::fwrite(text.data(), 1, length, file) != length) return false;
        // Text after the last "\n" gains no line end: "a\nb" becomes a, CR LF, b.
        if (lineEnd == std::string_view::npos) return true;
        if (std::fwrite("\r\n", 1, 2, file) != 2) return false;
        text.remove_prefix(lineEnd + 1);
    }
    return true;
}

bool WriteCrLfTextStream(FILE* file, std::string_view text) {
    return WriteCrLfText(file, text) && std::fflush(file) == 0;
}

bool WriteCrLfTextFile(const char* path, std::string_view text) {
    StdioFile file = OpenFile(path, "wb");
    if (!file) return false;
    if (!WriteCrLfText(file.get(), text)) return false;
    // Releasing first keeps the handle's destructor from closing the file again.
    return std::fclose(file.release()) == 0;
}
