// Times the window's batch: 24 pictures (six each of the benchmark's RGBA PNG, JPEG, 32-bit TGA
// and 24-bit BMP) dropped on the real main window with a TGA copy beside each accessory, once
// one picture at a time and once with the window's own number of pictures at once; prints the
// median milliseconds of each and their ratio. Nothing here is a test.
//   vellumar_window_bench FOLDER_OF_BENCH_PICTURES [RUNS]
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "shell/batch_worker.h"
#include "shell/main_window.h"

namespace {

constexpr const char* kPictures[] = {"rgba.png", "photo.jpg", "rgba32.tga", "rgb24.bmp"};
constexpr int kCopiesOfEach = 6;

void PumpUntilIdle(HWND window) {
    while (BatchInProgress(window)) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
}

// Removes FOLDER\batch with the files in it.
void RemoveBatch(const std::string& batch) {
    WIN32_FIND_DATAA entry;
    const HANDLE find = FindFirstFileA((batch + "\\*").c_str(), &entry);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
                DeleteFileA((batch + "\\" + entry.cFileName).c_str());
            }
        } while (FindNextFileA(find, &entry));
        FindClose(find);
    }
    RemoveDirectoryA(batch.c_str());
}

// Fresh copies of the pictures in FOLDER\batch; their paths.
std::vector<std::string> FreshBatch(const std::string& folder) {
    const std::string batch = folder + "\\batch";
    RemoveBatch(batch);
    CreateDirectoryA(batch.c_str(), nullptr);
    std::vector<std::string> paths;
    for (int copy = 1; copy <= kCopiesOfEach; ++copy) {
        for (const char* picture : kPictures) {
            const std::string name = picture;
            const size_t dot = name.find('.');
            paths.push_back(batch + "\\" + name.substr(0, dot) + "-" + std::to_string(copy) +
                            name.substr(dot));
            CopyFileA((folder + "\\" + name).c_str(), paths.back().c_str(), FALSE);
        }
    }
    return paths;
}

ULONGLONG TimeBatch(HWND window, const std::string& folder, int jobs) {
    std::vector<std::string> paths = FreshBatch(folder);
    SetWindowBatchJobs(window, jobs);
    const ULONGLONG start = GetTickCount64();
    ConvertPathsAsOneDrop(window, std::move(paths));
    PumpUntilIdle(window);
    return GetTickCount64() - start;
}

ULONGLONG Median(std::vector<ULONGLONG> times) {
    std::sort(times.begin(), times.end());
    return times[(times.size() - 1) / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: vellumar_window_bench FOLDER_OF_BENCH_PICTURES [RUNS]\n");
        return 2;
    }
    const std::string folder = argv[1];
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    const HWND window = CreateMainWindow();
    if (window == nullptr) return 1;
    const OptionPanel* panel = PanelOfWindow(window);
    SendMessageW(panel->convertCheck, BM_CLICK, 0, 0);  // a TGA copy beside the accessory

    std::vector<ULONGLONG> one;
    std::vector<ULONGLONG> many;
    for (int run = 0; run < runs; ++run) {
        one.push_back(TimeBatch(window, folder, 1));
        many.push_back(TimeBatch(window, folder, 0));
    }
    const ULONGLONG oneMs = Median(one);
    const ULONGLONG manyMs = Median(many);
    std::printf(
        "pictures at once: %d\none at a time: %llu ms\nwindow's batch: %llu ms\n"
        "ratio: %.2f\n",
        WindowBatchJobsNow(), oneMs, manyMs,
        oneMs > 0 ? static_cast<double>(manyMs) / static_cast<double>(oneMs) : 0.0);
    DestroyWindow(window);
    return 0;
}
