// The batch worker: a thread of its own that runs the window's batches one after the other, each
// on as many threads as the machine's cores and memory allow, so the window keeps painting and
// answering while pictures are converted. Its events wait in a queue the worker owns; the window
// is only rung (kBatchEventMessage) and takes them all with TakeBatchEvents.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/conversion_options.h"
#include "engine/convert_file.h"
#include "engine/file_outcome.h"
#include "strings/ui_language.h"

// The doorbell: posted to the window when events wait. It carries nothing, so a doorbell that is
// lost, merged or posted by some other program does no harm: the next drain takes every event.
constexpr UINT kBatchEventMessage = WM_APP + 1;

enum class BatchEventKind {
    kBatchStarting,  // count: the paths the batch takes, its folders expanded
    kFileStarting,   // outcome.path names a file whose turn begins
    kFileDone,       // outcome; these come in drop order
    kFolderEmpty,    // outcome (emptyFolder set), in its place among the kFileDone
    kBatchDone,      // count
    kWorkerStopped,  // after StopBatchWorker: the paths under way are finished, the rest skipped
};

struct BatchEvent {
    BatchEventKind kind = BatchEventKind::kFileStarting;
    size_t count = 0;
    FileOutcome outcome;
};

// One drop: its paths as dropped (folders are expanded by the worker), the options read from the
// panel when it arrived, the language of the message box about a file in use, and the number of
// pictures converted at once (0: chosen by WindowBatchJobs when the batch begins).
struct BatchRequest {
    std::vector<std::string> paths;
    ConversionOptions options;
    UiLanguage language = UiLanguage::kJapanese;
    int jobs = 0;
};

// What one picture in flight may need at most, counted against the memory available: a picture
// of about 100 megapixels as 32-bit pixels with one working copy of them.
constexpr uint64_t kPictureMemoryBudget = uint64_t{1} << 30;
// Above the number of cores of any machine the window meets; keeps the threads countable.
constexpr int kMaxWindowJobs = 64;

// Pictures converted at once: one per core, but no more than the available physical memory holds
// at kPictureMemoryBudget each, and always at least one.
int WindowBatchJobs(unsigned cores, uint64_t availableBytes);

// The machine's figures for WindowBatchJobs, read now.
int WindowBatchJobsNow();

struct BatchWorker;

// Starts the worker thread for `window`. Returns null when the thread cannot be started.
BatchWorker* StartBatchWorker(HWND window);

// Queues a batch; it runs after every batch queued before it.
void QueueBatch(BatchWorker* worker, BatchRequest request);

// Asks the worker to stop: the paths under way are finished, the rest of its batch and every
// queued batch are skipped, then kWorkerStopped is queued. Returns at once.
void StopBatchWorker(BatchWorker* worker);

// Every event queued since the last call, oldest first. Called by the window on each doorbell
// and on its own timer, so an event whose doorbell was lost still arrives.
std::vector<BatchEvent> TakeBatchEvents(BatchWorker* worker);

// Stops the worker, waits for its thread, and frees it with the events still queued. Null does
// nothing.
void EndBatchWorker(BatchWorker* worker);

// The function that rings the doorbell: PostMessageW unless a test puts another in its place
// (null restores PostMessageW). Read for every ring.
using DoorbellPoster = BOOL(WINAPI*)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void SetBatchDoorbellPoster(DoorbellPoster post);
