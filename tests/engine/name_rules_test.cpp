#include "engine/name_rules.h"

#include "engine/conversion_options.h"

#include <gtest/gtest.h>

#include <string>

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
        {"png", false},      // the first token is never tested
        {"...png", false},   // nor is a first token behind leading dots
        {"a..png", true},    // a run of dots is one separator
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
        if (c.kind != kNoFormat) EXPECT_EQ(base, c.basePath) << c.path;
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
        // A folder whose name ends in 表 (95 5C): its second byte does not end the folder.
        {"C:\\\x95\x5C.png\\x.tga", kFormatTga, "c:\\\x95\x5C.png\\x."},
        {"\x95\x5C.png", kFormatPng, "\x95\x5C."},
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
        if (c.kind != kNoFormat) EXPECT_EQ(base, c.basePath) << c.path;
    }
}

#ifdef _WIN32
TEST(LowerCasePathForNames, OnWindowsLowersTheWholePathByTheCodePage932Rule) {
    EXPECT_EQ(LowerCasePathForNames("D:\\Art\\Sign.PNG"), "d:\\art\\sign.png");
    EXPECT_EQ(LowerCasePathForNames("D:\\\x83\x41RT\\Sign.PNG"), "d:\\\x83\x41rt\\sign.png");
}

TEST(TextureNameOf, OnWindowsFollowsTheCodePage932RuleAndBothSeparators) {
    EXPECT_STREQ(TextureNameOf("d:\\art\\Sign.PNG"), "Sign.PNG");
    EXPECT_STREQ(TextureNameOf("d:\\art\\\x95\x5C.tga"), "\x95\x5C.tga");
    // Windows shells accept "/" too: it ends a folder like "\\".
    EXPECT_STREQ(TextureNameOf("art/Sign.PNG"), "Sign.PNG");
    EXPECT_STREQ(TextureNameOf("d:\\art/sub\\sign.tga"), "sign.tga");
    EXPECT_STREQ(TextureNameOf("d:/art\\\x95\x5C.tga"), "\x95\x5C.tga");
}
#else
TEST(LowerCasePathForNames, OnPosixLowersOnlyAsciiCapitalsOfTheLastComponent) {
    EXPECT_EQ(LowerCasePathForNames("/Work/Art/Sign.PNG"), "/Work/Art/sign.png");
    // UTF-8 bytes are never touched: "É" is C3 89.
    EXPECT_EQ(LowerCasePathForNames("/A/\xC3\x89T\xC3\x89.PNG"), "/A/\xC3\x89t\xC3\x89.png");
    EXPECT_EQ(LowerCasePathForNames("NoSlash.TGA"), "noslash.tga");
}

TEST(TextureNameOf, OnPosixIsEverythingAfterTheLastSlash) {
    EXPECT_STREQ(TextureNameOf("/work/art/Sign.PNG"), "Sign.PNG");
    EXPECT_STREQ(TextureNameOf("Sign.PNG"), "Sign.PNG");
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
