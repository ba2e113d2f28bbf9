// A picture's outputs committed together, and the files a drop is allowed to open: every test
// compares the folder byte for byte before and after. A full disk is a small tmpfs, a file that
// cannot be replaced an immutable one (Linux) or one another program holds (Windows, under
// Wine).
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "base/utf8_text.h"
#include "engine/convert_file.h"
#include "engine/drop_batch.h"
#include "engine/drop_paths.h"
#include "engine/file_outcome.h"
#include "engine/output_file.h"
#include "engine/platform.h"
#include "image/file_handle.h"
#include "image/jpeg_file.h"
#include "image/png_file.h"
#include "tests/support/recording_host.h"
#include "tests/support/test_support.h"

namespace {

// Every entry of a folder: a file's bytes, or "<folder>" / "<other>" for anything else.
std::map<std::string, Bytes> FolderState(const std::filesystem::path& folder) {
    std::map<std::string, Bytes> entries;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_symlink()) {
            entries[name] = Bytes{'<', 'l', 'i', 'n', 'k', '>'};
        } else if (entry.is_regular_file()) {
            entries[name] = ReadFileBytes(entry.path().string());
        } else {
            entries[name] = Bytes{'<', 'o', 't', 'h', 'e', 'r', '>'};
        }
    }
    return entries;
}

void WritePicture(const std::string& path, int width, int height) {
    Bytes pixels = PatternRgba(width, height, true);
    ASSERT_EQ(SavePng(width, height, pixels.data(), path.c_str()), 0);
}

#ifndef _WIN32
// Bytes no writer of this program makes, in a pattern that does not compress.
Bytes ForeignBytes(size_t size) {
    Bytes bytes(size);
    uint32_t state = 12345;
    for (uint8_t& byte : bytes) {
        state = state * 1103515245u + 12345u;
        byte = static_cast<uint8_t>(state >> 24);
    }
    return bytes;
}

// Copy (TGA), accessory and effect of pic.png.
ConversionOptions ThreeOutputs() {
    ConversionOptions options;
    options.convertImage = 1;
    options.outputFormat = kFormatTga;
    options.effectKind = kEffectNormal;
    return options;
}

// A tmpfs of `bytes` over a fresh folder, unmounted when it goes.
class SizedDisk {
  public:
    explicit SizedDisk(size_t bytes) {
        std::filesystem::create_directory(dir_.path() / "disk");
        const std::string size = "size=" + std::to_string(bytes);
        mounted_ = mount("tmpfs", (dir_.path() / "disk").c_str(), "tmpfs", 0, size.c_str()) == 0;
    }
    ~SizedDisk() {
        if (mounted_) umount((dir_.path() / "disk").c_str());
    }
    bool mounted() const { return mounted_; }
    std::string File(const std::string& name) const { return dir_.File("disk/" + name); }
    std::filesystem::path path() const { return dir_.path() / "disk"; }

  private:
    TempDir dir_;
    bool mounted_ = false;
};
#endif

}  // namespace

#ifndef _WIN32
// On a disk of every size from too small for any output to large enough for all, with a large
// foreign copy to back up and a foreign accessory: the picture either converts whole (fresh
// outputs, exact backups) or fails with the disk named as full and every file as it was, with no
// cut backup and no temporary file. Sizes in between cut the backup, a later output, or the last.
TEST(OutputCommit, AFullDiskLeavesThePictureWholeOrUntouched) {
    const ConversionOptions options = ThreeOutputs();
    const Bytes oldCopy = ForeignBytes(120044);
    const Bytes oldAccessory = ForeignBytes(3000);
    std::map<std::string, Bytes> converted;
    {
        TempDir dir;
        WritePicture(dir.File("pic.png"), 40, 30);
        ASSERT_EQ(ConvertRecorded(dir.File("pic.png"), options).result, 0);
        converted = FolderState(dir.path());
    }
    std::map<OutputKind, int> fullAt;
    int successes = 0;
    for (size_t kib = 128; kib <= 320; kib += 4) {
        SCOPED_TRACE(std::to_string(kib) + " KiB");
        SizedDisk disk(kib * 1024);
        if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here (needs root)";
        WriteFileBytes(disk.File("pic.png"), converted["pic.png"]);
        WriteFileBytes(disk.File("pic.tga"), oldCopy);
        WriteFileBytes(disk.File("pic.x"), oldAccessory);
        const auto before = FolderState(disk.path());
        if (before.at("pic.tga") != oldCopy) continue;  // too small even for the old files
        const Converted run = ConvertRecorded(disk.File("pic.png"), options);
        if (run.result == 0) {
            ++successes;
            std::map<std::string, Bytes> expected = converted;
            expected["pic.tga.org"] = oldCopy;
            expected["pic.x.org"] = oldAccessory;
            EXPECT_TRUE(FolderState(disk.path()) == expected);
            continue;
        }
        EXPECT_EQ(run.report.cause, OutputFailure::kDiskFull);
        ++fullAt[run.report.output];
        EXPECT_TRUE(FolderState(disk.path()) == before);
    }
    EXPECT_GT(successes, 0);
    EXPECT_GT(fullAt[OutputKind::kCopy], 0);
    EXPECT_GT(fullAt[OutputKind::kAccessory] + fullAt[OutputKind::kEffect], 0);
}
#endif

namespace {

// The three outputs of pic.png prepared and written by hand, as RunConversion does, so that a
// target can be taken away between the probe and the move.
struct PreparedPicture {
    std::vector<PendingOutput> pending;
};

void PrepareThree(const TempDir& dir, PreparedPicture* picture) {
    const OutputTarget targets[] = {
        {OutputKind::kCopy, dir.File("pic.tga"), nullptr},
        {OutputKind::kAccessory, dir.File("pic.x"), nullptr},
        {OutputKind::kEffect, dir.File("pic.fx"), nullptr},
    };
    picture->pending.resize(3);
    for (size_t i = 0; i < 3; ++i) {
        ASSERT_EQ(PrepareOutput(targets[i], &picture->pending[i]), OutputFailure::kNone);
        const std::string content = "new " + std::to_string(i);
        FILE* stream = picture->pending[i].stream.get();
        ASSERT_EQ(std::fwrite(content.data(), 1, content.size(), stream), content.size());
    }
}

}  // namespace

// A target that cannot be replaced when its turn comes (made immutable after the probe; on
// Windows taken by another program) fails the picture at that output, and every target already
// replaced gets its old bytes back: nothing half-converted, no backup, no temporary file.
TEST(OutputCommit, ATargetLostBeforeItsMoveUndoesTheTargetsMovedBeforeIt) {
    for (size_t lost = 0; lost < 3; ++lost) {
        SCOPED_TRACE(lost);
        TempDir dir;
        // An absent copy, a foreign accessory (backed up), an absent effect; the one lost is
        // made present and foreign.
        WriteFileBytes(dir.File("pic.x"), {'m', 'i', 'n', 'e'});
        const char* names[] = {"pic.tga", "pic.x", "pic.fx"};
        WriteFileBytes(dir.File(names[lost]), {'k', 'e', 'e', 'p'});
        const auto before = FolderState(dir.path());
        OutputFailure failure = OutputFailure::kNone;
        size_t failedIndex = 99;
        {
            PreparedPicture picture;
            PrepareThree(dir, &picture);
#ifdef _WIN32
            const HeldFile held(PathOfUtf8(dir.File(names[lost])), FILE_SHARE_READ,
                                HoldAccess::kRead);
            ASSERT_TRUE(held.held());
            failure = CommitOutputs(picture.pending, &failedIndex);
#else
            const std::string lostPath = dir.File(names[lost]);
            if (RunCommand("chattr +i " + ShellQuote(lostPath)).exitCode != 0) {
                GTEST_SKIP() << "the file cannot be made unwritable here";
            }
            failure = CommitOutputs(picture.pending, &failedIndex);
            RunCommand("chattr -i " + ShellQuote(lostPath));
#endif
        }
        EXPECT_EQ(failedIndex, lost);
#ifdef _WIN32
        EXPECT_EQ(failure, OutputFailure::kHeld);
#else
        EXPECT_EQ(failure, OutputFailure::kNotWritable);
#endif
        EXPECT_TRUE(FolderState(dir.path()) == before);
    }
}

// All three outputs committed: each target holds its new bytes, the foreign one is kept as its
// backup, and nothing of the step is left beside them.
TEST(OutputCommit, CommittedOutputsLeaveOnlyTargetsAndBackups) {
    TempDir dir;
    WriteFileBytes(dir.File("pic.x"), {'m', 'i', 'n', 'e'});
    {
        PreparedPicture picture;
        PrepareThree(dir, &picture);
        picture.pending[1].backUp = true;
        size_t failedIndex = 99;
        EXPECT_EQ(CommitOutputs(picture.pending, &failedIndex), OutputFailure::kNone);
    }
    EXPECT_TRUE(FolderState(dir.path()) == (std::map<std::string, Bytes>{
                                               {"pic.tga", {'n', 'e', 'w', ' ', '0'}},
                                               {"pic.x", {'n', 'e', 'w', ' ', '1'}},
                                               {"pic.x.org", {'m', 'i', 'n', 'e'}},
                                               {"pic.fx", {'n', 'e', 'w', ' ', '2'}},
                                           }));
}

#ifndef _WIN32
// The temporary file is written through the stream it was created with: a link put in its place
// while the writer runs is never written through, and the target is not replaced by it.
TEST(OutputCommit, ALinkSwappedInForTheTemporaryFileIsNotWrittenThrough) {
    TempDir dir;
    TempDir outside;
    const std::string victim = outside.File("victim");
    WriteFileBytes(victim, {'s', 'a', 'f', 'e'});
    WriteFileBytes(dir.File("pic.x"), {'o', 'l', 'd'});
    OutputFailure failure = OutputFailure::kNone;
    {
        PendingOutput pending;
        ASSERT_EQ(PrepareOutput({OutputKind::kAccessory, dir.File("pic.x"), nullptr}, &pending),
                  OutputFailure::kNone);
        ASSERT_EQ(unlink(pending.tempPath.c_str()), 0);
        ASSERT_EQ(symlink(victim.c_str(), pending.tempPath.c_str()), 0);
        ASSERT_EQ(std::fwrite("evil", 1, 4, pending.stream.get()), 4u);
        failure = CommitOutput(&pending);
    }
    EXPECT_EQ(failure, OutputFailure::kNotWritable);
    EXPECT_EQ(ReadFileBytes(victim), (Bytes{'s', 'a', 'f', 'e'}));
    EXPECT_TRUE(FolderState(dir.path()) ==
                (std::map<std::string, Bytes>{{"pic.x", {'o', 'l', 'd'}}}));
}

// A replaced file keeps its permissions: a copy the user made private stays private.
TEST(OutputCommit, AReplacedFileKeepsItsMode) {
    for (const mode_t mode : {mode_t{0600}, mode_t{0640}, mode_t{0755}}) {
        SCOPED_TRACE(mode);
        TempDir dir;
        WritePicture(dir.File("pic.png"), 4, 4);
        WriteFileBytes(dir.File("pic.tga"), {'o', 'l', 'd'});
        ASSERT_EQ(chmod(dir.File("pic.tga").c_str(), mode), 0);
        ConversionOptions options;
        options.convertImage = 1;
        options.outputFormat = kFormatTga;
        options.makeAccessory = 0;
        ASSERT_EQ(ConvertRecorded(dir.File("pic.png"), options).result, 0);
        struct stat status;
        ASSERT_EQ(stat(dir.File("pic.tga").c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, mode);
        ASSERT_EQ(stat(dir.File("pic.tga.org").c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, mode);
    }
}

// A FIFO named like a picture, dropped with a good picture or inside a dropped folder, is never
// opened for reading (which would wait for a writer for ever): the good picture converts.
TEST(OutputCommit, AFifoNamedLikeAPictureBlocksNothing) {
    TempDir dir;
    WritePicture(dir.File("good.png"), 4, 4);
    ASSERT_EQ(mkfifo(dir.File("x.png").c_str(), 0644), 0);
    EXPECT_EQ(ExpandDroppedPaths({dir.path().string()}),
              std::vector<std::string>{dir.File("good.png")});
    const std::string fifo = dir.File("x.png");
    const std::string good = dir.File("good.png");
    RecordingHost host;
    testing::internal::CaptureStdout();
    EXPECT_EQ(ConvertDroppedFiles({fifo.c_str(), good.c_str()}, ConversionOptions(), host), 1);
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(host.outcomes.size(), 2u);
    EXPECT_EQ(ReasonOf(host.outcomes[0].report), OutcomeReason::kNotRegularFile);
    EXPECT_TRUE(FileExists(dir.File("good.x")));
    EXPECT_FALSE(FileExists(dir.File("x.x")));
}
#endif

#ifndef _WIN32
// A conversion killed with its temporary files written (a child process, stopped by SIGKILL
// after preparing its outputs, or after writing them) leaves its targets as they were, and the
// next drop in that folder removes what it left and converts as if it had never run.
TEST(OutputCommit, AKilledConversionLeavesNothingTheNextDropKeeps) {
    for (const bool written : {false, true}) {
        SCOPED_TRACE(written ? "killed after writing" : "killed after preparing");
        TempDir dir;
        WritePicture(dir.File("pic.png"), 4, 4);
        WriteFileBytes(dir.File("pic.x"), {'m', 'i', 'n', 'e'});
        const auto before = FolderState(dir.path());
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            PreparedPicture picture;
            PrepareThree(dir, &picture);
            if (written) {
                for (PendingOutput& output : picture.pending) std::fflush(output.stream.get());
            }
            raise(SIGKILL);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));
        const auto left = FolderState(dir.path());
        EXPECT_EQ(left.size(), before.size() + 3);  // its three temporary files
        for (const auto& [name, bytes] : before) EXPECT_EQ(left.at(name), bytes) << name;

        const std::string picture = dir.File("pic.png");
        RecordingHost host;
        testing::internal::CaptureStdout();
        EXPECT_EQ(ConvertDroppedFiles({picture.c_str()}, ConversionOptions(), host), 1);
        testing::internal::GetCapturedStdout();
        std::map<std::string, Bytes> expected = before;
        expected["pic.x"] = ReadFileBytes(dir.File("pic.x"));
        expected["pic.x.org"] = {'m', 'i', 'n', 'e'};
        EXPECT_TRUE(FolderState(dir.path()) == expected);
    }
}
#endif

// Windows opens the device for these names in any folder; they are refused by name.
TEST(OutputCommit, DeviceNamesAreKnownInEveryForm) {
    const std::pair<const char*, bool> cases[] = {
        {"con", true},        {"CON.png", true},   {"aux.bmp", true},    {"Nul.tar.gz", true},
        {"com1.jpg", true},   {"LPT9.tga", true},  {"prn .png", true},   {"com\xC2\xB9.png", true},
        {"conin$.gif", true}, {"com0.png", false}, {"com10.png", false}, {"console.png", false},
        {"a.con.png", false}, {"lpt.png", false},  {".con", false},
    };
    for (const auto& [name, device] : cases) {
        EXPECT_EQ(IsWindowsDeviceName(name), device) << name;
    }
#ifdef _WIN32
    TempDir dir;
    errno = 0;
    EXPECT_FALSE(OpenFile(dir.File("con.png").c_str(), "rb"));
    EXPECT_EQ(errno, ENODEV);
    EXPECT_FALSE(OpenFile(dir.File("AUX.bmp").c_str(), "wb"));
    // In a drop such a name is skipped with its own reason, before anything opens it; the
    // picture beside it converts.
    WritePicture(dir.File("good.png"), 4, 4);
    const std::string device = dir.File("com1.png");
    const std::string good = dir.File("good.png");
    RecordingHost host;
    testing::internal::CaptureStdout();
    EXPECT_EQ(ConvertDroppedFiles({device.c_str(), good.c_str()}, ConversionOptions(), host), 1);
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(host.outcomes.size(), 2u);
    EXPECT_EQ(ReasonOf(host.outcomes[0].report), OutcomeReason::kDeviceName);
#endif
}

// The leftovers of an instance that was killed (its own names, a process id no longer running,
// or running but started at another time) go at the next conversion in that folder; the
// temporary files of a running instance, and every other file, stay.
TEST(OutputCommit, LeftoversOfAStoppedInstanceGoAtTheNextConversion) {
    TempDir dir;
    WritePicture(dir.File("pic.png"), 4, 4);
    std::string ownStem;
    {
        PendingOutput probe;
        ASSERT_EQ(PrepareOutput({OutputKind::kAccessory, dir.File("probe.x"), nullptr}, &probe),
                  OutputFailure::kNone);
        const std::string name = probe.tempPath.substr(probe.tempPath.rfind(".vellumar-"));
        ownStem = name.substr(0, name.rfind('-') + 1);  // ".vellumar-PID-START-"
    }
    const std::string pidPart = ownStem.substr(0, ownStem.find('-', 10) + 1);  // ".vellumar-PID-"
    const std::vector<std::pair<std::string, bool>> files = {
        {ownStem + "900.tmp", false},  // this process, running
        {ownStem + "901.old", false},
        {pidPart + "1-902.tmp", true},             // this id, another start: id reused
        {".vellumar-2147483640-5-903.tmp", true},  // an id that is not running
        {".vellumar-2147483640-5-904.old", true},
        {".vellumar-2147483640-5-905.txt", false},  // not of the own naming
        {".vellumar-notes.tmp", false},
        {"vellumar-2147483640-5-906.tmp", false},
    };
    for (const auto& file : files) WriteFileBytes(dir.File(file.first), {'t'});
    const std::string picture = dir.File("pic.png");
    RecordingHost host;
    testing::internal::CaptureStdout();
    EXPECT_EQ(ConvertDroppedFiles({picture.c_str()}, ConversionOptions(), host), 1);
    testing::internal::GetCapturedStdout();
    for (const auto& [name, removed] : files) {
        EXPECT_EQ(FileExists(dir.File(name)), !removed) << name;
    }
}

// One file named in several spellings in one drop is one file: the copy "dir/a.tga" that
// "dir/a.png" writes is skipped however it is spelt, and a picture dropped twice converts once.
TEST(OutputCommit, SpellingsOfOneFileAreOneFile) {
    TempDir dir;
    std::filesystem::create_directory(dir.path() / "dir");
    WritePicture(dir.File("dir/a.png"), 4, 4);
    WritePicture(dir.File("dir/b.png"), 4, 4);
    Bytes old = PatternRgba(2, 2, false);
    const std::string absoluteTga = dir.File("dir/a.tga");
    ASSERT_EQ(SavePng(2, 2, old.data(), absoluteTga.c_str()), 0);  // a PNG named .tga
    const Bytes oldTga = ReadFileBytes(absoluteTga);
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
#ifdef _WIN32
    const char kSep = '\\';
#else
    const char kSep = '/';
#endif
    const std::string relDir = std::string("dir") + kSep;
    struct Case {
        std::string picture;
        std::string second;
        OutcomeReason secondReason;
    };
    const std::vector<Case> cases = {
        {relDir + "a.png", std::string(".") + kSep + relDir + "a.tga",
         OutcomeReason::kWrittenByDrop},
        {relDir + "a.png", relDir + kSep + "a.tga", OutcomeReason::kWrittenByDrop},
        {relDir + "a.png", absoluteTga, OutcomeReason::kWrittenByDrop},
        {dir.File("dir/a.png"), relDir + "a.tga", OutcomeReason::kWrittenByDrop},
        {relDir + "b.png", dir.File("dir/b.png"), OutcomeReason::kDroppedTwice},
    };
    ConversionOptions options;
    options.convertImage = 1;
    options.outputFormat = kFormatTga;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture + " " + c.second);
        WriteFileBytes(absoluteTga, oldTga);
        for (const char* stale : {"dir/a.tga.org", "dir/a.tga.org2", "dir/b.tga.org"}) {
            std::filesystem::remove(dir.path() / stale);
        }
        RecordingHost host;
        testing::internal::CaptureStdout();
        const int successes =
            ConvertDroppedFiles({c.picture.c_str(), c.second.c_str()}, options, host);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(successes, 1);
        ASSERT_EQ(host.outcomes.size(), 2u);
        EXPECT_EQ(ReasonOf(host.outcomes[1].report), c.secondReason);
        // Never a second backup of what the drop itself wrote.
        EXPECT_FALSE(FileExists(dir.File("dir/a.tga.org2")));
    }
    std::filesystem::current_path(previous);
}

// Windows compares names ignoring case in every script, so "Дом.tga.org" is a backup of
// "дом.tga" there and the next one is numbered above it, and pictures whose names differ only so
// take their turns in one chain; POSIX names are the bytes they are.
TEST(OutputCommit, NamesCompareAsTheFileSystemComparesThem) {
    TempDir dir;
    WriteFileBytes(dir.File("\xD0\x94\xD0\xBE\xD0\xBC.tga.org"), {'o'});  // Дом.tga.org
    std::string backup;
    ASSERT_TRUE(NextBackupPath(dir.File("\xD0\xB4\xD0\xBE\xD0\xBC.tga"), &backup));  // дом.tga
#ifdef _WIN32
    const bool foldsCase = true;
#else
    const bool foldsCase = false;
#endif
    EXPECT_EQ(backup, dir.File("\xD0\xB4\xD0\xBE\xD0\xBC.tga.org") + (foldsCase ? "2" : ""));
    EXPECT_EQ(ConversionChainKey("\xD0\x94\xD0\xBE\xD0\xBC.png") ==
                  ConversionChainKey("\xD0\xB4\xD0\xBE\xD0\xBC.tga"),
              foldsCase);
    EXPECT_EQ(ConversionChainKey("\xC3\x89T\xC3\x89.PNG") ==
                  ConversionChainKey("\xC3\xA9t\xC3\xA9.png"),  // ÉTÉ.PNG, été.png
              foldsCase);
}

// A copy too wide for its format is refused with that format's own limit, and the file it would
// have replaced stays whole.
TEST(OutputCommit, ACopyTooWideForItsFormatNamesThatFormatsLimit) {
    struct Case {
        int format;
        const char* copy;
        int width;
        OutcomeReason reason;
    };
    const Case cases[] = {
        {kFormatTga, "wide.tga", 65536, OutcomeReason::kCopyTgaTooLarge},
        {kFormatJpg, "wide.jpg", 65501, OutcomeReason::kCopyEncoderRefused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.copy);
        TempDir dir;
        WritePicture(dir.File("wide.png"), c.width, 1);
        WriteFileBytes(dir.File(c.copy), {'o', 'l', 'd'});
        const auto before = FolderState(dir.path());
        ConversionOptions options;
        options.convertImage = 1;
        options.outputFormat = c.format;
        const Converted converted = ConvertRecorded(dir.File("wide.png"), options);
        EXPECT_EQ(ReasonOf(converted.report), c.reason);
        EXPECT_TRUE(FolderState(dir.path()) == before);
    }
}

#ifndef _WIN32
// A name that is not UTF-8 (possible on POSIX) cannot be written in the model's UTF-16 names:
// with a model asked for the picture is refused with that reason and nothing is written; the
// accessory alone names the texture by its bytes and is written.
TEST(OutputCommit, ANameThatIsNotUtf8IsRefusedForTheModelOnly) {
    TempDir dir;
    const std::string picture = dir.File("bad\xFF.png");
    WritePicture(picture, 4, 4);
    const auto before = FolderState(dir.path());
    ConversionOptions withModel;
    withModel.makePmx = 1;
    EXPECT_EQ(ReasonOf(ConvertRecorded(picture, withModel).report), OutcomeReason::kPmxNameNotUtf8);
    EXPECT_TRUE(FolderState(dir.path()) == before);
    EXPECT_EQ(ReasonOf(ConvertRecorded(picture, ConversionOptions()).report),
              OutcomeReason::kConverted);
    EXPECT_TRUE(FileExists(dir.File("bad\xFF.x")));
}
#endif

// Two pictures of one drop that write an output of the same name: the first in drop order
// converts, each later one is skipped with a reason that names the first, and the outputs are
// the first's, byte for byte. Names that differ only in case are one name on Windows alone.
TEST(OutputCommit, AnOutputTwoPicturesWouldWriteIsTheFirstPicturesAlone) {
#ifdef _WIN32
    const bool foldsCase = true;
#else
    const bool foldsCase = false;
#endif
    struct Case {
        const char* first;
        const char* second;
        const char* output;
        bool collide;
    };
    const Case cases[] = {
        {"star.png", "star.jpg", "star.x", true},
        // Дом.png and дом.jpg, two files (names the code page 932 of the Windows tests holds).
        {"\xD0\x94\xD0\xBE\xD0\xBC.png", "\xD0\xB4\xD0\xBE\xD0\xBC.jpg",
         "\xD0\x94\xD0\xBE\xD0\xBC.x", foldsCase},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.second);
        Bytes alone;
        {
            TempDir dir;
            WritePicture(dir.File(c.first), 6, 4);
            ASSERT_EQ(ConvertRecorded(dir.File(c.first), ConversionOptions()).result, 0);
            alone = ReadFileBytes(dir.File(c.output));
        }
        TempDir dir;
        WritePicture(dir.File(c.first), 6, 4);
        Bytes other = PatternRgba(9, 2, false);
        ASSERT_EQ(SaveJpeg(9, 2, other.data(), dir.File(c.second).c_str()), 0);
        const std::string first = dir.File(c.first);
        const std::string second = dir.File(c.second);
        for (const int jobs : {1, 3}) {
            SCOPED_TRACE(jobs);
            RecordingHost host;
            struct Parallel : ParallelBatchHost {
                RecordingHost* host;
                ConversionHost& HostForFile(size_t) override { return *host; }
            } parallel;
            parallel.host = &host;
            testing::internal::CaptureStdout();
            const int successes =
                jobs == 1 ? ConvertDroppedFiles({first.c_str(), second.c_str()},
                                                ConversionOptions(), host)
                          : ConvertDroppedFilesInParallel({first.c_str(), second.c_str()},
                                                          ConversionOptions(), jobs, parallel);
            testing::internal::GetCapturedStdout();
            EXPECT_EQ(successes, c.collide ? 1 : 2);
            if (!c.collide) continue;
            ASSERT_EQ(host.outcomes.size(), 2u);
            const RecordingHost::Outcome& skipped =
                host.outcomes[0].path == second ? host.outcomes[0] : host.outcomes[1];
            EXPECT_EQ(ReasonOf(skipped.report), OutcomeReason::kOutputCollision);
            EXPECT_EQ(skipped.report.otherPath, first);
            EXPECT_EQ(ReadFileBytes(dir.File(c.output)), alone);
        }
    }
}

// A drop with every output off reads nothing, writes nothing and tells each picture so, as
// skipped; a WebP or GIF picture still gets its copy, which is never off.
TEST(OutputCommit, ADropWithEveryOutputOffConvertsNothingAndSaysSo) {
    TempDir dir;
    WritePicture(dir.File("a.png"), 4, 4);
    WriteFileBytes(dir.File("broken.png"), {1, 2, 3});
    const auto before = FolderState(dir.path());
    ConversionOptions nothing;
    nothing.makeAccessory = 0;
    const std::string a = dir.File("a.png");
    const std::string broken = dir.File("broken.png");
    RecordingHost host;
    testing::internal::CaptureStdout();
    EXPECT_EQ(ConvertDroppedFiles({a.c_str(), broken.c_str()}, nothing, host), 0);
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(host.outcomes.size(), 2u);
    for (const RecordingHost::Outcome& outcome : host.outcomes) {
        EXPECT_EQ(ReasonOf(outcome.report), OutcomeReason::kNoOutputs) << outcome.path;
    }
    EXPECT_TRUE(FolderState(dir.path()) == before);
}

#ifdef _WIN32
// Paths of MAX_PATH units and more reach the file API with the prefix that takes them whole; a
// picture at such a path converts, and its outputs land beside it.
TEST(OutputCommit, APathLongerThanMaxPathIsTakenWhole) {
    const std::pair<std::string, std::wstring> cases[] = {
        {"C:\\short\\a.png", L"C:\\short\\a.png"},
        {"C:/" + std::string(300, 'a'), L"\\\\?\\C:\\" + std::wstring(300, L'a')},
        {"\\\\server\\share\\" + std::string(300, 'b'),
         L"\\\\?\\UNC\\server\\share\\" + std::wstring(300, L'b')},
    };
    for (const auto& [path, wide] : cases) EXPECT_TRUE(WideOfUtf8Path(path.c_str()) == wide);

    TempDir dir;
    std::string folder = dir.File(std::string(150, 'd'));
    ASSERT_TRUE(CreateDirectoryW(WideOfUtf8Path(folder.c_str()).c_str(), nullptr));
    const std::string picture = folder + "\\" + std::string(120, 'p') + ".png";
    ASSERT_GE(picture.size(), 260u);
    Bytes pixels = PatternRgba(4, 4, true);
    ASSERT_EQ(SavePng(4, 4, pixels.data(), picture.c_str()), 0);
    EXPECT_EQ(ConvertRecorded(picture, ConversionOptions()).result, 0);
    EXPECT_TRUE(OpenFile((picture.substr(0, picture.size() - 3) + "x").c_str(), "rb"));
}
#endif

// A DDS copy takes the output table's rules as every copy does: a .dds that another program holds
// (Windows) or that cannot be written (Linux) stops the picture with every file as it was; a
// foreign .dds is backed up; nothing of the step is left beside the outputs.
TEST(OutputCommit, ADdsCopyIsProbedBackedUpAndCommittedAsEveryCopy) {
    TempDir dir;
    WritePicture(dir.File("pic.png"), 40, 30);
    const Bytes foreign = {'o', 'l', 'd', ' ', 'd', 'd', 's'};
    WriteFileBytes(dir.File("pic.dds"), foreign);
    ConversionOptions options;
    options.convertImage = 1;
    options.outputFormat = kFormatDds;
    const auto before = FolderState(dir.path());
    {
#ifdef _WIN32
        const HeldFile held(PathOfUtf8(dir.File("pic.dds")), FILE_SHARE_READ, HoldAccess::kRead);
        ASSERT_TRUE(held.held());
        const Converted refused = ConvertRecorded(dir.File("pic.png"), options);
        EXPECT_EQ(refused.report.cause, OutputFailure::kHeld);
#else
        const std::string path = dir.File("pic.dds");
        if (RunCommand("chattr +i " + ShellQuote(path)).exitCode != 0) {
            GTEST_SKIP() << "the file cannot be made unwritable here";
        }
        const Converted refused = ConvertRecorded(dir.File("pic.png"), options);
        RunCommand("chattr -i " + ShellQuote(path));
        EXPECT_EQ(refused.report.cause, OutputFailure::kNotWritable);
#endif
        EXPECT_EQ(refused.result, -1);
        EXPECT_EQ(refused.report.output, OutputKind::kCopy);
        EXPECT_TRUE(FolderState(dir.path()) == before);
    }
    ASSERT_EQ(ConvertRecorded(dir.File("pic.png"), options).result, 0);
    const auto after = FolderState(dir.path());
    std::vector<std::string> names;
    for (const auto& [name, bytes] : after) names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"pic.dds", "pic.dds.org", "pic.png", "pic.x"}));
    EXPECT_EQ(after.at("pic.dds.org"), foreign);
    EXPECT_EQ(after.at("pic.dds").size(),
              128u + (64 * 32 + 32 * 16 + 16 * 8 + 8 * 4 + 4 * 2 + 2 * 1 + 1 * 1) * 4u);
}

#ifndef _WIN32
// On a disk of every size from too small to large enough, a DDS copy converts whole or fails with
// the disk named as full and every file as it was.
TEST(OutputCommit, AFullDiskLeavesADdsCopyWholeOrUntouched) {
    ConversionOptions options;
    options.convertImage = 1;
    options.outputFormat = kFormatDds;
    options.powerOfTwo = 2;
    const Bytes oldCopy = ForeignBytes(60000);
    int successes = 0;
    int full = 0;
    for (size_t kib = 64; kib <= 256; kib += 8) {
        SCOPED_TRACE(std::to_string(kib) + " KiB");
        SizedDisk disk(kib * 1024);
        if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here (needs root)";
        WritePicture(disk.File("pic.png"), 100, 100);  // scaled to 128 x 128: 87,424 bytes
        WriteFileBytes(disk.File("pic.dds"), oldCopy);
        const auto before = FolderState(disk.path());
        if (before.count("pic.dds") == 0 || before.at("pic.dds") != oldCopy) continue;
        const Converted run = ConvertRecorded(disk.File("pic.png"), options);
        if (run.result == 0) {
            ++successes;
            EXPECT_EQ(FolderState(disk.path()).at("pic.dds.org"), oldCopy);
            continue;
        }
        EXPECT_EQ(run.report.cause, OutputFailure::kDiskFull);
        ++full;
        EXPECT_TRUE(FolderState(disk.path()) == before);
    }
    EXPECT_GT(successes, 0);
    EXPECT_GT(full, 0);
}
#endif
