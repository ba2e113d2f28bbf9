#include "engine/name_rules.h"

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

std::string LowerCasePathForNames(const char* path, PathStyle style) {
    std::string lowered(path);
    // On POSIX "/Pics/Sign.PNG" becomes "/Pics/sign.png"; on Windows the folder is lowered too.
    const size_t nameStart = style == PathStyle::kWindows ? 0 : FolderPartLength(path, style);
    for (size_t i = nameStart; i < lowered.size(); ++i) {
        if (lowered[i] >= 'A' && lowered[i] <= 'Z')
            lowered[i] = static_cast<char>(lowered[i] + 0x20);
    }
    return lowered;
}

size_t FolderPartLength(const char* path, PathStyle style) {
    // On Windows both separators end a folder. In UTF-8 no byte of a longer character is 0x5C
    // or 0x2F, so a plain search finds only real separators.
    size_t length = 0;
    for (size_t i = 0; path[i] != '\0'; ++i) {
        if (path[i] == '/' || (style == PathStyle::kWindows && path[i] == '\\')) length = i + 1;
    }
    return length;
}

namespace {

// The one token walk of a name: the file name of the lower-case path cut into "."-separated
// tokens (a run of dots is one separator; the name's leading dots are kept apart) up to the first
// token after the first that names a readable format. Returns that format, or null, and the
// tokens before it as offsets into the path.
struct TokenSpan {
    size_t start;
    size_t end;
};
const PictureFormat* WalkNameTokens(std::string_view lowered, size_t tokensStart,
                                    std::vector<TokenSpan>* tokens) {
    size_t at = tokensStart;
    while (true) {
        at = lowered.find_first_not_of('.', at);
        if (at == std::string_view::npos) return nullptr;
        const size_t end = std::min(lowered.find('.', at), lowered.size());
        if (!tokens->empty()) {
            const PictureFormat* format = FormatOfNameToken(lowered.substr(at, end - at));
            if (format != nullptr) return format;
        }
        tokens->push_back(TokenSpan{at, end});
        at = end;
    }
}

}  // namespace

PictureNames NamesOfPicture(const char* path, PathStyle style) {
    PictureNames names;
    const std::string lowered = LowerCasePathForNames(path, style);
    // Only the file name is cut into tokens: the folders, with their dots and their "." and
    // ".." components, keep meaning what they mean, and a name's leading dots stay with it.
    const size_t nameStart = FolderPartLength(lowered.c_str(), style);
    const size_t tokensStart = lowered.find_first_not_of('.', nameStart);
    if (tokensStart == std::string::npos) return names;
    std::vector<TokenSpan> tokens;
    names.format = WalkNameTokens(lowered, tokensStart, &tokens);
    if (names.format == nullptr) return names;
    names.basePath = lowered.substr(0, tokensStart);
    for (const TokenSpan& token : tokens) {
        names.basePath.append(lowered, token.start, token.end - token.start);
        names.basePath += '.';
    }
    // The same cut on the name as it is written: its capitals, and its runs of dots, kept.
    names.baseName.assign(path + nameStart, tokens.back().end - nameStart);
    return names;
}

const PictureFormat* DeriveBasePath(const char* path, std::string* basePath, PathStyle style) {
    PictureNames names = NamesOfPicture(path, style);
    if (names.format != nullptr && basePath != nullptr) *basePath = std::move(names.basePath);
    return names.format;
}

bool IsConvertibleName(const char* path) {
    return DeriveBasePath(path, nullptr) != nullptr;
}

const char* LastPathComponent(const char* path, PathStyle style) {
    return path + FolderPartLength(path, style);
}
