// The version information of the shipped programs as Explorer reads it: through the system's
// version API, by the translations the resource lists. Every value must match the one
// definition of the version (vellumar_version.h, generated from the file VERSION).
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "vellumar_version.h"

namespace {

// `path` is the file that is opened and read; `fileName` is what its OriginalFilename string must
// equal.
struct Program {
    const char* path;
    const wchar_t* fileName;
};

constexpr Program kPrograms[] = {
    {VELLUMAR_WINDOW_PROGRAM_PATH, L"vellumar.exe"},
    {VELLUMAR_CLI_PROGRAM_PATH, L"vellumar-cli.exe"},
};

// Passing -1 as the source length makes the returned count include the terminating NUL: "1.2"
// gives 4, and the last resize leaves 3 characters, so that comparisons with resource strings
// hold.
std::wstring Widen(const char* utf8) {
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8, -1, wide.data(), length);
    wide.resize(wide.size() - 1);  // the terminating NUL
    return wide;
}

// An empty result is the one sign of failure, whether the file has no version resource or reading
// it failed; the test asserts on it before any query.
std::vector<char> VersionBlock(const char* path) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(path, &ignored);
    std::vector<char> block(size);
    if (size == 0 || !GetFileVersionInfoA(path, 0, size, block.data())) block.clear();
    return block;
}

// The key is the language and code page as four hex digits each: 0x0411 and 932 give
// "\StringFileInfo\041103a4\FileVersion". The value found points into `block`, so it is returned
// as a copy.
std::wstring StringValue(std::vector<char>& block, WORD language, WORD codePage,
                         const wchar_t* name) {
    wchar_t query[64];
    swprintf(query, 64, L"\\StringFileInfo\\%04x%04x\\%ls", language, codePage, name);
    wchar_t* value = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(block.data(), query, reinterpret_cast<void**>(&value), &length) ||
        value == nullptr) {
        // A visible marker keeps an absent string distinct from an empty one; the FileDescription
        // check relies on it.
        return L"<missing>";
    }
    // For strings the length counts characters with the terminating NUL, which is dropped; the
    // test for 0 keeps the unsigned subtraction from wrapping.
    return std::wstring(value, length > 0 ? length - 1 : 0);
}

TEST(VersionInfo, EachShippedProgramCarriesTheVersionInBothTranslations) {
    const std::wstring version = Widen(VELLUMAR_VERSION);
    const std::wstring copyright = Widen("Copyright (C) Vellumar の開発者");
    for (const Program& program : kPrograms) {
        SCOPED_TRACE(program.path);
        std::vector<char> block = VersionBlock(program.path);
        ASSERT_FALSE(block.empty()) << "no version information";

        VS_FIXEDFILEINFO* fixed = nullptr;
        UINT length = 0;
        ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
        EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
        // The major number is in the high 16 bits and the minor in the low: 2.5 would be
        // 0x00020005.
        EXPECT_EQ(fixed->dwFileVersionMS,
                  static_cast<DWORD>(VELLUMAR_VERSION_MAJOR << 16 | VELLUMAR_VERSION_MINOR));
        EXPECT_EQ(fixed->dwFileVersionLS, 0u);
        EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
        EXPECT_EQ(fixed->dwProductVersionLS, 0u);
        EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));

        WORD* translations = nullptr;
        ASSERT_TRUE(VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation",
                                   reinterpret_cast<void**>(&translations), &length));
        // The length is in bytes: two pairs of 16-bit words make 8. This must be an assertion that
        // stops the test, since the lines below read all four words.
        ASSERT_EQ(length, 8u) << "two translations: Japanese and neutral";
        EXPECT_EQ(translations[0], 0x0411);
        EXPECT_EQ(translations[1], 932);
        EXPECT_EQ(translations[2], 0x0000);
        EXPECT_EQ(translations[3], 1200);

        // Pair 0 is words 0 and 1, pair 1 is words 2 and 3.
        for (int i = 0; i < 2; ++i) {
            const WORD language = translations[i * 2];
            const WORD codePage = translations[i * 2 + 1];
            SCOPED_TRACE(language);
            EXPECT_EQ(StringValue(block, language, codePage, L"FileVersion"), version);
            EXPECT_EQ(StringValue(block, language, codePage, L"ProductVersion"), version);
            EXPECT_EQ(StringValue(block, language, codePage, L"ProductName"), L"Vellumar");
            EXPECT_EQ(StringValue(block, language, codePage, L"LegalCopyright"), copyright);
            EXPECT_EQ(StringValue(block, language, codePage, L"OriginalFilename"),
                      program.fileName);
            const std::wstring description =
                StringValue(block, language, codePage, L"FileDescription");
            EXPECT_NE(description, L"<missing>");
            // Searching backwards from position 0 can match only at the very start.
            EXPECT_EQ(description.rfind(L"Vellumar", 0), 0u) << "begins with the product name";
        }
    }
}

}  // namespace
