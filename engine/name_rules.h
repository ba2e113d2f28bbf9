// Name rules shared by the batch, the per-file conversion and the writers: the lower-case path,
// the picture token, the base path, the base name and the last path component. Paths are UTF-8 on
// every platform, whose bytes 0x80 and above never stand for an ASCII letter or a separator, so
// the rules look only at ASCII bytes.
#pragma once

#include <cstddef>
#include <string>

#include "engine/picture_formats.h"

// The two forms of path the rules know. Each function below without a style takes this
// platform's; the other form is there for the tests and the fuzz target, which check the
// Windows rules on every build.
enum class PathStyle { kWindows, kPosix };
#ifdef _WIN32
constexpr PathStyle kPlatformPathStyle = PathStyle::kWindows;
#else
constexpr PathStyle kPlatformPathStyle = PathStyle::kPosix;
#endif

// The lower-case form of a UTF-8 path from which every derived name is taken: only the ASCII
// capitals are lowered, of the whole path on Windows (names are case-insensitive there), of the
// last path component on POSIX (names are case-sensitive).
std::string LowerCasePathForNames(const char* path, PathStyle style = kPlatformPathStyle);

// The length of the folder part of a UTF-8 path: up to and including its last separator ("/" on
// POSIX; "\\" or "/" on Windows), 0 when there is none.
size_t FolderPartLength(const char* path, PathStyle style = kPlatformPathStyle);

// The names a picture path gives its outputs, from one walk over its file name's tokens: the
// name is cut into "."-separated tokens (a run of dots is one separator; the name's leading dots
// are kept apart), and the first token after the first that names a readable format of the
// format table ends it.
struct PictureNames {
    const PictureFormat* format = nullptr;  // the format that token names; null: none does
    std::string basePath;  // of the lower-case path: the folder part unchanged, the leading dots,
                           // then the tokens before that token each followed by one "."
    std::string baseName;  // the file name as written, up to the end of the token before it
};
PictureNames NamesOfPicture(const char* path, PathStyle style = kPlatformPathStyle);

// The format and, when `basePath` is given, the base path of NamesOfPicture; null when no token
// names a format.
const PictureFormat* DeriveBasePath(const char* path, std::string* basePath,
                                    PathStyle style = kPlatformPathStyle);

// The longest dropped path the window accepts: 259 UTF-16 units, MAX_PATH less its terminator,
// as DragQueryFileW fills a MAX_PATH buffer. (The narrow window counted 259 code page 932
// bytes; every path within that is within this.) A longer path is refused as a whole, since a
// cut one would name another file.
constexpr size_t kMaxPathUnits = 259;

// True when the path's name marks it as a picture the tool converts.
bool IsConvertibleName(const char* path);

// The last component of a path on this platform: everything after its folder part (so on
// Windows after the last "\\" or "/"), the name a texture is known by in its folder. Returns a
// pointer into `path`.
const char* LastPathComponent(const char* path, PathStyle style = kPlatformPathStyle);
