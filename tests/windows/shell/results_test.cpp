// What the window tells about each path: the results dialog after a mixed drop, a dropped folder,
// the backups of repeated drops, and the status bar's way to the dialog.
#include <windows.h>
// Needs the declarations of windows.h.
#include <commctrl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/file_outcome.h"
#include "image/tga_file.h"
#include "shell/resources/resource_ids.h"
#include "tests/support/test_support.h"
#include "tests/windows/shell/shell_test_support.h"

namespace {

// A BMP of the given bit depth with a full palette where one is needed, and only `dataBytes` of
// its pixel data when given.
std::string BmpOfDepth(int width, int height, int bits, size_t dataBytes = std::string::npos) {
    const int palette = bits <= 8 ? 256 : 0;
    // Rows are padded to whole 4-byte units: 4 pixels at 24 bits are 96 bits, (96 + 31) / 32 * 4 =
    // 12 bytes; 2 pixels at 64 bits take 16.
    const int rowBytes = (width * bits + 31) / 32 * 4;
    const uint32_t imageBytes = static_cast<uint32_t>(rowBytes * height);
    // The pixels start after the 14-byte file header, the 40-byte info header and 4 bytes per
    // palette entry: at 54 without a palette, at 1078 with one.
    const uint32_t offset = 54 + palette * 4;
    std::string bytes = "BM";
    auto le = [&bytes](uint32_t value, int count) {
        for (int i = 0; i < count; ++i)
            bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    };
    // The headers describe the whole image even when `dataBytes` cuts it short. A 4 by 4 picture
    // of 24 bits claims 54 + 48 = 102 bytes; with 10 data bytes the file has 64.
    le(offset + imageBytes, 4);
    le(0, 4);
    le(offset, 4);
    le(40, 4);
    le(static_cast<uint32_t>(width), 4);
    le(static_cast<uint32_t>(height), 4);
    le(1, 2);
    le(static_cast<uint32_t>(bits), 2);
    le(0, 4);
    le(imageBytes, 4);
    le(2835, 4);
    le(2835, 4);
    le(static_cast<uint32_t>(palette), 4);
    le(0, 4);
    bytes.append(static_cast<size_t>(palette) * 4, '\0');
    bytes.append(std::min<size_t>(imageBytes, dataBytes), '\x40');
    return bytes;
}

// Drives the window by drops and reads back what it reports. Drop runs a batch to its end,
// OpenResults copies the dialog's contents, and the static helpers build the expected list text to
// compare with them.
class ResultsTest : public MainWindowTest {
  protected:
    void Drop(const std::vector<std::string>& paths) {
        SendMessageA(window_, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop(paths)), 0);
        WaitForBatches(window_);
    }

    struct SeenResults {
        std::string caption;
        std::string summary;
        std::string list;
        bool listReadOnly = false;
        HWND owner = nullptr;
    };

    // Opens the results dialog by `message` and reads it.
    SeenResults OpenResults(UINT message, WPARAM wParam, LPARAM lParam) {
        // Declared before the watcher and so destroyed after it: the watcher's destructor joins
        // the thread that writes here.
        SeenResults seen;
        // Must be running before the message goes out, as SendMessageA does not return until the
        // modal dialog closes. The first action reads the dialog, the second posts the OK that
        // closes it.
        DialogWatcher watcher(
            [&](HWND dialog) {
                seen.caption = WindowText(dialog);
                seen.summary = DialogItemText(dialog, IDC_RESULTS_SUMMARY);
                seen.list = DialogItemText(dialog, IDC_RESULTS_LIST);
                seen.listReadOnly =
                    (GetWindowLongA(GetDlgItem(dialog, IDC_RESULTS_LIST), GWL_STYLE) &
                     ES_READONLY) != 0;
                seen.owner = GetWindow(dialog, GW_OWNER);
            },
            [](HWND dialog) { PostMessageA(dialog, WM_COMMAND, IDOK, 0); });
        SendMessageA(window_, message, wParam, lParam);
        // Joins the thread, after which `seen` is complete. If no dialog opens, this waits until
        // the watcher's own time limit.
        EXPECT_TRUE(watcher.Finish()) << "no results dialog";
        return seen;
    }

    static std::string Line(int outcomeId, const std::string& path) {
        return TableString(outcomeId) + "  " + path + "\r\n";
    }
    static std::string ConvertedLine(const std::string& path, int width, int height) {
        return Line(IDS_OUTCOME_CONVERTED, path) + TextureNoteLine(width, height);
    }
    static std::string Reason(const std::string& reason) { return "    " + reason + "\r\n"; }
    // Relies on the reason strings having consecutive ids from IDS_REASON_FIRST in the order of
    // the enumerators; a new enumerator in the middle shifts the ones after it.
    static std::string ReasonString(OutcomeReason reason) {
        return TableString(IDS_REASON_FIRST + static_cast<int>(reason));
    }

    AnsiTempDir dir_;
};

// One path converts, one is skipped and five fail, each for a different reason. The list must keep
// the order of the drop, with a reason beneath its own path.
TEST_F(ResultsTest, ListsEveryPathOfAMixedDropWithItsReason) {
    Click(panel_->convertCheck);  // a TGA copy and the accessory
    WriteBytes(dir_.File("good.bmp"), SmallBmp(2, 2));
    WriteBytes(dir_.File("notes.txt"), "text");
    WriteBytes(dir_.File("deep.bmp"), BmpOfDepth(2, 2, 64));  // 64 bits a pixel: not read
    // The headers promise 48 bytes of pixels and 10 follow.
    WriteBytes(dir_.File("short.bmp"), BmpOfDepth(4, 4, 24, 10));
    WriteBytes(dir_.File("locked.bmp"), SmallBmp(2, 2));
    // The copy's target exists already and is held below, so locked.bmp fails on its TGA copy;
    // stage.bmp fails on stage.x in the same way.
    WriteBytes(dir_.File("locked.tga"), "the host's texture");
    WriteBytes(dir_.File("stage.bmp"), SmallBmp(2, 2));
    WriteBytes(dir_.File("stage.x"), "the host's accessory");
    const std::vector<std::string> names = {"good.bmp",    "notes.txt",  "deep.bmp", "short.bmp",
                                            "missing.bmp", "locked.bmp", "stage.bmp"};
    std::vector<std::string> paths;
    for (const std::string& name : names) paths.push_back(dir_.File(name));
    {
        // The block limits the two holders to the drop: they are gone before stage.x is read back.
        HeldFile texture(dir_.File("locked.tga"));
        HeldFile accessory(dir_.File("stage.x"));
        ASSERT_TRUE(texture.held() && accessory.held());
        // Presses OK in the boxes the drop raises; without it the drop would wait for a user.
        BoxAnswerer answerer;
        Drop(paths);
        EXPECT_EQ(answerer.Finish(), 2);
    }
    // 1 converted, 1 skipped and 5 failed add up to the 7 paths.
    const std::string done = TableString(301) + "1 / 7" + TableString(IDS_SKIPPED_PREFIX) + "1" +
                             TableString(IDS_SKIPPED_SUFFIX) + TableString(304) + "5" +
                             TableString(305);
    EXPECT_EQ(StatusText(*panel_), done);
    // Compared with the written-out sentence too, since `done` alone would follow a wrong table.
    EXPECT_EQ(done, Cp932("処理が完了しました。成功：1 / 7（スキップ 1）（失敗 5）"));

    const SeenResults seen = OpenResults(WM_COMMAND, MAKEWPARAM(IDM_RESULTS, 0), 0);
    EXPECT_EQ(seen.caption, Cp932("処理結果"));
    EXPECT_EQ(seen.summary, done);
    EXPECT_TRUE(seen.listReadOnly);
    EXPECT_EQ(seen.owner, window_);
    // Every target of the stage is probed before its copy is written: nothing of it changed.
    const std::string expected =
        ConvertedLine(paths[0], 2, 2) + Line(IDS_OUTCOME_SKIPPED, paths[1]) +
        Reason(ReasonString(OutcomeReason::kNotPictureName)) + Line(IDS_OUTCOME_FAILED, paths[2]) +
        Reason(ReasonString(OutcomeReason::kPictureNotSupported)) +
        Line(IDS_OUTCOME_FAILED, paths[3]) + Reason(ReasonString(OutcomeReason::kPictureBroken)) +
        Line(IDS_OUTCOME_FAILED, paths[4]) + Reason(ReasonString(OutcomeReason::kPictureMissing)) +
        Line(IDS_OUTCOME_FAILED, paths[5]) + Reason(ReasonString(OutcomeReason::kCopyHeld)) +
        Line(IDS_OUTCOME_FAILED, paths[6]) + Reason(ReasonString(OutcomeReason::kAccessoryHeld));
    EXPECT_EQ(seen.list, expected);
    EXPECT_EQ(AsString(ReadFileBytes(dir_.File("stage.x"))), "the host's accessory");
    EXPECT_FALSE(FileExists(dir_.File("stage.tga")));
    EXPECT_EQ(ReasonString(OutcomeReason::kPictureNotSupported),
              Cp932("対応していない種類の画像です（JPEGを埋め込んだBMPなど）"));
}

TEST_F(ResultsTest, BeforeAnyBatchTheDialogSaysSoAndAClickOnTheStatusBarOpensIt) {
    NMHDR click = {};
    click.hwndFrom = panel_->statusBar;
    click.idFrom = 0;
    click.code = NM_CLICK;
    const SeenResults seen = OpenResults(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&click));
    EXPECT_EQ(seen.summary, "");
    EXPECT_EQ(seen.list, TableString(IDS_NO_RESULTS) + "\r\n");
}

// A folder stands for the pictures directly inside it, in name order, among the other dropped
// paths: not its backups, text files or sub-folders.
TEST_F(ResultsTest, ADroppedFolderConvertsExactlyItsPicturesInNameOrder) {
    const std::string folder = dir_.File(Cp932("素材"));
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA((folder + "\\sub").c_str(), nullptr));
    // Written in the reverse of the expected order, so a list in order of creation would fail the
    // check.
    WriteBytes(folder + "\\b.bmp", SmallBmp(2, 2));
    WriteBytes(folder + "\\A.bmp", SmallBmp(2, 2));
    // This name and the next hold a picture extension in the middle; the last extension must keep
    // them out.
    WriteBytes(folder + "\\sign.tga.org", SmallBmp(2, 2));
    WriteBytes(folder + "\\notes.png.txt", "text");
    WriteBytes(folder + "\\sub\\inner.bmp", SmallBmp(2, 2));
    WriteBytes(dir_.File("loose.bmp"), SmallBmp(2, 2));

    Drop({dir_.File("loose.bmp"), folder});
    // Files left out of the folder are not counted as skipped: the total is the loose picture and
    // the folder's two.
    EXPECT_EQ(StatusText(*panel_), TableString(301) + "3 / 3");
    const SeenResults seen = OpenResults(WM_COMMAND, IDM_RESULTS, 0);
    EXPECT_EQ(seen.list, ConvertedLine(dir_.File("loose.bmp"), 2, 2) +
                             ConvertedLine(folder + "\\A.bmp", 2, 2) +
                             ConvertedLine(folder + "\\b.bmp", 2, 2));
    // Finds A.bmp's accessory as well, since Windows matches file names without regard to case.
    for (const char* name : {"\\a.x", "\\b.x"}) EXPECT_TRUE(Exists(folder + name)) << name;
    for (const char* name : {"\\sign.x", "\\sign.tga.x", "\\notes.x", "\\sub\\inner.x"}) {
        EXPECT_FALSE(Exists(folder + name)) << name;
    }
}

// Three drops of a TGA picture with a TGA copy: the picture as it was stays in NAME.org, the two
// copies it replaced go to NAME.org2 and NAME.org3, and nothing else appears.
TEST_F(ResultsTest, RepeatedDropsKeepEveryBackup) {
    Click(panel_->convertCheck);
    Click(panel_->cornerKeyCheck);  // the copies differ from the picture
    const std::string picture = dir_.File("sign.tga");
    Bytes pixels = PatternRgba(4, 3, false);
    ASSERT_EQ(SaveTga(4, 3, pixels.data(), picture.c_str()), 0);
    // versions[n] is the content after n drops, [0] being the original. The backups must equal
    // [0], [1] and [2]; [3] is what sign.tga holds at the end.
    std::vector<std::string> versions = {ReadBytes(picture)};
    for (int drop = 0; drop < 3; ++drop) {
        Drop({picture});
        EXPECT_EQ(StatusText(*panel_), TableString(301) + "1 / 1");
        versions.push_back(ReadBytes(picture));
    }
    EXPECT_NE(versions[1], versions[0]);
    EXPECT_EQ(ReadBytes(picture + ".org"), versions[0]);
    EXPECT_EQ(ReadBytes(picture + ".org2"), versions[1]);
    EXPECT_EQ(ReadBytes(picture + ".org3"), versions[2]);

    std::vector<std::string> names;
    WIN32_FIND_DATAA entry;
    const HANDLE find = FindFirstFileA(dir_.File("*").c_str(), &entry);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    do {
        if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(entry.cFileName);
    } while (FindNextFileA(find, &entry));
    FindClose(find);
    // The search promises no order. Sorted by bytes, sign.tga comes before its longer names and
    // sign.x last.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"sign.tga", "sign.tga.org", "sign.tga.org2",
                                               "sign.tga.org3", "sign.x"}));
}

}  // namespace
