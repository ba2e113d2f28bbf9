// Fuzz target for the animation's frame readers: any bytes as a GIF, a WebP and an animated PNG
// file (the PNG's chunk checksums made right first, so that mutations reach past them), read
// frame by frame within a small pixel budget, the frames counted from the file's structure, and
// a read animation laid out in a small sprite sheet with its frame table, effect piece and motion
// keys. Checks the readers' contract: a result they may give; on success at least one frame,
// every frame's pixels readable, a delay above kShortDelayMs for each, plays of 0 or more; a
// sheet within its side; a piece and keys for every table the effect holds; an animated PNG
// read has as many frames as its structure counts.
#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/animation_effect_piece.h"
#include "engine/animation_motion.h"
#include "engine/animation_timing.h"
#include "fuzz/reader_target.h"
#include "image/animation_frames.h"
#include "image/picture_header.h"
#include "image/png_frames.h"
#include "image/sprite_sheet.h"

namespace {

// Small enough that a short file claiming many large frames is refused at once.
constexpr uint64_t kFramesBudget = uint64_t{1} << 20;
constexpr int kSheetSide = 256;

void CheckFrames(const AnimationFrames& frames) {
    if (frames.code != kImageOk && frames.code != kImageBadData && frames.code != kImageNoMemory &&
        frames.code != kImageTooLarge) {
        ContractBroken("unexpected result code");
    }
    if (frames.code != kImageOk) {
        if (frames.pixels) ContractBroken("failed read handed back frames");
        return;
    }
    if (frames.frameCount < 1 || frames.width < 1 || frames.height < 1 || !frames.pixels) {
        ContractBroken("success without a frame");
    }
    if (frames.delaysMs.size() != size_t(frames.frameCount) || frames.plays < 0) {
        ContractBroken("delays or plays do not fit the frames");
    }
    const uint64_t pixels = uint64_t(frames.width) * uint64_t(frames.height) * frames.frameCount;
    if (pixels > kFramesBudget) ContractBroken("frames beyond the budget");
    unsigned sum = 0;
    for (uint64_t i = 0; i < pixels * 4; ++i) sum += frames.pixels[i];
    volatile unsigned sink = sum;
    (void)sink;
    for (const int delay : frames.delaysMs) {
        if (delay <= kShortDelayMs) ContractBroken("a delay that plays as nothing");
    }

    const SpriteSheet sheet = BuildSpriteSheet(frames, kSheetSide);
    if (sheet.code == kImageOk &&
        (sheet.layout.sheetWidth > kSheetSide || sheet.layout.sheetHeight > kSheetSide ||
         sheet.layout.columns * sheet.layout.rows < frames.frameCount)) {
        ContractBroken("a sheet beyond its side");
    }
    const FrameTable table = MakeFrameTable(frames.delaysMs, frames.plays);
    if (sheet.code == kImageOk && frames.frameCount <= kMaxEffectFrames &&
        AnimationEffectPiece(table, sheet.layout, sheet.layout.sheetWidth, sheet.layout.sheetHeight)
            .empty()) {
        ContractBroken("no effect piece for a table it holds");
    }
    if (AnimationMorphKeys(table, 5).empty()) ContractBroken("no motion keys");
}

uint32_t Be32(const uint8_t* bytes) {
    return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
}

// The input with the checksum of every whole chunk after a PNG signature computed again; the
// input unchanged when it has no signature.
std::vector<uint8_t> WithChunkChecksums(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (size < 8 || !std::equal(kSignature, kSignature + 8, bytes.begin())) return bytes;
    size_t at = 8;
    while (at + 12 <= size) {
        const uint64_t length = Be32(&bytes[at]);
        if (length > size - at - 12) break;
        const uLong crc = crc32(0, &bytes[at + 4], static_cast<uInt>(length + 4));
        for (int i = 0; i < 4; ++i) bytes[at + 8 + length + i] = uint8_t(crc >> (24 - 8 * i));
        at += 12 + length;
    }
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    QuietPictureLibraries();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* path = WriteScratchFile(data, size);
    uint64_t count = 0;
    ProbeFrameCountOfFile(path, ProbeGifFrameCount, &count);
    ProbeFrameCountOfFile(path, ProbeWebpFrameCount, &count);
    CheckFrames(ReadGifFrames(path, kFramesBudget));
    CheckFrames(ReadWebpFrames(path, kFramesBudget));

    const std::vector<uint8_t> png = WithChunkChecksums(data, size);
    const char* pngPath = WriteScratchFile(png.data(), png.size());
    uint64_t pngCount = 0;
    const bool counted = ProbeFrameCountOfFile(pngPath, ProbePngFrameCount, &pngCount);
    const AnimationFrames frames = ReadPngFrames(pngPath, kFramesBudget);
    CheckFrames(frames);
    if (frames.code == kImageOk && counted && pngCount != uint64_t(frames.frameCount)) {
        ContractBroken("an animated PNG read with another count of frames than its structure's");
    }
    return 0;
}
