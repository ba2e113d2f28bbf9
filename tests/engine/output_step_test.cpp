// The output step as a user meets it: each output (the converted copy, the accessory, the PMX
// model, the effect, and an animation's sheet, effect, model and motion) over each state of its
// target, the files checked byte for byte afterwards.
// Held files need another program holding them, which Windows has (tests/windows); a full disk is a
// small tmpfs and a file that cannot be written an immutable one, both Linux only.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/mount.h>
#endif

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/accessory_writer.h"
#include "engine/animation_effect_piece.h"
#include "engine/animation_motion.h"
#include "engine/convert_file.h"
#include "engine/drop_batch.h"
#include "engine/effect_writer.h"
#include "engine/file_outcome.h"
#include "engine/name_rules.h"
#include "engine/output_file.h"
#include "engine/output_kinds.h"
#include "engine/pmx_writer.h"
#include "engine/text_sink.h"
#include "image/file_handle.h"
#include "image/png_file.h"
#include "image/tga_file.h"
#include "tests/support/recording_host.h"
#include "tests/support/test_support.h"

namespace {

// Every file of a folder and its bytes, by name.
std::map<std::string, Bytes> FolderFiles(const std::filesystem::path& folder) {
    std::map<std::string, Bytes> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            files[entry.path().filename().string()] = ReadFileBytes(entry.path().string());
        }
    }
    return files;
}

void WritePng(const std::string& path, int width, int height) {
    Bytes pixels = PatternRgba(width, height, true);
    ASSERT_EQ(SavePng(width, height, pixels.data(), path.c_str()), 0);
}

// The options that make one output of a PNG picture "pic.png", or the outputs of an animation
// "pic.gif" (the animation kept in the tree) of which `target` is the one under test.
struct OutputCase {
    OutputKind kind;
    const char* target;
    ConversionOptions options;
    const char* picture = "pic.png";
};

bool IsAnimated(const OutputCase& output) {
    return std::string(output.picture) == "pic.gif";
}

// Writes the case's picture into the folder of `file` (a function of a name in that folder).
template <typename Folder>
std::string WritePicture(const Folder& folder, const OutputCase& output) {
    const std::string path = folder.File(output.picture);
    if (IsAnimated(output)) {
        WriteFileBytes(path, ReadFileBytes(std::string(VELLUMAR_SOURCE_DIR) +
                                           "/tests/fixtures/animation/three-colours.gif"));
    } else {
        Bytes pixels = PatternRgba(6, 4, true);
        EXPECT_EQ(SavePng(6, 4, pixels.data(), path.c_str()), 0);
    }
    return path;
}

std::vector<OutputCase> OneOutputEach() {
    ConversionOptions copy;
    copy.convertImage = 1;
    copy.outputFormat = kFormatTga;
    copy.colorKeyCorner = 1;
    copy.makeAccessory = 0;
    ConversionOptions accessory;
    ConversionOptions effect;
    effect.makeAccessory = 0;
    effect.effectKind = kEffectNormal;
    ConversionOptions pmx;
    pmx.makeAccessory = 0;
    pmx.makePmx = 1;
    ConversionOptions animated;
    animated.animate = 1;
    animated.makeAccessory = 0;
    animated.makePmx = 1;
    ConversionOptions animatedAccessory;
    animatedAccessory.animate = 1;
    return {{OutputKind::kCopy, "pic.tga", copy},
            {OutputKind::kAccessory, "pic.x", accessory},
            {OutputKind::kEffect, "pic.fx", effect},
            {OutputKind::kPmx, "pic.pmx", pmx},
            {OutputKind::kCopy, "pic.png", animated, "pic.gif"},
            {OutputKind::kEffect, "pic.fx", animated, "pic.gif"},
            {OutputKind::kAccessory, "pic.x", animatedAccessory, "pic.gif"},
            {OutputKind::kPmx, "pic.pmx", animated, "pic.gif"},
            {OutputKind::kMotion, "pic.vmd", animated, "pic.gif"}};
}

// What this program wrote at the target under other options: a copy of another picture, an
// accessory of another size and origin naming the picture's copy, the billboard effect, the
// model of another size naming it; for an animation, the billboard effect, the accessory and the
// model of another animation, and another motion.
Bytes OwnFileFor(const OutputCase& output, const TempDir& dir) {
    const std::string path = dir.File("own.tmp");
    SpriteSheetLayout layout;
    EXPECT_TRUE(ChooseSpriteSheetLayout(7, 5, 4, kSpriteSheetLargestSide, &layout));
    const FrameTable otherTable = MakeFrameTable({100, 40, 250, 100}, 3);
    switch (output.kind) {
        case OutputKind::kCopy: {
            Bytes pixels = PatternRgba(3, 2, false);
            EXPECT_EQ(SaveTga(3, 2, pixels.data(), path.c_str()), 0);
            break;
        }
        case OutputKind::kAccessory: {
            ConversionOptions options;
            options.textureOrigin = kOriginBottomLeft;
            options.mmdVersion = 5;
            if (IsAnimated(output)) {
                const StdioFile file = OpenFile(path.c_str(), "wb");
                EXPECT_TRUE(WriteAccessoryTextStream(file.get(), "pic.png", 7, 5, options, {},
                                                     FrameCellMapping(layout, 0)));
            } else {
                EXPECT_TRUE(WriteAccessoryFile(path.c_str(), "pic.tga", 640, 3, options));
            }
            break;
        }
        case OutputKind::kEffect:
            if (IsAnimated(output)) {
                const std::string piece =
                    AnimationEffectPiece(otherTable, layout, layout.sheetWidth, layout.sheetHeight);
                EXPECT_TRUE(WriteCrLfTextFile(path.c_str(),
                                              AnimatedEffectText(kEffectBillboard, 0, 0, piece)));
            } else {
                EXPECT_TRUE(WriteEffectFileAt(path.c_str(), kEffectBillboard, 0, 0));
            }
            break;
        case OutputKind::kPmx: {
            ConversionOptions options;
            options.textureOrigin = kOriginTopRight;
            if (IsAnimated(output)) {
                const PmxFrames frames = PmxFramesOfSheet(layout, {});
                const StdioFile file = OpenFile(path.c_str(), "wb");
                EXPECT_TRUE(WritePmxModelStream(file.get(), "pic", "pic.png", 7, 5, options, {}, {},
                                                frames));
            } else {
                EXPECT_TRUE(WritePmxModel(path.c_str(), "Pic", "pic.bmp", 640, 3, options));
            }
            break;
        }
        case OutputKind::kMotion: {
            const std::string bytes = AnimationMotionBytes("pic", otherTable, 60);
            WriteFileBytes(path, Bytes(bytes.begin(), bytes.end()));
            break;
        }
    }
    const Bytes bytes = ReadFileBytes(path);
    std::filesystem::remove(PathOfUtf8(path));
    return bytes;
}

const Bytes kForeignBytes = {'a', ' ', 'm', 'o', 'd', 'e', 'l', ' ',
                             'o', 'f', ' ', 'm', 'i', 'n', 'e'};

// Every file after converting the case's picture in an empty folder, the picture too.
std::map<std::string, Bytes> FreshOutputs(const OutputCase& output) {
    TempDir dir;
    EXPECT_EQ(ConvertRecorded(WritePicture(dir, output), output.options).result, 0);
    return FolderFiles(dir.path());
}

enum class Existing { kAbsent, kOwn, kForeign };

// A file that cannot be written or replaced: immutable on Linux (not even root may change it),
// read-only on Windows. Undone when it goes.
class ImmutableFile {
  public:
    explicit ImmutableFile(const std::string& path) : path_(path) {
#ifdef _WIN32
        set_ = SetFileAttributesW(PathOfUtf8(path_).c_str(), FILE_ATTRIBUTE_READONLY) != 0;
#else
        set_ = RunCommand("chattr +i " + ShellQuote(path_)).exitCode == 0;
#endif
    }
    ~ImmutableFile() {
        if (!set_) return;
#ifdef _WIN32
        SetFileAttributesW(PathOfUtf8(path_).c_str(), FILE_ATTRIBUTE_NORMAL);
#else
        RunCommand("chattr -i " + ShellQuote(path_));
#endif
    }
    bool set() const {
        return set_;
    }

  private:
    std::string path_;
    bool set_ = false;
};

// A 64 KiB tmpfs over a fresh folder, unmounted when it goes.
class SmallDisk {
  public:
    SmallDisk() {
#ifndef _WIN32
        std::filesystem::create_directory(dir_.path() / "disk");
        mounted_ = mount("tmpfs", (dir_.path() / "disk").c_str(), "tmpfs", 0, "size=64k") == 0;
#endif
    }
    ~SmallDisk() {
#ifndef _WIN32
        if (mounted_) umount((dir_.path() / "disk").c_str());
#endif
    }
    bool mounted() const {
        return mounted_;
    }
    std::string File(const std::string& name) const {
        return dir_.File("disk/" + name);
    }
    std::filesystem::path path() const {
        return dir_.path() / "disk";
    }

    // Writes a filler file until the disk refuses another byte.
    void Fill() {
        const StdioFile file = OpenFile(File("filler").c_str(), "wb");
        const Bytes block(512, 'f');
        while (std::fwrite(block.data(), 1, block.size(), file.get()) == block.size() &&
               std::fflush(file.get()) == 0) {
        }
        std::clearerr(file.get());
        std::fwrite(block.data(), 1, 1, file.get());
    }

  private:
    TempDir dir_;
    bool mounted_ = false;
};

}  // namespace

// Absent, this program's own and somebody else's file: every one is replaced by the fresh
// output; somebody else's is kept as a numbered backup, and so is any picture the copy replaces.
TEST(OutputStep, ReplacesTheTargetAndBacksUpWhatIsNotOurs) {
    for (const OutputCase& output : OneOutputEach()) {
        const std::map<std::string, Bytes> fresh = FreshOutputs(output);
        ASSERT_FALSE(fresh.at(output.target).empty());
        for (const Existing existing : {Existing::kAbsent, Existing::kOwn, Existing::kForeign}) {
            SCOPED_TRACE(std::string(output.picture) + " " + output.target + " " +
                         std::to_string(static_cast<int>(existing)));
            TempDir dir;
            const std::string picture = WritePicture(dir, output);
            Bytes before;
            if (existing == Existing::kOwn) before = OwnFileFor(output, dir);
            if (existing == Existing::kForeign) before = kForeignBytes;
            if (existing != Existing::kAbsent) WriteFileBytes(dir.File(output.target), before);

            const Converted converted = ConvertRecorded(picture, output.options);
            EXPECT_EQ(converted.result, 0);
            std::map<std::string, Bytes> expected = fresh;
            const bool backedUp = existing == Existing::kForeign ||
                                  (existing == Existing::kOwn && output.kind == OutputKind::kCopy);
            if (backedUp) expected[std::string(output.target) + ".org"] = before;
            EXPECT_TRUE(FolderFiles(dir.path()) == expected);
        }
    }
}

// A target that cannot be written (an immutable file), a disk without room and a writer that
// refuses the picture late: the picture fails with that cause and every file is as it was,
// with no temporary file left.
TEST(OutputStep, AFailedOutputLeavesEveryFileAsItWas) {
    for (const OutputCase& output : OneOutputEach()) {
        SCOPED_TRACE(std::string(output.picture) + " " + output.target);
        {
            TempDir dir;
            const std::string picture = WritePicture(dir, output);
            WriteFileBytes(dir.File(output.target), kForeignBytes);
            const ImmutableFile immutable(dir.File(output.target));
            if (!immutable.set()) GTEST_SKIP() << "the file cannot be made unwritable here";
            const auto before = FolderFiles(dir.path());
            const Converted converted = ConvertRecorded(picture, output.options);
            EXPECT_EQ(converted.result < 0, true);
            EXPECT_EQ(converted.report.output, output.kind);
            EXPECT_EQ(converted.report.cause, OutputFailure::kNotWritable);
            EXPECT_TRUE(converted.inUse.empty());
            EXPECT_TRUE(FolderFiles(dir.path()) == before);
        }
        {
            SmallDisk disk;
            if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here (needs root)";
            const std::string picture = WritePicture(disk, output);
            WriteFileBytes(disk.File(output.target), kForeignBytes);
            disk.Fill();
            const auto before = FolderFiles(disk.path());
            const Converted converted = ConvertRecorded(picture, output.options);
            EXPECT_EQ(converted.result < 0, true);
            // An animation's sheet, written first, finds the disk full before its other outputs.
            EXPECT_EQ(converted.report.output,
                      IsAnimated(output) ? OutputKind::kCopy : output.kind);
            EXPECT_EQ(converted.report.cause, OutputFailure::kDiskFull);
            EXPECT_TRUE(FolderFiles(disk.path()) == before);
        }
    }
}

#ifdef _WIN32
// A target another program holds, sharing nothing or only reading: the host is told once, the
// picture fails with the held output named, and no file changes.
TEST(OutputStep, AHeldTargetIsToldToTheHostAndLeavesEveryFileAsItWas) {
    for (const OutputCase& output : OneOutputEach()) {
        for (const DWORD shareMode : {DWORD{0}, DWORD{FILE_SHARE_READ}}) {
            SCOPED_TRACE(std::string(output.picture) + " " + output.target + " share " +
                         std::to_string(shareMode));
            TempDir dir;
            const std::string picture = WritePicture(dir, output);
            WriteFileBytes(dir.File(output.target), kForeignBytes);
            const auto before = FolderFiles(dir.path());
            Converted converted;
            {
                const HeldFile held(PathOfUtf8(dir.File(output.target)), shareMode,
                                    HoldAccess::kRead);
                ASSERT_TRUE(held.held());
                converted = ConvertRecorded(picture, output.options);
            }
            EXPECT_LT(converted.result, 0);
            EXPECT_EQ(converted.report.output, output.kind);
            EXPECT_EQ(converted.report.cause, OutputFailure::kHeld);
            EXPECT_EQ(converted.inUse, std::vector<std::string>{
                                           LowerCasePathForNames(dir.File(output.target).c_str())});
            // What the reader said comes first, as the command line prints it.
            EXPECT_EQ(converted.calls, (std::vector<std::string>{"read", "in use"}));
            EXPECT_TRUE(FolderFiles(dir.path()) == before);
        }
    }
}

// A picture held open without sharing cannot even be read: it is held, not missing.
TEST(OutputStep, AHeldPictureIsReportedAsHeld) {
    TempDir dir;
    WritePng(dir.File("pic.png"), 6, 4);
    Converted converted;
    {
        const HeldFile held(PathOfUtf8(dir.File("pic.png")), 0, HoldAccess::kRead);
        ASSERT_TRUE(held.held());
        converted = ConvertRecorded(dir.File("pic.png"), ConversionOptions());
    }
    EXPECT_EQ(ReasonOf(converted.report), OutcomeReason::kPictureHeld);
    EXPECT_FALSE(FileExists(dir.File("pic.x")));
}
#endif

// A target that cannot be replaced any more when its turn comes (made unwritable after the
// probe; on Windows taken by another program, since Wine's move replaces a read-only file)
// keeps its bytes, and neither its fresh backup nor the temporary file stays.
TEST(OutputStep, AFailedMoveTakesBackItsBackup) {
    TempDir dir;
    const std::string target = dir.File("pic.x");
    WriteFileBytes(target, kForeignBytes);
    {
        PendingOutput pending;
        const OutputKindRow& accessory = OutputKindOf(OutputKind::kAccessory);
        ASSERT_EQ(PrepareOutput(OutputTarget{OutputKind::kAccessory, target, accessory.ownContents,
                                             accessory.ownLongestBytes},
                                &pending),
                  OutputFailure::kNone);
        EXPECT_TRUE(pending.backUp);
        ASSERT_EQ(std::fwrite("new", 1, 3, pending.stream.get()), 3u);
#ifdef _WIN32
        const HeldFile blocker(PathOfUtf8(target), FILE_SHARE_READ, HoldAccess::kRead);
        ASSERT_TRUE(blocker.held());
        EXPECT_EQ(CommitOutput(&pending), OutputFailure::kHeld);
#else
        const ImmutableFile immutable(target);
        if (!immutable.set()) GTEST_SKIP() << "the file cannot be made unwritable here";
        EXPECT_EQ(CommitOutput(&pending), OutputFailure::kNotWritable);
#endif
    }
    EXPECT_TRUE(FolderFiles(dir.path()) ==
                (std::map<std::string, Bytes>{{"pic.x", kForeignBytes}}));
}

// JPEG holds at most 65,500 pixels a side: the writer refuses a wider picture, and the copy it
// would have replaced stays whole.
TEST(OutputStep, AnEncoderThatRefusesThePictureLeavesTheOldCopy) {
    TempDir dir;
    WritePng(dir.File("wide.png"), 65501, 1);
    WriteFileBytes(dir.File("wide.jpg"), kForeignBytes);
    const auto before = FolderFiles(dir.path());
    ConversionOptions options;
    options.convertImage = 1;
    options.outputFormat = kFormatJpg;
    options.effectKind = kEffectBillboard;
    const Converted converted = ConvertRecorded(dir.File("wide.png"), options);
    EXPECT_LT(converted.result, 0);
    EXPECT_EQ(ReasonOf(converted.report), OutcomeReason::kCopyEncoderRefused);
    EXPECT_TRUE(FolderFiles(dir.path()) == before);
}

// One target that cannot be written stops the whole picture: the effect's state is found before
// the copy or the accessory is written.
TEST(OutputStep, EveryTargetIsProbedBeforeTheFirstIsWritten) {
    TempDir dir;
    WritePng(dir.File("pic.png"), 6, 4);
    WriteFileBytes(dir.File("pic.tga"), kForeignBytes);
    WriteFileBytes(dir.File("pic.x"), kForeignBytes);
    std::filesystem::create_directory(dir.File("pic.fx"));
    const auto before = FolderFiles(dir.path());
    ConversionOptions options;
    options.convertImage = 1;
    options.effectKind = kEffectNormal;
    const Converted converted = ConvertRecorded(dir.File("pic.png"), options);
    EXPECT_EQ(ReasonOf(converted.report), OutcomeReason::kEffectNotWritable);
    EXPECT_TRUE(FolderFiles(dir.path()) == before);
}

namespace {

struct DropResult {
    int successes = 0;
    std::vector<OutcomeReason> reasons;
};

DropResult Drop(const std::vector<std::string>& paths, const ConversionOptions& options, int jobs) {
    std::vector<const char*> pointers;
    for (const std::string& path : paths) pointers.push_back(path.c_str());
    DropResult drop;
    RecordingHost host;
    testing::internal::CaptureStdout();
    if (jobs == 1) {
        drop.successes = ConvertDroppedFiles(pointers, options, host);
    } else {
        struct Parallel : ParallelBatchHost {
            RecordingHost* host;
            ConversionHost& HostForFile(size_t) override { return *host; }
        } parallel;
        parallel.host = &host;
        drop.successes = ConvertDroppedFilesInParallel(pointers, options, jobs, parallel);
    }
    testing::internal::GetCapturedStdout();
    std::vector<std::pair<std::string, OutcomeReason>> byPath;
    for (const auto& outcome : host.outcomes) {
        byPath.emplace_back(outcome.path, ReasonOf(outcome.report));
    }
    std::sort(byPath.begin(), byPath.end());
    for (const auto& entry : byPath) drop.reasons.push_back(entry.second);
    return drop;
}

}  // namespace

// A picture the drop writes over is skipped, not read half-way: "a.png" with "a.tga" converted
// to TGA makes a.tga from a.png alone, and a folder dropped twice gives the pixels of one drop.
TEST(OutputStep, ADropNeverReadsWhatItWrites) {
    ConversionOptions options;
    options.convertImage = 1;
    options.outputFormat = kFormatTga;
    options.colorKeyCorner = 1;
    for (const int jobs : {1, 3}) {
        SCOPED_TRACE(jobs);
        TempDir dir;
        WritePng(dir.File("a.png"), 5, 5);
        Bytes old = PatternRgba(2, 2, false);
        ASSERT_EQ(SaveTga(2, 2, old.data(), dir.File("a.tga").c_str()), 0);
        const Bytes oldTga = ReadFileBytes(dir.File("a.tga"));
        const DropResult drop = Drop({dir.File("a.png"), dir.File("a.tga")}, options, jobs);
        EXPECT_EQ(drop.successes, 1);
        EXPECT_EQ(drop.reasons, (std::vector<OutcomeReason>{OutcomeReason::kConverted,
                                                            OutcomeReason::kWrittenByDrop}));
        EXPECT_EQ(ReadFileBytes(dir.File("a.tga.org")), oldTga);
        const Bytes once = ReadFileBytes(dir.File("a.tga"));

        // The folder again: a.tga, now the copy, is skipped once more, and a.png makes the same
        // copy; only the replaced copy is backed up.
        const DropResult again = Drop({dir.File("a.png"), dir.File("a.tga")}, options, jobs);
        EXPECT_EQ(again.successes, 1);
        EXPECT_EQ(ReadFileBytes(dir.File("a.tga")), once);
        EXPECT_EQ(ReadFileBytes(dir.File("a.tga.org2")), once);
        EXPECT_FALSE(FileExists(dir.File("a.tga.org3")));
    }
}
