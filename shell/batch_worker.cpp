#include "shell/batch_worker.h"

#include <atomic>
#include <deque>
#include <utility>

#include "engine/conversion_host.h"
#include "engine/drop_batch.h"
#include "engine/drop_paths.h"
#include "shell/main_window.h"

struct BatchWorker {
    HWND window = nullptr;
    HANDLE thread = nullptr;
    HANDLE wake = nullptr;  // auto-reset: a batch was queued or a stop asked for
    CRITICAL_SECTION lock;
    std::deque<BatchRequest> queue;  // under `lock`
    std::atomic<bool> stop{false};
};

namespace {

void Post(BatchWorker& worker, std::unique_ptr<BatchEvent> event) {
    if (PostMessageA(worker.window, kBatchEventMessage, 0, reinterpret_cast<LPARAM>(event.get()))) {
        event.release();
    }
}

std::unique_ptr<BatchEvent> NewEvent(BatchEventKind kind) {
    auto event = std::make_unique<BatchEvent>();
    event->kind = kind;
    return event;
}

// The worker's side of a conversion: the message box about a file in use appears from this
// thread, without an owner, and the batch waits for it; everything else goes to the window.
class WorkerHost : public ConversionHost {
  public:
    WorkerHost(BatchWorker& worker, UiLanguage language) : worker_(worker), language_(language) {}

    void TargetInUse(const char* path) override { ShowTargetInUseMessage(path, language_); }

    void FileStarting(const char* path, size_t position, size_t count) override {
        auto event = NewEvent(BatchEventKind::kFileStarting);
        event->position = position;
        event->count = count;
        event->outcome.path = path;
        Post(worker_, std::move(event));
    }

    bool StopRequested() override { return worker_.stop; }

    void FileDone(const char* path, bool accepted, int result,
                  const ConversionReport& report) override {
        auto event = NewEvent(BatchEventKind::kFileDone);
        event->outcome = FileOutcome{path, accepted, result, report};
        Post(worker_, std::move(event));
    }

  private:
    BatchWorker& worker_;
    UiLanguage language_;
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
    const std::vector<std::string> expanded = ExpandDroppedPaths(request.paths);
    std::vector<const char*> paths;
    paths.reserve(expanded.size());
    for (const std::string& path : expanded) paths.push_back(path.c_str());
    WorkerHost host(worker, request.language);
    const int successes = ConvertDroppedFiles(paths, request.options, host);
    if (worker.stop) return;
    auto event = NewEvent(BatchEventKind::kBatchDone);
    event->successes = successes;
    event->count = paths.size();
    Post(worker, std::move(event));
}

DWORD WINAPI RunWorker(void* parameter) {
    BatchWorker& worker = *static_cast<BatchWorker*>(parameter);
    while (!worker.stop) {
        WaitForSingleObject(worker.wake, INFINITE);
        BatchRequest request;
        while (TakeNextBatch(worker, &request)) RunBatch(worker, request);
    }
    Post(worker, NewEvent(BatchEventKind::kWorkerStopped));
    return 0;
}

}  // namespace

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

void EndBatchWorker(BatchWorker* worker, HWND window) {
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
    MSG message;
    while (PeekMessageA(&message, window, kBatchEventMessage, kBatchEventMessage, PM_REMOVE)) {
        TakeBatchEvent(message.lParam);
    }
}

std::unique_ptr<BatchEvent> TakeBatchEvent(LPARAM lParam) {
    return std::unique_ptr<BatchEvent>(reinterpret_cast<BatchEvent*>(lParam));
}
