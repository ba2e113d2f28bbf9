// The texts a user reads name the formats and the libraries the program really has: every
// format the table reads is in each list of formats or extensions (and nothing else is), and
// every library linked into the Windows programs is credited in the About box, the readmes, the
// README and the zip's licences. The texts are read from the tree (the readmes as the package
// step writes them), so that a new row of the format table or a new library fails here until the
// texts follow.
#include <gtest/gtest.h>

#include <cctype>
#include <regex>
#include <set>
#include <string>

#include "engine/file_outcome.h"
#include "engine/picture_formats.h"
#include "strings/load_text.h"
#include "strings/string_ids.h"
#include "strings/ui_language.h"
#include "tests/strings/shipped_text.h"
#include "tests/support/test_support.h"

namespace {

// The text with every run of white space made one space, so that a list may wrap anywhere.
std::string OneLine(const std::string& text) {
    std::string joined;
    for (const char c : text) {
        const bool space = c == ' ' || c == '\t' || c == '\r' || c == '\n';
        if (!space) {
            joined += c;
        } else if (!joined.empty() && joined.back() != ' ') {
            joined += ' ';
        }
    }
    return joined;
}

std::string AsciiLower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// What follows `anchor` up to `end`; empty (with a failure) when either is missing.
std::string Passage(const std::string& text, const std::string& anchor, const std::string& end) {
    const size_t start = text.find(anchor);
    EXPECT_NE(start, std::string::npos) << "no \"" << anchor << "\"";
    if (start == std::string::npos) return std::string();
    const size_t from = start + anchor.size();
    const size_t stop = text.find(end, from);
    EXPECT_NE(stop, std::string::npos) << "no \"" << end << "\" after \"" << anchor << "\"";
    return stop == std::string::npos ? std::string() : text.substr(from, stop - from);
}

std::set<std::string> ReadFormatNames() {
    std::set<std::string> names;
    for (const PictureFormat& format : PictureFormats()) {
        if (format.reader != nullptr) names.insert(format.name);
    }
    return names;
}

// ".tga", ".jpeg", ...: every name token of every format that is read.
std::set<std::string> ReadExtensions() {
    std::set<std::string> extensions;
    for (const PictureFormat& format : PictureFormats()) {
        if (format.reader == nullptr) continue;
        for (const char* token : format.nameTokens) {
            if (token != nullptr) extensions.insert(std::string(".") + token);
        }
    }
    return extensions;
}

// The words (runs of ASCII letters) of a passage.
std::set<std::string> Words(const std::string& passage, const std::regex& word) {
    std::set<std::string> found;
    for (auto it = std::sregex_iterator(passage.begin(), passage.end(), word);
         it != std::sregex_iterator(); ++it) {
        found.insert(it->str());
    }
    return found;
}

enum class Listing { kFormatNames, kExtensions };

struct FormatList {
    const char* file;
    const char* anchor;  // the words just before the list
    const char* end;     // the first text after it
    Listing listing;
};

// Every place in the tree's texts that lists the pictures a user may drop.
const FormatList kFormatLists[] = {
    {"README.md", "Set a few options on its one window and drop pictures (", ")",
     Listing::kFormatNames},
    {"README.md", "A dropped folder stands for the pictures directly inside it (", ";",
     Listing::kExtensions},
    {"packaging/readme.txt", "ウィンドウで設定を選び、画像（", "）", Listing::kFormatNames},
    {"packaging/readme.txt", "フォルダーの中では、最後の拡張子が", "のファイルだけ",
     Listing::kExtensions},
    {"packaging/readme.txt", "最初に出てくる画像の拡張子（", "）", Listing::kExtensions},
    {"packaging/readme.txt", "名前が画像（", "）", Listing::kExtensions},
    {"packaging/readme_en.txt", "drag and drop pictures (", ")", Listing::kFormatNames},
    {"packaging/readme_en.txt", "Inside a folder only files whose last extension is",
     "count as pictures", Listing::kExtensions},
    {"packaging/readme_en.txt", "the name runs up to the first picture extension (", ")",
     Listing::kExtensions},
    {"packaging/readme_en.txt", "Names that are not pictures' (", ")", Listing::kExtensions},
    {"shell/resources/help_pages_ja.rc.in", "画像ファイル(", ")", Listing::kFormatNames},
    {"shell/resources/help_pages_en.rc.in", "Drag and drop picture files (", ")",
     Listing::kFormatNames},
};

void ExpectListsEveryReadFormatAndNoOther(const std::string& passage, Listing listing) {
    SCOPED_TRACE(passage);
    const bool names = listing == Listing::kFormatNames;
    const std::set<std::string> expected = names ? ReadFormatNames() : ReadExtensions();
    const std::set<std::string> found =
        Words(passage, std::regex(names ? "[A-Za-z]+" : "\\.[A-Za-z0-9]+"));
    for (const std::string& item : expected) {
        EXPECT_EQ(found.count(item), 1u) << "does not name " << item;
    }
    for (const std::string& item : found) {
        EXPECT_EQ(expected.count(item), 1u) << "names " << item << ", which is not read";
    }
}

// A library linked into the Windows programs, as the texts credit it and as the zip's licences
// hold it. `archive` is the static library cmake/WindowsDependencies.cmake imports; the toolchain
// runtime's rows have none, since every program the cross compiler links carries them.
struct LinkedLibrary {
    const char* archive;
    const char* credit;
    const char* licenceFolder;
};

const LinkedLibrary kLinkedLibraries[] = {
    {"libz.a", "zlib", "zlib"},
    {"libpng16.a", "libpng", "libpng"},
    {"libjpeg.a", "libjpeg-turbo", "libjpeg-turbo"},
    {"libdeflate.a", "libdeflate", "libdeflate"},
    {"libwebpdecoder.a", "libwebp", "libwebp"},
    {"libwebpdemux.a", "libwebp", "libwebp"},
    {"libgif.a", "giflib", "giflib"},
    {nullptr, "MinGW-w64", "mingw-w64"},
    {nullptr, "winpthreads", "mingw-w64"},
    {nullptr, "GCC", "gcc"},
};

// The About box's template in a resource script.
std::string AboutBox(const std::string& script) {
    return Passage(script, "IDD_ABOUTBOX DIALOGEX", "\nEND");
}

// The text of a readme from its "■ heading" to the next heading.
std::string ReadmeSection(const std::string& readme, const std::string& heading) {
    const std::string from = "■ " + heading;
    const size_t start = readme.find(from);
    EXPECT_NE(start, std::string::npos) << "no section " << heading;
    if (start == std::string::npos) return std::string();
    const size_t next = readme.find("\n■ ", start + from.size());
    return readme.substr(start, next == std::string::npos ? std::string::npos : next - start);
}

}  // namespace

TEST(NamedFormats, EveryListOfPicturesNamesExactlyTheFormatsTheTableReads) {
    ASSERT_GE(ReadFormatNames().size(), 6u);
    for (const FormatList& list : kFormatLists) {
        SCOPED_TRACE(std::string(list.file) + ": " + list.anchor);
        const std::string text = OneLine(ShippedText(list.file));
        ExpectListsEveryReadFormatAndNoOther(Passage(text, list.anchor, list.end), list.listing);
    }
}

TEST(NamedFormats, TheNotAPictureReasonNamesEveryReadFormatInBothLanguages) {
    constexpr int kNotPictureText =
        IDS_REASON_FIRST + static_cast<int>(OutcomeReason::kNotPictureName);
    const std::string japanese = LoadTextUtf8(kNotPictureText, UiLanguage::kJapanese);
    ExpectListsEveryReadFormatAndNoOther(Passage(japanese, "（", "）"), Listing::kFormatNames);
    const std::string english = LoadTextUtf8(kNotPictureText, UiLanguage::kEnglish);
    ExpectListsEveryReadFormatAndNoOther(Passage(english, "(", ")"), Listing::kFormatNames);
}

TEST(Credits, EveryStaticLibraryTheWindowsBuildImportsHasACredit) {
    const std::string imports = ShippedText("cmake/WindowsDependencies.cmake");
    const std::regex imported("vellumar_imported_library\\(\\S+ (\\S+)\\)");
    int count = 0;
    for (auto it = std::sregex_iterator(imports.begin(), imports.end(), imported);
         it != std::sregex_iterator(); ++it, ++count) {
        const std::string archive = (*it)[1].str();
        bool credited = false;
        for (const LinkedLibrary& library : kLinkedLibraries) {
            if (library.archive != nullptr && archive == library.archive) credited = true;
        }
        EXPECT_TRUE(credited) << archive << " is linked in but has no row in kLinkedLibraries";
    }
    EXPECT_GE(count, 6);
}

TEST(Credits, EveryLinkedLibraryIsCreditedWhereverTheTextsListThem) {
    const std::string readme = ShippedText("packaging/readme.txt");
    const std::string readmeEnglish = ShippedText("packaging/readme_en.txt");
    const struct {
        const char* where;
        std::string text;
    } credits[] = {
        {"the Japanese About box", AboutBox(ShippedText("shell/resources/vellumar.rc"))},
        {"the English About box", AboutBox(ShippedText("shell/resources/vellumar_en.rc"))},
        {"the README's licences",
         Passage(OneLine(ShippedText("README.md")), "`licenses/` (the licences of", ")")},
        {"readme.txt's licences", ReadmeSection(readme, "ライセンス")},
        {"readme_en.txt's licences", ReadmeSection(readmeEnglish, "Licence")},
    };
    for (const auto& place : credits) {
        SCOPED_TRACE(place.where);
        ASSERT_FALSE(place.text.empty());
        for (const LinkedLibrary& library : kLinkedLibraries) {
            EXPECT_NE(AsciiLower(place.text).find(AsciiLower(library.credit)), std::string::npos)
                << library.credit;
        }
    }
    // The readmes point at each library's licence folder, and the packaging script fills it.
    const std::string package = ShippedText("scripts/package");
    for (const LinkedLibrary& library : kLinkedLibraries) {
        const std::string folder = library.licenceFolder;
        SCOPED_TRACE(folder);
        EXPECT_NE(readme.find("licenses\\" + folder + "\\"), std::string::npos);
        EXPECT_NE(readmeEnglish.find("licenses\\" + folder + "\\"), std::string::npos);
        EXPECT_TRUE(package.find(")\" " + folder + " ") != std::string::npos ||
                    package.find("licenses/" + folder + "\"") != std::string::npos)
            << "scripts/package writes no licenses/" << folder;
    }
}

// The credits name the same roles wherever they stand: every role line of the About box (a
// credited work, a colon, its author) is in its readme's credits, word for word, and every
// effect file's banner credits its author by a role the Japanese About box names, and its
// changes to the holder of the About box's copyright line.
TEST(Credits, TheAboutBoxTheReadmesAndTheEffectBannersNameTheSameRoles) {
    const struct {
        const char* script;
        const char* readme;
        const char* heading;
    } languages[] = {
        {"shell/resources/vellumar.rc", "packaging/readme.txt", "ライセンス"},
        {"shell/resources/vellumar_en.rc", "packaging/readme_en.txt", "Licence"},
    };
    for (const auto& language : languages) {
        SCOPED_TRACE(language.script);
        const std::string about = AboutBox(ShippedText(language.script));
        const std::string credits =
            OneLine(ReadmeSection(ShippedText(language.readme), language.heading));
        const std::regex roleLine(
            R"re(LTEXT "((?:MikuMikuDance|MikuMikuEffect|[^",]*display|通常表示|ビルボード表示): [^"]*)")re");
        int roles = 0;
        for (auto it = std::sregex_iterator(about.begin(), about.end(), roleLine);
             it != std::sregex_iterator(); ++it, ++roles) {
            EXPECT_NE(credits.find((*it)[1].str()), std::string::npos) << (*it)[1].str();
        }
        EXPECT_EQ(roles, 4) << about;
    }
    const std::string about = AboutBox(ShippedText("shell/resources/vellumar.rc"));
    const std::string holder = "Vellumar の開発者";
    EXPECT_NE(about.find("Copyright (C) " + holder), std::string::npos);
    for (const char* effect : {"engine/effects/normal.fx", "engine/effects/billboard.fx"}) {
        SCOPED_TRACE(effect);
        const std::string text = ShippedText(effect);
        const std::string banner = text.substr(0, text.find("// パラメータ宣言"));
        std::smatch author;
        ASSERT_TRUE(std::regex_search(banner, author, std::regex(R"(作成: ([^ \n]+))")));
        EXPECT_NE(about.find(": " + author[1].str()), std::string::npos)
            << author[1].str() << " is not a role of the About box";
        std::smatch changes;
        ASSERT_TRUE(std::regex_search(banner, changes, std::regex(R"(改造: ([^\n]+))")));
        EXPECT_EQ(changes[1].str(), holder);
    }
}
