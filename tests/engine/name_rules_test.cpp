#include "engine/name_rules.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <string>
#include <utility>
#include <vector>

#include "base/utf8_text.h"
#include "engine/accessory_writer.h"
#include "engine/conversion_options.h"
#include "tests/support/cp932_rules.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

constexpr int kNoFormat = 0;

int CodeOf(const PictureFormat* format) {
    return format != nullptr ? format->code : kNoFormat;
}

std::string Lowered(const std::string& source) {
    std::string copy(source.size() + 1, '\x7F');
    LowerCaseCopy(copy.data(), source.c_str());
    EXPECT_EQ(copy[source.size()], '\0') << "terminator written";
    copy.resize(std::char_traits<char>::length(copy.c_str()));
    return copy;
}

// Text converted between code page 932 and UTF-8 through the C library's converter.
std::string Converted(const std::string& text, const char* to, const char* from) {
    iconv_t converter = iconv_open(to, from);
    if (converter == reinterpret_cast<iconv_t>(-1)) return "<no converter>";
    std::string in = text;
    std::string out(in.size() * 3 + 16, '\0');
    char* inPtr = in.data();
    size_t inLeft = in.size();
    char* outPtr = out.data();
    size_t outLeft = out.size();
    const size_t done = iconv(converter, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(converter);
    if (done == static_cast<size_t>(-1)) return "<not convertible>";
    out.resize(out.size() - outLeft);
    return out;
}

std::string Utf8OfCp932(const std::string& cp932) {
    return Converted(cp932, "UTF-8", "CP932");
}

}  // namespace

TEST(LowerCaseCopy, LowersSingleByteCapitalsAndLeavesDoubleByteCharactersAlone) {
    struct Case {
        const char* name;
        std::string source;
        std::string expected;
    };
    const Case cases[] = {
        {"ascii", "C:\\Art\\Logo.PNG", "c:\\art\\logo.png"},
        {"second byte in A-Z stays", "\x83\x41.PNG", "\x83\x41.png"},
        {"0x80 and 0xA0 lead too", "\x80Z\xA0Q.TGA", "\x80Z\xA0Q.tga"},
        {"0xFD to 0xFF lead too", "\xFD\x41\xFF\x5A", "\xFD\x41\xFF\x5A"},
        {"half-width katakana is single", "\xB1\x41", "\xB1\x61"},
        {"lead byte before terminator", "AB\x95", "ab\x95"},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Lowered(c.source), c.expected);
    }
    LowerCaseCopy(nullptr, "ABC");  // a null destination does nothing
}

TEST(IsConvertibleName, AcceptsOnlyAPictureTokenAfterADot) {
    struct Case {
        const char* path;
        bool accepted;
    };
    const Case cases[] = {
        {"C:\\Art\\Logo.PNG", true},
        {"C:\\Art\\logo.tga", true},
        {"C:\\Data2.5\\pic.bmp", true},
        {"C:\\Art\\logo.png.txt", true},
        {"photo.JPG", true},
        {"C:\\Art\\logo.jpeg", true},
        {"C:\\Art\\logo.gif", true},
        {"C:\\Art\\README", false},
        {"C:\\Models\\stage.x", false},
        {"C:\\Models\\girl.pmd", false},
        {"C:\\Models\\hair.spa", false},
        {"png", false},     // the first token is never tested
        {"...png", false},  // nor is a first token behind leading dots
        {"a..png", true},   // a run of dots is one separator
        {"a.pngx", false},
        {"", false},
        {".", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsConvertibleName(c.path), c.accepted) << c.path;
    }
}

TEST(DeriveBasePath, KeepsTheTokensBeforeThePictureTokenEachWithOneDot) {
    struct Case {
        const char* path;
        int kind;  // the format code, or kNoFormat
        const char* basePath;
    };
    const Case cases[] = {
        {"sign.PNG", kFormatPng, "sign."},
        {"a..png", kFormatPng, "a."},
        {"logo.final.png", kFormatPng, "logo.final."},
        {"logo.png.txt", kFormatPng, "logo."},
        {"x.bmp.tga", kFormatBmp, "x."},
        {"Photo.JPG", kFormatJpg, "photo."},
        {"shot.Tga", kFormatTga, "shot."},
#ifdef _WIN32
        // Windows names are case-insensitive: the whole path is lowered.
        {"C:\\Set1.2\\Logo.Final.png", kFormatPng, "c:\\set1.2\\logo.final."},
        {"C:\\Data2.5\\pic.bmp", kFormatBmp, "c:\\data2.5\\pic."},
        {"C:\\Art\\a..png", kFormatPng, "c:\\art\\a."},
#else
        {"/tmp/Set1.2/Logo.Final.png", kFormatPng, "/tmp/Set1.2/logo.final."},
        {"/tmp/Data2.5/pic.bmp", kFormatBmp, "/tmp/Data2.5/pic."},
#endif
        {"noextension", kNoFormat, ""},
    };
    for (const Case& c : cases) {
        std::string base = "unchanged";
        EXPECT_EQ(CodeOf(DeriveBasePath(c.path, &base)), c.kind) << c.path;
        if (c.kind != kNoFormat) {
            EXPECT_EQ(base, c.basePath) << c.path;
        }
    }
}

// Only the file name is cut into tokens. The folder part stays as it is (lowered on Windows),
// so relative paths, "." and ".." and dotted folder names keep their meaning, and a name's
// leading dots stay with it.
TEST(DeriveBasePath, CutsOnlyTheFileNameAndKeepsTheFolderPart) {
    struct Case {
        const char* path;
        int kind;  // the format code, or kNoFormat
        const char* basePath;
    };
    const Case cases[] = {
        {".hidden.png", kFormatPng, ".hidden."},
        {"..two.Png", kFormatPng, "..two."},
        {".png", kNoFormat, ""},
#ifdef _WIN32
        {".\\sign.png", kFormatPng, ".\\sign."},
        {"..\\..\\Sign.PNG", kFormatPng, "..\\..\\sign."},
        {".\\..\\sign.png", kFormatPng, ".\\..\\sign."},
        {".\\Sub\\sign.png", kFormatPng, ".\\sub\\sign."},
        {"C:\\Art..old\\z.png", kFormatPng, "c:\\art..old\\z."},
        {"Set..2/z.png", kFormatPng, "set..2/z."},
        {"art/Sign.PNG", kFormatPng, "art/sign."},
        {"C:\\Art\\.hidden.png", kFormatPng, "c:\\art\\.hidden."},
        {"C:\\a.png\\README", kNoFormat, ""},
        // A folder whose name ends in 表 (95 5C in code page 932).
        {"C:\\表.png\\x.tga", kFormatTga, "c:\\表.png\\x."},
        {"表.png", kFormatPng, "表."},
#else
        {"./sign.png", kFormatPng, "./sign."},
        {"../../Sign.PNG", kFormatPng, "../../sign."},
        {"./../sign.png", kFormatPng, "./../sign."},
        {"./Sub/sign.png", kFormatPng, "./Sub/sign."},
        {"Set..2/z.png", kFormatPng, "Set..2/z."},
        {"/tmp/Art..old/z.png", kFormatPng, "/tmp/Art..old/z."},
        {"/tmp/art/.hidden.png", kFormatPng, "/tmp/art/.hidden."},
        {"/tmp/a.png/README", kNoFormat, ""},
        {"dir.png/", kNoFormat, ""},
#endif
    };
    for (const Case& c : cases) {
        std::string base = "unchanged";
        EXPECT_EQ(CodeOf(DeriveBasePath(c.path, &base)), c.kind) << c.path;
        if (c.kind != kNoFormat) {
            EXPECT_EQ(base, c.basePath) << c.path;
        }
    }
}

#ifdef _WIN32
TEST(LowerCasePathForNames, OnWindowsLowersTheAsciiCapitalsOfTheWholePath) {
    EXPECT_EQ(LowerCasePathForNames("D:\\Art\\Sign.PNG"), "d:\\art\\sign.png");
    EXPECT_EQ(LowerCasePathForNames("D:\\アRT\\Sign.PNG"), "d:\\アrt\\sign.png");
    // Only ASCII capitals: "É", "Ａ" (full width) and "Ω" stay.
    EXPECT_EQ(LowerCasePathForNames("D:\\ÉTÉ\\ＡΩ.PNG"), "d:\\ÉtÉ\\ＡΩ.png");
}

TEST(LastPathComponent, OnWindowsIsEverythingAfterEitherSeparator) {
    EXPECT_STREQ(LastPathComponent("d:\\art\\Sign.PNG"), "Sign.PNG");
    EXPECT_STREQ(LastPathComponent("d:\\art\\表.tga"), "表.tga");
    // Windows shells accept "/" too: it ends a folder like "\\".
    EXPECT_STREQ(LastPathComponent("art/Sign.PNG"), "Sign.PNG");
    EXPECT_STREQ(LastPathComponent("d:\\art/sub\\sign.tga"), "sign.tga");
    EXPECT_STREQ(LastPathComponent("d:/art\\表.tga"), "表.tga");
    EXPECT_STREQ(LastPathComponent("d:\\图片\\그림.png"), "그림.png");
}
#else
TEST(LowerCasePathForNames, OnPosixLowersOnlyAsciiCapitalsOfTheLastComponent) {
    EXPECT_EQ(LowerCasePathForNames("/Work/Art/Sign.PNG"), "/Work/Art/sign.png");
    // UTF-8 bytes are never touched: "É" is C3 89.
    EXPECT_EQ(LowerCasePathForNames("/A/\xC3\x89T\xC3\x89.PNG"), "/A/\xC3\x89t\xC3\x89.png");
    EXPECT_EQ(LowerCasePathForNames("NoSlash.TGA"), "noslash.tga");
}

TEST(LastPathComponent, OnPosixIsEverythingAfterTheLastSlash) {
    EXPECT_STREQ(LastPathComponent("/work/art/Sign.PNG"), "Sign.PNG");
    EXPECT_STREQ(LastPathComponent("Sign.PNG"), "Sign.PNG");
}
#endif

TEST(TextureNameOfCp932Path, SplitsAtSingleByteBackslashesOnly) {
    struct Case {
        const char* path;
        const char* name;
    };
    const Case cases[] = {
        {"d:\\art\\sign.tga", "sign.tga"},
        {"D:\\Art\\Sign.PNG", "Sign.PNG"},
        {"sign.tga", "sign.tga"},
        // 表 is 95 5C: its second byte is not a separator.
        {"\x95\x5C.tga", "\x95\x5C.tga"},
        {"d:\\\x95\x5C\\\x95\x5C\x8E\xA6.tga", "\x95\x5C\x8E\xA6.tga"},
        {"d:\\art\\", ""},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(TextureNameOfCp932Path(c.path), c.name) << c.path;
    }
}

// Paths are UTF-8 now; the window used to hand over code page 932 paths. For every name code
// page 932 can hold, the UTF-8 rules must give the names the code page 932 rules gave: the
// same lower-case path, picture format, base path and texture name, converted to UTF-8. The
// expected code page 932 results are written out by hand, and the code page 932 rules are held
// to them as well, so the table shows the old results and the new ones side by side.
TEST(NameRules, Utf8PathsGiveTheNamesTheirCodePage932FormsGave) {
    struct Case {
        const char* what;
        std::string name;     // code page 932
        std::string lowered;  // today's lower-case name, code page 932
        int kind;
        std::string base;  // today's base name, code page 932
    };
    const Case cases[] = {
        {"ascii", "Sign.PNG", "sign.png", kFormatPng, "sign."},
        {"表示: 表 is 95 5C", "\x95\x5C\x8E\xA6.TGA", "\x95\x5C\x8E\xA6.tga", kFormatTga,
         "\x95\x5C\x8E\xA6."},
        {"ソフト: ソ is 83 5C", "\x83\x5C\x83\x74\x83\x67.Bmp", "\x83\x5C\x83\x74\x83\x67.bmp",
         kFormatBmp, "\x83\x5C\x83\x74\x83\x67."},
        {"アセ: second bytes 41 and 5A, A and Z", "\x83\x41\x83\x5A.Png", "\x83\x41\x83\x5A.png",
         kFormatPng, "\x83\x41\x83\x5A."},
        {"half-width ｱｲ", "\xB1\xB2.BMP", "\xB1\xB2.bmp", kFormatBmp, "\xB1\xB2."},
        {"full-width Ａ stays",
         "\x82\x60"
         "BC.JPG",
         "\x82\x60"
         "bc.jpg",
         kFormatJpg,
         "\x82\x60"
         "bc."},
        {"あLogo with two tokens", "\x82\xA0Logo.Final.JPG", "\x82\xA0logo.final.jpg", kFormatJpg,
         "\x82\xA0logo.final."},
        {"月.表 as tokens", "\x8C\x8E.\x95\x5C.png", "\x8C\x8E.\x95\x5C.png", kFormatPng,
         "\x8C\x8E.\x95\x5C."},
        {"not a picture", "\x95\x5C.TXT", "\x95\x5C.txt", kNoFormat, ""},
    };
    // The folders: none, one that ends in 表, and one with capitals and both separators. The
    // Windows rules are checked on every build; the window handed over code page 932 paths only
    // there.
    const std::pair<std::string, std::string> folders[] = {
        {"", ""},
        {"C:\\\x95\x5C\\Art\\", "c:\\\x95\x5C\\art\\"},
        {"\x83\x41RT/\x95\x5C\\", "\x83\x41rt/\x95\x5C\\"},
    };
    constexpr PathStyle kWindows = PathStyle::kWindows;
    for (const Case& c : cases) {
        for (const auto& [folder, loweredFolder] : folders) {
            const std::string path = folder + c.name;
            SCOPED_TRACE(std::string(c.what) + " in '" + Utf8OfCp932(folder) + "'");
            // Today's code page 932 results.
            ASSERT_EQ(Lowered(path), loweredFolder + c.lowered);
            ASSERT_STREQ(TextureNameOfCp932Path(path.c_str()), c.name.c_str());

            const std::string utf8 = Utf8OfCp932(path);
            ASSERT_EQ(utf8.find('<'), std::string::npos) << "not code page 932";
            EXPECT_EQ(LowerCasePathForNames(utf8.c_str(), kWindows),
                      Utf8OfCp932(loweredFolder + c.lowered));
            std::string base;
            EXPECT_EQ(CodeOf(DeriveBasePath(utf8.c_str(), &base, kWindows)), c.kind);
            if (c.kind != kNoFormat) {
                EXPECT_EQ(base, Utf8OfCp932(loweredFolder + c.base));
            }
            EXPECT_EQ(LastPathComponent(utf8.c_str(), kWindows), Utf8OfCp932(c.name));
#ifdef _WIN32
            // On a Japanese system the accessory holds today's bytes.
            if (GetACP() == 932) {
                std::string textureName;
                EXPECT_TRUE(AccessoryTextureName(utf8.c_str(), &textureName));
                EXPECT_EQ(textureName, c.name);
            }
#endif
        }
    }
}

// The window's limit on a dropped path counts UTF-16 units: a path it took as 259 code page 932
// bytes is within it, and so are 259 kanji (518 such bytes); 260 units are not, nor a character
// outside the Basic Multilingual Plane that would make the 260th unit.
TEST(WithinPathLimit, CountsUtf16UnitsUpToMaxPathLessOne) {
    // Well-formed UTF-8 within kMaxPathUnits UTF-16 units, as the window counts a dropped path.
    auto WithinPathLimit = [](const char* path) { return Utf16Length(path) <= kMaxPathUnits; };
    const std::string folder = "C:\\";
    auto repeated = [](const std::string& piece, size_t times) {
        std::string text;
        for (size_t i = 0; i < times; ++i) text += piece;
        return text;
    };
    EXPECT_TRUE(WithinPathLimit((folder + repeated("a", 256)).c_str()));   // 259 units
    EXPECT_FALSE(WithinPathLimit((folder + repeated("a", 257)).c_str()));  // 260
    EXPECT_TRUE(WithinPathLimit((folder + repeated("表", 256)).c_str()));
    EXPECT_FALSE(WithinPathLimit((folder + repeated("表", 257)).c_str()));
    // U+1F5BC is two units.
    EXPECT_TRUE(WithinPathLimit((folder + repeated("a", 254) + "\xF0\x9F\x96\xBC").c_str()));
    EXPECT_FALSE(WithinPathLimit((folder + repeated("a", 255) + "\xF0\x9F\x96\xBC").c_str()));
    EXPECT_FALSE(WithinPathLimit("C:\\\xE8\xA1.png"));  // malformed
    EXPECT_TRUE(WithinPathLimit(""));
}
