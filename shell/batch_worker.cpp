#include "shell/batch_worker.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "engine/conversion_host.h"
#include "engine/drop_batch.h"
#include "engine/drop_paths.h"
#include "shell/ui_text.h"

struct BatchWorker {
    HWND window = nullptr;
    HANDLE thread = nullptr;
    HANDLE wake = nullptr;  // auto-reset: a batch was queued or a stop asked for
    CRITICAL_SECTION lock;
    std::deque<BatchRequest> queue;  // under `lock`
    std::deque<BatchEvent> events;   // under `lock`
    bool doorbellRung = false;       // under `lock`: a doorbell is on its way, not yet answered
    std::atomic<bool> stop{false};
    // Held while a message box about a file in use is open: the other pictures' boxes wait for
    // it, and no picture begins its turn meanwhile.
    std::mutex boxGate;
};

namespace {

std::atomic<DoorbellPoster> doorbellPoster{nullptr};

// Queues the event and rings unless a ring is still unanswered. A ring that fails leaves the
// flag clear, so the next event rings again; the window's timer takes the events meanwhile.
void PushEvent(BatchWorker& worker, BatchEvent event) {
    EnterCriticalSection(&worker.lock);
    worker.events.push_back(std::move(event));
    const bool ring = !worker.doorbellRung;
    worker.doorbellRung = true;
    LeaveCriticalSection(&worker.lock);
    if (!ring) return;
    const DoorbellPoster post = doorbellPoster.load();
    if (!(post != nullptr ? post : PostMessageW)(worker.window, kBatchEventMessage, 0, 0)) {
        EnterCriticalSection(&worker.lock);
        worker.doorbellRung = false;
        LeaveCriticalSection(&worker.lock);
    }
}

BatchEvent NewEvent(BatchEventKind kind) {
    BatchEvent event;
    event.kind = kind;
    return event;
}

// A drop's paths with its folders expanded, and the dropped folders that held no picture, each
// with the number of paths before it.
struct ExpandedDrop {
    std::vector<std::string> paths;
    std::vector<std::pair<size_t, std::string>> emptyFolders;
};

// Every path other than a folder stands for itself, so a dropped path that expands to nothing is
// a folder without pictures.
ExpandedDrop ExpandDrop(const std::vector<std::string>& dropped) {
    ExpandedDrop drop;
    for (const std::string& path : dropped) {
        std::vector<std::string> expanded = ExpandDroppedPaths({path});
        if (expanded.empty()) drop.emptyFolders.emplace_back(drop.paths.size(), path);
        for (std::string& picture : expanded) drop.paths.push_back(std::move(picture));
    }
    return drop;
}

// The window's side of one batch. Each path has its own host, so an outcome reported on any
// thread lands in that path's slot; the slots are passed on to the window in drop order.
class WindowBatch : public ParallelBatchHost {
  public:
    WindowBatch(BatchWorker& worker, const ExpandedDrop& drop, UiLanguage language)
        : worker_(worker), drop_(drop), language_(language) {
        for (size_t i = 0; i < drop.paths.size(); ++i) files_.emplace_back(*this);
    }

    ConversionHost& HostForFile(size_t index) override {
        // Waits while a message box is open, so nothing new begins behind it.
        std::lock_guard<std::mutex> gate(worker_.boxGate);
        return files_[index];
    }

    void FileFinished(size_t index) override {
        PassEmptyFoldersBefore(index);
        FileHost& file = files_[index];
        if (!file.told) return;  // passed over after a stop
        BatchEvent event = NewEvent(BatchEventKind::kFileDone);
        event.outcome = std::move(file.outcome);
        PushEvent(worker_, std::move(event));
    }

    // The empty folders dropped after the last path.
    void Finish() { PassEmptyFoldersBefore(drop_.paths.size()); }

  private:
    class FileHost : public ConversionHost {
      public:
        explicit FileHost(WindowBatch& batch) : batch_(batch) {}

        // One box at a time; the picture waits for the answer, as the engine expects.
        bool TargetInUse(const char* path) override {
            std::lock_guard<std::mutex> gate(batch_.worker_.boxGate);
            return ShowTargetInUseMessage(batch_.worker_.window, path, batch_.language_);
        }

        void FileStarting(const char* path, size_t, size_t) override {
            BatchEvent event = NewEvent(BatchEventKind::kFileStarting);
            event.outcome.path = path;
            PushEvent(batch_.worker_, std::move(event));
        }

        bool StopRequested() override { return batch_.worker_.stop; }

        // Read by the batch's thread only after the engine has marked the path done.
        void FileDone(const char* path, const ConversionReport& report) override {
            outcome = FileOutcome{path, report, false};
            told = true;
        }

        FileOutcome outcome;
        bool told = false;

      private:
        WindowBatch& batch_;
    };

    void PassEmptyFoldersBefore(size_t index) {
        while (nextEmptyFolder_ < drop_.emptyFolders.size() &&
               drop_.emptyFolders[nextEmptyFolder_].first <= index) {
            BatchEvent event = NewEvent(BatchEventKind::kFolderEmpty);
            event.outcome =
                FileOutcome{drop_.emptyFolders[nextEmptyFolder_].second, ConversionReport(), true};
            PushEvent(worker_, std::move(event));
            ++nextEmptyFolder_;
        }
    }

    BatchWorker& worker_;
    const ExpandedDrop& drop_;
    UiLanguage language_;
    std::deque<FileHost> files_;  // a deque: hosts never move once handed out
    size_t nextEmptyFolder_ = 0;
};

bool TakeNextBatch(BatchWorker& worker, BatchRequest* request) {
    EnterCriticalSection(&worker.lock);
    const bool any = !worker.queue.empty() && !worker.stop;
    if (any) {
        *request = std::move(worker.queue.front());
        worker.queue.pop_front();
    }
    LeaveCriticalSection(&worker.lock);
    return any;
}

void RunBatch(BatchWorker& worker, const BatchRequest& request) {
    const ExpandedDrop drop = ExpandDrop(request.paths);
    BatchEvent starting = NewEvent(BatchEventKind::kBatchStarting);
    starting.count = drop.paths.size();
    PushEvent(worker, std::move(starting));

    std::vector<const char*> paths;
    paths.reserve(drop.paths.size());
    for (const std::string& path : drop.paths) paths.push_back(path.c_str());
    const int jobs = request.jobs > 0 ? request.jobs : WindowBatchJobsNow();
    WindowBatch batch(worker, drop, request.language);
    ConvertDroppedFilesInParallel(paths, request.options, jobs, batch);
    if (worker.stop) return;
    batch.Finish();
    BatchEvent done = NewEvent(BatchEventKind::kBatchDone);
    done.count = paths.size();
    PushEvent(worker, std::move(done));
}

DWORD WINAPI RunWorker(void* parameter) {
    BatchWorker& worker = *static_cast<BatchWorker*>(parameter);
    while (!worker.stop) {
        WaitForSingleObject(worker.wake, INFINITE);
        BatchRequest request;
        while (TakeNextBatch(worker, &request)) RunBatch(worker, request);
    }
    PushEvent(worker, NewEvent(BatchEventKind::kWorkerStopped));
    return 0;
}

}  // namespace

int WindowBatchJobs(unsigned cores, uint64_t availableBytes) {
    const uint64_t byMemory = availableBytes / kPictureMemoryBudget;
    const uint64_t jobs = std::min<uint64_t>({std::max(cores, 1u), byMemory, kMaxWindowJobs});
    return static_cast<int>(std::max<uint64_t>(jobs, 1));
}

int WindowBatchJobsNow() {
    MEMORYSTATUSEX memory = {};
    memory.dwLength = sizeof(memory);
    // Without the figure, memory does not limit: the cores alone decide.
    const uint64_t available = GlobalMemoryStatusEx(&memory) ? memory.ullAvailPhys : UINT64_MAX;
    return WindowBatchJobs(std::thread::hardware_concurrency(), available);
}

BatchWorker* StartBatchWorker(HWND window) {
    auto worker = std::make_unique<BatchWorker>();
    worker->window = window;
    worker->wake = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    if (worker->wake == nullptr) return nullptr;
    InitializeCriticalSection(&worker->lock);
    worker->thread = CreateThread(nullptr, 0, RunWorker, worker.get(), 0, nullptr);
    if (worker->thread == nullptr) {
        DeleteCriticalSection(&worker->lock);
        CloseHandle(worker->wake);
        return nullptr;
    }
    return worker.release();
}

void QueueBatch(BatchWorker* worker, BatchRequest request) {
    EnterCriticalSection(&worker->lock);
    worker->queue.push_back(std::move(request));
    LeaveCriticalSection(&worker->lock);
    SetEvent(worker->wake);
}

void StopBatchWorker(BatchWorker* worker) {
    worker->stop = true;
    SetEvent(worker->wake);
}

std::vector<BatchEvent> TakeBatchEvents(BatchWorker* worker) {
    EnterCriticalSection(&worker->lock);
    std::vector<BatchEvent> events(std::make_move_iterator(worker->events.begin()),
                                   std::make_move_iterator(worker->events.end()));
    worker->events.clear();
    worker->doorbellRung = false;
    LeaveCriticalSection(&worker->lock);
    return events;
}

void EndBatchWorker(BatchWorker* worker) {
    if (worker == nullptr) return;
    StopBatchWorker(worker);
    // Messages the worker's message box sends to this thread's windows (activation, as it
    // opens or closes) are answered meanwhile, so the wait cannot block the worker.
    while (MsgWaitForMultipleObjects(1, &worker->thread, FALSE, INFINITE, QS_SENDMESSAGE) ==
           WAIT_OBJECT_0 + 1) {
        MSG message;
        PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
    CloseHandle(worker->thread);
    CloseHandle(worker->wake);
    DeleteCriticalSection(&worker->lock);
    delete worker;
}

void SetBatchDoorbellPoster(DoorbellPoster post) {
    doorbellPoster = post;
}
