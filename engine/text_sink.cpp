#include "engine/text_sink.h"

void WriteCrLfText(FILE* file, std::string_view text) {
    while (!text.empty()) {
        const size_t lineEnd = text.find('\n');
        const size_t length = lineEnd == std::string_view::npos ? text.size() : lineEnd;
        std::fwrite(text.data(), 1, length, file);
        if (lineEnd == std::string_view::npos) return;
        std::fwrite("\r\n", 1, 2, file);
        text.remove_prefix(lineEnd + 1);
    }
}
