/*
 * Checks the exact text that printing a diagnostic leaves on standard output: the path put in
 * place of %s, and one newline at the end whether or not the message brought its own. The first
 * test calls the printing functions directly; the second goes through the TGA and BMP loaders,
 * with files that are written to a temporary folder and refused.
 */
#include "base/diagnostics.h"

#include <gtest/gtest.h>

#include <string>

#include "image/bmp_file.h"
#include "image/tga_file.h"
#include "tests/image/picture_io.h"
#include "tests/support/test_support.h"

namespace {

// What PrintMessage and then FinishDiagnosticLine put on standard output.
std::string PrintedLine(const char* message, const char* path) {
    testing::internal::CaptureStdout();
    PrintMessage(message, path);
    FinishDiagnosticLine();
    return testing::internal::GetCapturedStdout();
}

}  // namespace

TEST(PrintMessage, PutsThePathInItsPlaceAndFinishesOnlyOpenLines) {
    struct Case {
        const char* message;
        const char* path;
        const char* printed;
    };
    const Case cases[] = {
        {"File [%s] is not TGA.", "a.tga", "File [a.tga] is not TGA.\n"},
        {"File [%s] data is not enough.\n", "a.bmp", "File [a.bmp] data is not enough.\n"},
        {"Libpng error is occured.\n", nullptr, "Libpng error is occured.\n"},
        // A path is text, never a format: conversions in it are printed as they are.
        {"File [%s] is not BMP.", "100%s %d %n%%.bmp", "File [100%s %d %n%%.bmp] is not BMP.\n"},
        {"File [%s] is not TGA.", nullptr, "File [] is not TGA.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(PrintedLine(c.message, c.path), c.printed);
    }
}

TEST(PrintMessage, AReaderNamesAFileWithPercentSignsAsItIs) {
    TempDir dir;
    Bytes notTga(18, 0);
    notTga[1] = 2;  // a colour map type TGA does not define
    const std::string tga = dir.File("50%s %d%%.tga");
    WriteFileBytes(tga, notTga);
    EXPECT_EQ(LoadPicture(LoadTga, tga).output, "File [" + tga + "] is not TGA.\n");

    Bytes notBmp(54, 0);
    // The signature no longer reads "BM", while 54 bytes are enough for both BMP headers (14 +
    // 40), so the refusal expected is the one for the signature, not for missing data.
    notBmp[0] = 'P';
    const std::string bmp = dir.File("%n%s.bmp");
    WriteFileBytes(bmp, notBmp);
    EXPECT_EQ(LoadPicture(LoadBmp, bmp).output, "File [" + bmp + "] is not BMP.\n");
}
