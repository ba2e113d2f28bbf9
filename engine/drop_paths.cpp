/*
 * Each path is offered to the platform's folder listing: one that cannot be listed passes through
 * unchanged, while a listed folder yields its accepted names, sorted and joined to its path.
 * Duplicates are kept, so a folder dropped along with one of its pictures gives that picture
 * twice.
 */
#include "engine/drop_paths.h"

#include <algorithm>
#include <string_view>

#include "engine/name_rules.h"
#include "engine/picture_formats.h"
#include "engine/platform.h"

namespace {

#ifdef _WIN32
constexpr char kSeparator = '\\';
#else
constexpr char kSeparator = '/';
#endif

struct NamedFile {
    std::string sortKey;
    std::string name;
};

bool ComesBefore(const NamedFile& a, const NamedFile& b) {
    if (a.sortKey != b.sortKey) return a.sortKey < b.sortKey;
    // Names differing only in case can share a key; std::sort may reorder equal elements, so the
    // exact name fixes their order.
    return a.name < b.name;
}

std::string JoinFolderAndName(const std::string& folder, const std::string& name) {
    // A drive root or a folder given with its separator already ends in one.
    if (*LastPathComponent(folder.c_str()) == '\0') return folder + name;
    return folder + kSeparator + name;
}

}  // namespace

bool IsFolderPictureName(const char* name) {
    const std::string lowered = LowerCasePathForNames(name);
    const size_t lastDot = lowered.rfind('.');
    if (lastDot == std::string::npos) return false;
    // "Star.v2.PNG" gives "png" here; the view points into `lowered`, which must outlive it.
    const std::string_view extension = std::string_view(lowered).substr(lastDot + 1);
    return FormatOfNameToken(extension) != nullptr && IsConvertibleName(name);
}

std::vector<std::string> ExpandDroppedPaths(const std::vector<std::string>& paths) {
    std::vector<std::string> expanded;
    expanded.reserve(paths.size());
    std::vector<std::string> names;
    for (const std::string& path : paths) {
        if (!PlatformListFolderFiles(path.c_str(), &names)) {
            expanded.push_back(path);
            continue;
        }
        std::vector<NamedFile> pictures;
        for (std::string& name : names) {
            if (!IsFolderPictureName(name.c_str())) continue;
            // Braced initialisers run left to right, so the key is made before the name is moved
            // away.
            pictures.push_back(NamedFile{LowerCasePathForNames(name.c_str()), std::move(name)});
        }
        std::sort(pictures.begin(), pictures.end(), ComesBefore);
        for (const NamedFile& picture : pictures) {
            expanded.push_back(JoinFolderAndName(path, picture.name));
        }
    }
    return expanded;
}
