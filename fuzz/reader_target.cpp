#include "fuzz/reader_target.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The scratch file of this process, removed at exit. Each fuzzing process (also each job of
// -fork and -jobs) has its own.
const std::string& ScratchPath() {
    static const std::string path = [] {
        const char* dir = std::getenv("TMPDIR");
        std::string pattern =
            std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/vellumar-fuzz-XXXXXX";
        const int fd = mkstemp(pattern.data());
        if (fd < 0) {
            std::perror("vellumar fuzz: mkstemp");
            std::abort();
        }
        close(fd);
        std::atexit([] { std::remove(ScratchPath().c_str()); });
        return pattern;
    }();
    return path;
}

}  // namespace

void ContractBroken(const char* what) {
    std::fprintf(stderr, "reader contract broken: %s\n", what);
    __builtin_trap();
}

const char* WriteScratchFile(const uint8_t* data, size_t size) {
    const std::string& path = ScratchPath();
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) ContractBroken("scratch file cannot be written");
    if (size > 0 && std::fwrite(data, 1, size, file) != size) ContractBroken("short write");
    std::fclose(file);
    return path.c_str();
}

void QuietPictureLibraries() {
    if (std::getenv("VELLUMAR_FUZZ_VERBOSE") != nullptr) return;
    if (std::freopen("/dev/null", "w", stdout) == nullptr) return;
    // libpng and libjpeg print through the C stream `stderr`. Pointing that stream at
    // /dev/null keeps descriptor 2, where libFuzzer and the sanitizers write their reports.
    if (FILE* sink = std::fopen("/dev/null", "w")) stderr = sink;
}

void FuzzPictureReader(PictureReader reader, const int* allowedResults, size_t allowedCount,
                       const uint8_t* data, size_t size) {
    const PictureResult read = reader(WriteScratchFile(data, size));
    const int result = read.code;
    const PixelBlock& block = read.pixels;
    const int width = read.width;
    const int height = read.height;

    bool allowed = false;
    for (size_t i = 0; i < allowedCount; ++i) allowed = allowed || result == allowedResults[i];
    if (!allowed) ContractBroken("unexpected result code");
    if (result != kImageOk) {
        if (block) ContractBroken("failed read handed back a block");
        return;
    }
    if (!block) ContractBroken("success without a block");
    if (width < 1 || height < 1) ContractBroken("success with an empty side");
    size_t bytes = 0;
    if (!CheckedImageBytes(width, height, 4, &bytes)) ContractBroken("size does not fit");
    // Every byte is read, so AddressSanitizer sees a block that is too short; the sum keeps the
    // loop from being optimised away.
    unsigned sum = 0;
    for (size_t i = 0; i < bytes; ++i) sum += block[i];
    volatile unsigned sink = sum;
    (void)sink;
}
