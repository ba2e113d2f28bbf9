// The tree's texts as a user reads them: a readme as the package step writes it (its option
// entries from the option words' table, its version filled in; UTF-8 with LF line ends, before
// the zip's code page and CR LF), any other file as it stands in the tree.
#pragma once

#include <string>
#include <string_view>

#include "tests/support/test_support.h"

inline std::string ShippedText(std::string_view relativePath) {
    constexpr std::string_view kReadmeFolder = "packaging/";
    if (relativePath.starts_with("packaging/readme")) {
        return AsString(ReadFileBytes(std::string(VELLUMAR_READMES_DIR) + "/" +
                                      std::string(relativePath.substr(kReadmeFolder.size()))));
    }
    return AsString(
        ReadFileBytes(std::string(VELLUMAR_SOURCE_DIR) + "/" + std::string(relativePath)));
}
