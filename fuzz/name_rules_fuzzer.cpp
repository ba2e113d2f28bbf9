// Fuzz target for the name rules: any bytes (up to the first NUL) as a dropped path, in both
// path forms (Windows and POSIX), as the UTF-8 the rules take. Checks what must hold for every
// path, each against a separate, simpler walk over the bytes; and, for every input that is a
// code page 932 name, that its UTF-8 form gets the names the code page 932 rules gave it.
#include <iconv.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "engine/name_rules.h"
#include "tests/support/cp932_rules.h"

namespace {

[[noreturn]] void RuleBroken(const char* what) {
    std::fprintf(stderr, "name rule broken: %s\n", what);
    __builtin_trap();
}

// Code page 932: these bytes lead a double-byte character.
bool LeadsDoubleByte(unsigned char byte) {
    return (byte >= 0x80 && byte <= 0xA0) || byte >= 0xE0;
}

// For each byte of `text`: true when it is a single-byte character, false when it belongs to a
// double-byte one. A lead byte at the very end stands alone but is still not a single byte.
std::unique_ptr<bool[]> SingleBytePositions(std::string_view text) {
    std::unique_ptr<bool[]> single(new bool[text.size() + 1]);
    for (size_t i = 0; i < text.size(); ++i) {
        if (LeadsDoubleByte(static_cast<unsigned char>(text[i]))) {
            single[i] = false;
            if (i + 1 < text.size()) single[++i] = false;
        } else {
            single[i] = true;
        }
    }
    return single;
}

bool IsCapital(char c) {
    return c >= 'A' && c <= 'Z';
}

void CheckLowerCaseCopy(const std::string& path) {
    // A heap block of exactly the source's size, so a copy that runs long is caught.
    std::unique_ptr<char[]> copy(new char[path.size() + 1]);
    LowerCaseCopy(copy.get(), path.c_str());
    if (std::strlen(copy.get()) != path.size()) RuleBroken("LowerCaseCopy changed the length");
    const std::unique_ptr<bool[]> single = SingleBytePositions(path);
    for (size_t i = 0; i < path.size(); ++i) {
        const char expected =
            single[i] && IsCapital(path[i]) ? static_cast<char>(path[i] + 0x20) : path[i];
        if (copy[i] != expected) RuleBroken("LowerCaseCopy changed the wrong byte");
    }
    LowerCaseCopy(nullptr, path.c_str());
}

void CheckLowerCasePath(const std::string& path, const std::string& lowered, PathStyle style) {
    if (lowered.size() != path.size()) RuleBroken("lower-case path changed the length");
    // Only ASCII capitals are lowered: of the whole path on Windows, of the last component on
    // POSIX, where the folders keep their case.
    const size_t slash = path.rfind('/');
    const size_t nameStart =
        style == PathStyle::kWindows ? 0 : (slash == std::string::npos ? 0 : slash + 1);
    for (size_t i = 0; i < path.size(); ++i) {
        const bool lowers = i >= nameStart && IsCapital(path[i]);
        if (lowered[i] != (lowers ? static_cast<char>(path[i] + 0x20) : path[i])) {
            RuleBroken("lower-case path changed the wrong byte");
        }
    }
}

constexpr int kNoFormat = 0;

// The code of the readable format a token names, by a plain walk over the format table.
int KindOfExtension(std::string_view token) {
    for (const PictureFormat& format : PictureFormats()) {
        for (const char* name : format.nameTokens) {
            if (format.reader != nullptr && name != nullptr && token == name) return format.code;
        }
    }
    return kNoFormat;
}

int CodeOf(const PictureFormat* format) {
    return format != nullptr ? format->code : kNoFormat;
}

// Where the file name starts, found by a separate walk: after the last "/", or on Windows the
// last "\\" or "/".
size_t ExpectedNameStart(const std::string& path, PathStyle style) {
    const size_t separator =
        path.find_last_of(style == PathStyle::kWindows ? std::string_view("\\/") : "/");
    return separator == std::string::npos ? 0 : separator + 1;
}

// The same for a code page 932 path as the Windows rules read it before paths were UTF-8:
// after the last "\\" or "/" that is a single-byte character.
size_t ExpectedCp932NameStart(const std::string& path) {
    const std::unique_ptr<bool[]> single = SingleBytePositions(path);
    size_t start = 0;
    for (size_t i = 0; i < path.size(); ++i) {
        if (single[i] && (path[i] == '\\' || path[i] == '/')) start = i + 1;
    }
    return start;
}

// The base path worked out another way: keep the folder part and the name's leading dots,
// fold every later run of dots into one, then cut after the dot that precedes the first
// extension token after the first token.
int ExpectedBasePath(const std::string& lowered, size_t nameStart, std::string* base) {
    while (nameStart < lowered.size() && lowered[nameStart] == '.') ++nameStart;
    const std::string kept = lowered.substr(0, nameStart);
    std::string folded;
    for (size_t i = nameStart; i < lowered.size(); ++i) {
        const char c = lowered[i];
        if (c == '.' && !folded.empty() && folded.back() == '.') continue;
        folded += c;
    }
    size_t dot = folded.find('.');
    while (dot != std::string::npos) {
        const size_t next = folded.find('.', dot + 1);
        const std::string_view token = std::string_view(folded).substr(
            dot + 1, next == std::string::npos ? next : next - dot - 1);
        const int kind = KindOfExtension(token);
        if (kind != kNoFormat) {
            *base = kept + folded.substr(0, dot + 1);
            return kind;
        }
        dot = next;
    }
    return kNoFormat;
}

void CheckBasePath(const std::string& path, PathStyle style) {
    const std::string lowered = LowerCasePathForNames(path.c_str(), style);
    CheckLowerCasePath(path, lowered, style);

    std::string base = "untouched";
    const int kind = CodeOf(DeriveBasePath(path.c_str(), &base, style));
    if (style == kPlatformPathStyle && (kind != kNoFormat) != IsConvertibleName(path.c_str())) {
        RuleBroken("IsConvertibleName disagrees with DeriveBasePath");
    }
    if (CodeOf(DeriveBasePath(path.c_str(), nullptr, style)) != kind) {
        RuleBroken("kind depends on the output");
    }
    std::string expectedBase;
    const int expectedKind =
        ExpectedBasePath(lowered, ExpectedNameStart(lowered, style), &expectedBase);
    if (kind != expectedKind) RuleBroken("wrong picture kind");
    if (kind == kNoFormat) {
        if (base != "untouched") RuleBroken("base path set for a name that is not a picture");
        return;
    }
    if (base != expectedBase) RuleBroken("wrong base path");
    // The folders are never touched: the outputs stay in the picture's own folder.
    const size_t folderLength = ExpectedNameStart(path, style);
    if (base.compare(0, folderLength, lowered, 0, folderLength) != 0) {
        RuleBroken("base path's folder part differs from the input's");
    }
    if (base.empty() || base.back() != '.') RuleBroken("base path does not end with a dot");
}

void CheckTextureNames(const std::string& path) {
    const char* start = path.c_str();
    const char* name = TextureNameOfCp932Path(start);
    if (name < start || name > start + path.size()) RuleBroken("texture name outside the path");
    const size_t offset = static_cast<size_t>(name - start);
    const std::unique_ptr<bool[]> single = SingleBytePositions(path);
    if (offset > 0 && !(path[offset - 1] == '\\' && single[offset - 1])) {
        RuleBroken("texture name does not follow a single-byte backslash");
    }
    for (size_t i = offset; i < path.size(); ++i) {
        if (path[i] == '\\' && single[i]) RuleBroken("texture name holds a separator");
    }

    for (const PathStyle style : {PathStyle::kWindows, PathStyle::kPosix}) {
        if (LastPathComponent(start, style) != start + ExpectedNameStart(path, style)) {
            RuleBroken("texture name is not the last component");
        }
    }
}

// The UTF-8 form of a code page 932 text, or false when the bytes are not one.
bool Utf8OfCp932(const std::string& cp932, std::string* utf8) {
    static const iconv_t converter = iconv_open("UTF-8", "CP932");
    if (converter == reinterpret_cast<iconv_t>(-1)) RuleBroken("no code page 932 converter");
    std::string in = cp932;
    utf8->assign(cp932.size() * 3 + 4, '\0');
    char* inPtr = in.data();
    size_t inLeft = in.size();
    char* outPtr = utf8->data();
    size_t outLeft = utf8->size();
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    if (iconv(converter, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1)) {
        return false;
    }
    utf8->resize(utf8->size() - outLeft);
    return true;
}

// A code page 932 name, given as UTF-8 to the Windows rules, gets the names the code page 932
// rules gave: the lower-case path, the kind, the base path and the texture name, converted.
// Bytes 0x80, 0xA0 and 0xFD-0xFF are left out: code page 932 holds them as single characters
// (U+0080, U+F8F0-U+F8F3), which the old rule took for lead bytes.
void CheckCp932Equivalence(const std::string& path) {
    for (const char c : path) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte == 0x80 || byte == 0xA0 || byte >= 0xFD) return;
    }
    std::string utf8;
    if (!Utf8OfCp932(path, &utf8)) return;
    std::unique_ptr<char[]> cp932Lowered(new char[path.size() + 1]);
    LowerCaseCopy(cp932Lowered.get(), path.c_str());
    std::string expected;
    if (!Utf8OfCp932(cp932Lowered.get(), &expected)) RuleBroken("lowering broke a character");
    if (LowerCasePathForNames(utf8.c_str(), PathStyle::kWindows) != expected) {
        RuleBroken("UTF-8 lower-case path differs from the code page 932 one");
    }

    std::string cp932Base;
    const int expectedKind = ExpectedBasePath(
        cp932Lowered.get(), ExpectedCp932NameStart(cp932Lowered.get()), &cp932Base);
    std::string base;
    const int kind = CodeOf(DeriveBasePath(utf8.c_str(), &base, PathStyle::kWindows));
    if (kind != expectedKind) RuleBroken("UTF-8 path gives another kind than code page 932");
    if (kind != kNoFormat) {
        if (!Utf8OfCp932(cp932Base, &expected)) RuleBroken("base path cut a character");
        if (base != expected) RuleBroken("UTF-8 base path differs from the code page 932 one");
    }

    if (!Utf8OfCp932(path.substr(ExpectedCp932NameStart(path)), &expected)) {
        RuleBroken("name start cut a character");
    }
    if (std::string_view(LastPathComponent(utf8.c_str(), PathStyle::kWindows)) != expected) {
        RuleBroken("UTF-8 texture name differs from the code page 932 one");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path(reinterpret_cast<const char*>(data),
                           strnlen(reinterpret_cast<const char*>(data), size));
    CheckLowerCaseCopy(path);
    CheckBasePath(path, PathStyle::kWindows);
    CheckBasePath(path, PathStyle::kPosix);
    CheckTextureNames(path);
    CheckCp932Equivalence(path);
    return 0;
}
