// Memory admitted to a batch: the canvas read from each format's header, the peak estimated from
// it before anything is decoded, and a batch on several threads that never runs more pictures at
// once than their estimates allow.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/drop_batch.h"
#include "engine/memory_budget.h"
#include "engine/platform.h"
#include "image/animation_frames.h"
#include "image/bmp_file.h"
#include "image/jpeg_file.h"
#include "image/picture_header.h"
#include "image/png_file.h"
#include "image/png_frames.h"
#include "image/tga_file.h"
#include "tests/support/recording_host.h"
#include "tests/support/test_support.h"

namespace {

Bytes Le16Bytes(uint32_t value) {
    return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
}

Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Tiny files whose headers claim a huge canvas (a few dozen bytes each).
Bytes GifBomb(uint32_t side) {
    return Cat({{'G', 'I', 'F', '8', '9', 'a'}, Le16Bytes(side), Le16Bytes(side), {0, 0, 0, 0x3B}});
}
Bytes WebpBomb(uint32_t side) {
    Bytes vp8x = {'R', 'I', 'F', 'F', 30, 0, 0, 0, 'W', 'E', 'B', 'P',
                  'V', 'P', '8', 'X', 10, 0, 0, 0, 0,   0,   0,   0};
    const uint32_t less = side - 1;
    for (int i = 0; i < 2; ++i) {
        vp8x.push_back(static_cast<uint8_t>(less));
        vp8x.push_back(static_cast<uint8_t>(less >> 8));
        vp8x.push_back(static_cast<uint8_t>(less >> 16));
    }
    return vp8x;
}

}  // namespace

// Each probe reads the sides a real file of its format has (as the reader returns them), and the
// sides a tiny file claims.
TEST(MemoryBudget, EachProbeReadsTheCanvasTheHeaderDeclares) {
    TempDir dir;
    Bytes pixels = PatternRgba(37, 23, true);
    ASSERT_EQ(SavePng(37, 23, pixels.data(), dir.File("p.png").c_str()), 0);
    ASSERT_EQ(SaveBmp(37, 23, pixels.data(), dir.File("p.bmp").c_str()), 0);
    ASSERT_EQ(SaveTga(37, 23, pixels.data(), dir.File("p.tga").c_str()), 0);
    ASSERT_EQ(SaveJpeg(37, 23, pixels.data(), dir.File("p.jpg").c_str()), 0);
    WriteFileBytes(dir.File("bomb.gif"), GifBomb(16383));
    WriteFileBytes(dir.File("bomb.webp"), WebpBomb(16383));
    struct Case {
        const char* name;
        CanvasProbe probe;
        uint64_t width;
        uint64_t height;
    };
    const Case cases[] = {
        {"p.png", ProbePngCanvas, 37, 23},          {"p.bmp", ProbeBmpCanvas, 37, 23},
        {"p.tga", ProbeTgaCanvas, 37, 23},          {"p.jpg", ProbeJpegCanvas, 37, 23},
        {"bomb.gif", ProbeGifCanvas, 16383, 16383}, {"bomb.webp", ProbeWebpCanvas, 16383, 16383},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uint64_t width = 0;
        uint64_t height = 0;
        ASSERT_TRUE(ProbeCanvasOfFile(dir.File(c.name).c_str(), c.probe, &width, &height));
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
    }
    uint64_t width = 0;
    uint64_t height = 0;
    EXPECT_FALSE(ProbeCanvasOfFile(dir.File("p.png").c_str(), ProbeGifCanvas, &width, &height));
    EXPECT_FALSE(
        ProbeCanvasOfFile(dir.File("missing.png").c_str(), ProbePngCanvas, &width, &height));
}

// A 30-byte GIF or WebP claiming 16383 x 16383 is estimated at its decoded size and the
// decoder's canvas (2 GiB and more), before a byte of it is decoded; a picture the readers refuse
// from its header costs only the base.
TEST(MemoryBudget, TinyBombsAreEstimatedAtWhatTheyWouldTake) {
    TempDir dir;
    WriteFileBytes(dir.File("bomb.gif"), GifBomb(16383));
    WriteFileBytes(dir.File("bomb.webp"), WebpBomb(16383));
    const uint64_t canvas = uint64_t{16383} * 16383 * 4;
    for (const char* name : {"bomb.gif", "bomb.webp"}) {
        SCOPED_TRACE(name);
        const ConversionPlan plan = PlanConversion(dir.File(name).c_str(), ConversionOptions());
        EXPECT_GE(EstimatePeakBytes(plan), 2 * canvas);
    }
    Bytes small = PatternRgba(8, 8, true);
    ASSERT_EQ(SavePng(8, 8, small.data(), dir.File("small.png").c_str()), 0);
    EXPECT_EQ(EstimatePeakBytes(PlanConversion(dir.File("small.png").c_str(), ConversionOptions())),
              kConversionBaseBytes + 8 * 8 * 4 + ReadFileBytes(dir.File("small.png")).size());
    const ConversionPlan refused =
        PlanConversion(dir.File("notes.txt").c_str(), ConversionOptions());
    EXPECT_EQ(EstimatePeakBytes(refused), kConversionBaseBytes);

    // The texture's shape holds its blocks beside the picture: a 100 x 60 picture padded to
    // 128 x 64, or scaled to the nearest powers of two (128 x 64) through the resizer.
    Bytes wide = PatternRgba(100, 60, true);
    ASSERT_EQ(SavePng(100, 60, wide.data(), dir.File("wide.png").c_str()), 0);
    const uint64_t unshaped =
        EstimatePeakBytes(PlanConversion(dir.File("wide.png").c_str(), ConversionOptions()));
    for (const int mode : {1, 2}) {
        SCOPED_TRACE(mode);
        ConversionOptions shaped;
        shaped.powerOfTwo = mode;
        EXPECT_GE(EstimatePeakBytes(PlanConversion(dir.File("wide.png").c_str(), shaped)),
                  unshaped + 128 * 64 * 4);
    }
}

// The frame counts the plan and the estimate read from a GIF's blocks, a WebP's chunks and an
// animated PNG's acTL (apngasm's, from the GIF's frames) are the frames the readers decode (a still
// picture counts one; a GIF cut short counts no more frames than a longer cut of it, nor more than
// the whole), and an animation to play is estimated at all its frames and its sheet, above the same
// picture as a still one.
TEST(MemoryBudget, AnAnimationIsEstimatedAtEveryFrameItHolds) {
    const std::string fixtures = std::string(VELLUMAR_SOURCE_DIR) + "/tests/fixtures/";
    const std::string gif = fixtures + "animation/three-colours.gif";
    const std::string webp = fixtures + "animation/three-colours.webp";
    const std::string png = fixtures + "animation/three-colours.png";
    using Reader = AnimationFrames (*)(const char*, uint64_t);
    const struct {
        std::string path;
        FrameCountProbe probe;
        Reader reader;
        uint64_t frames;
    } cases[] = {
        {gif, ProbeGifFrameCount, ReadGifFrames, 3},
        {webp, ProbeWebpFrameCount, ReadWebpFrames, 3},
        {png, ProbePngFrameCount, ReadPngFrames, 3},
        {fixtures + "formats/three-by-two.gif", ProbeGifFrameCount, ReadGifFrames, 1},
        {fixtures + "formats/three-by-two.webp", ProbeWebpFrameCount, ReadWebpFrames, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        uint64_t frames = 0;
        ASSERT_TRUE(ProbeFrameCountOfFile(c.path.c_str(), c.probe, &frames));
        EXPECT_EQ(frames, c.frames);
        const AnimationFrames read = c.reader(c.path.c_str(), kAnimationPixelBudget);
        EXPECT_EQ(uint64_t(read.frameCount), frames);
    }
    uint64_t frames = 0;
    EXPECT_FALSE(ProbeFrameCountOfFile(webp.c_str(), ProbeGifFrameCount, &frames));
    TempDir dir;
    const Bytes whole = ReadFileBytes(gif);
    uint64_t before = 0;
    for (size_t size = 0; size <= whole.size(); ++size) {
        WriteFileBytes(dir.File("cut.gif"),
                       Bytes(whole.begin(), whole.begin() + std::ptrdiff_t(size)));
        uint64_t counted = 0;
        if (!ProbeFrameCountOfFile(dir.File("cut.gif").c_str(), ProbeGifFrameCount, &counted)) {
            counted = 0;
        }
        EXPECT_GE(counted, before) << size;
        EXPECT_LE(counted, 3u) << size;
        before = counted;
    }

    ConversionOptions animate;
    animate.animate = 1;
    // A TGA sheet: a PNG one would replace the animated PNG, which is refused.
    animate.convertImage = 1;
    animate.outputFormat = kFormatTga;
    const uint64_t canvas = 6 * 4 * 4;
    for (const std::string& path : {gif, webp, png}) {
        SCOPED_TRACE(path);
        WriteFileBytes(dir.File("copy" + path.substr(path.rfind('.'))), ReadFileBytes(path));
        const std::string copy = dir.File("copy" + path.substr(path.rfind('.')));
        const ConversionPlan animated = PlanConversion(copy.c_str(), animate);
        EXPECT_TRUE(animated.animated);
        EXPECT_GE(EstimatePeakBytes(animated), kConversionBaseBytes + 3 * canvas * 2);
        const ConversionPlan still = PlanConversion(copy.c_str(), ConversionOptions());
        EXPECT_FALSE(still.animated);
        EXPECT_LT(EstimatePeakBytes(still), EstimatePeakBytes(animated));
        // Three 6 x 4 frames in a 6 x 12 sheet, padded to 8 x 16: at least 128 pixels more.
        ConversionOptions padOptions = animate;
        padOptions.powerOfTwo = 1;
        const ConversionPlan padded = PlanConversion(copy.c_str(), padOptions);
        EXPECT_GE(EstimatePeakBytes(padded), EstimatePeakBytes(animated) + 128 * 4);
    }
    EXPECT_FALSE(PlanConversion((fixtures + "formats/three-by-two.gif").c_str(), animate).animated);
}

// The batch on several threads starts a picture only while the estimates of those under way and
// its own fit in the memory given (and a picture beyond it all alone): counted on the host
// between each picture's start and its end, which lie inside its admission, so the bound holds
// whatever the threads' timing.
TEST(MemoryBudget, ABatchRunsOnlyAsManyPicturesAsTheMemoryHolds) {
    TempDir dir;
    std::vector<std::string> names;
    for (const char* name :
         {"p0.png", "p1.png", "p2.png", "p3.png", "p4.png", "p5.png", "p6.png", "p7.png"}) {
        names.push_back(dir.File(name));
        Bytes pixels = PatternRgba(100, 100, true);
        ASSERT_EQ(SavePng(100, 100, pixels.data(), names.back().c_str()), 0);
    }
    // p5's header claims 4000 x 4000 (its data then fails to decode): alone it needs more than
    // the whole budget.
    Bytes claimed = ReadFileBytes(names[5]);
    claimed[18] = 4000 >> 8;
    claimed[19] = 4000 & 0xFF;
    claimed[22] = 4000 >> 8;
    claimed[23] = 4000 & 0xFF;
    WriteFileBytes(names[5], claimed);
    const uint64_t each = EstimatePeakBytes(PlanConversion(names[0].c_str(), ConversionOptions()));
    const uint64_t budget = each * 5 / 2;  // two at once
    ASSERT_GT(EstimatePeakBytes(PlanConversion(names[5].c_str(), ConversionOptions())), budget);

    struct CountingHost : RecordingHost {
        std::atomic<int>* running = nullptr;
        std::atomic<int>* most = nullptr;
        std::atomic<bool>* bigNotAlone = nullptr;
        void FileStarting(const char* path, size_t index, size_t count) override {
            const int now = ++*running;
            int seen = most->load();
            while (now > seen && !most->compare_exchange_weak(seen, now)) {
            }
            if (std::string(path).ends_with("p5.png") && now != 1) *bigNotAlone = true;
            RecordingHost::FileStarting(path, index, count);
        }
        void FileDone(const char* path, const ConversionReport& report) override {
            --*running;
            RecordingHost::FileDone(path, report);
        }
    };
    struct Batch : ParallelBatchHost {
        std::vector<CountingHost> hosts;
        ConversionHost& HostForFile(size_t index) override { return hosts[index]; }
    };
    std::vector<const char*> paths;
    for (const std::string& name : names) paths.push_back(name.c_str());
    for (const int jobs : {2, 4, 8}) {
        SCOPED_TRACE(jobs);
        std::atomic<int> running{0};
        std::atomic<int> most{0};
        std::atomic<bool> bigNotAlone{false};
        Batch batch;
        batch.hosts.resize(paths.size());
        for (CountingHost& host : batch.hosts) {
            host.running = &running;
            host.most = &most;
            host.bigNotAlone = &bigNotAlone;
        }
        testing::internal::CaptureStdout();
        const int successes =
            ConvertDroppedFilesInParallel(paths, ConversionOptions(), jobs, batch, budget);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(successes, 7);
        EXPECT_LE(most.load(), 2);
        EXPECT_FALSE(bigNotAlone.load());
    }
}

#ifndef _WIN32
// A data limit set on the process bounds the memory available: the limit less what the process
// holds already (asked in a child process, which the limit then binds alone).
TEST(MemoryBudget, ALimitOnTheProcessBoundsTheMemoryAvailable) {
    const uint64_t headroom = uint64_t{768} << 20;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        uint64_t pages = 0;
        uint64_t dataPages = 0;
        if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
            unsigned long long fields[6] = {};
            if (std::fscanf(statm, "%llu %llu %llu %llu %llu %llu", &fields[0], &fields[1],
                            &fields[2], &fields[3], &fields[4], &fields[5]) == 6) {
                dataPages = fields[5];
            }
            std::fclose(statm);
        }
        pages = dataPages * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
        struct rlimit limit;
        getrlimit(RLIMIT_DATA, &limit);
        limit.rlim_cur = pages + headroom;
        if (setrlimit(RLIMIT_DATA, &limit) != 0) _exit(2);
        const uint64_t available = PlatformAvailableMemoryBytes();
        _exit(available <= headroom && available > headroom / 2 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
#endif
