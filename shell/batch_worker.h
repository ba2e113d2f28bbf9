// The batch worker: a thread of its own that runs the window's batches one after the other, so
// the window keeps painting and answering while pictures are converted. It tells the window what
// happens by posting kBatchEventMessage.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/conversion_options.h"
#include "engine/convert_file.h"
#include "engine/file_outcome.h"
#include "strings/ui_language.h"

// Posted to the window for every event of the worker; lParam is a BatchEvent that the receiver
// takes over with TakeBatchEvent.
constexpr UINT kBatchEventMessage = WM_APP + 1;

enum class BatchEventKind {
    kFileStarting,   // position and count; outcome.path names the file
    kFileDone,       // outcome
    kBatchDone,      // successes and count
    kWorkerStopped,  // after StopBatchWorker: the path under way is finished, the rest skipped
};

struct BatchEvent {
    BatchEventKind kind = BatchEventKind::kFileStarting;
    size_t position = 0;
    size_t count = 0;
    int successes = 0;
    FileOutcome outcome;
};

// One drop: its paths as dropped (folders are expanded by the worker) and the options read from
// the panel when it arrived, and the language of the message box about a file in use.
struct BatchRequest {
    std::vector<std::string> paths;
    ConversionOptions options;
    UiLanguage language = UiLanguage::kJapanese;
};

struct BatchWorker;

// Starts the worker thread for `window`. Returns null when the thread cannot be started.
BatchWorker* StartBatchWorker(HWND window);

// Queues a batch; it runs after every batch queued before it.
void QueueBatch(BatchWorker* worker, BatchRequest request);

// Asks the worker to stop: the path under way is finished, the rest of its batch and every
// queued batch are skipped, then kWorkerStopped is posted. Returns at once.
void StopBatchWorker(BatchWorker* worker);

// Stops the worker, waits for its thread, frees it and takes the events still queued for
// `window` off the message queue. Null does nothing.
void EndBatchWorker(BatchWorker* worker, HWND window);

// The event a kBatchEventMessage carries, now owned by the caller.
std::unique_ptr<BatchEvent> TakeBatchEvent(LPARAM lParam);
