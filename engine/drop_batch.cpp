#include "engine/drop_batch.h"

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>

#include "engine/name_rules.h"

namespace {

// One path's turn, converted or refused as planned; true on success.
bool TakeTurn(const ConversionPlan& plan, ConversionHost& host) {
    const ConversionReport report = RunConversion(plan, host);
    host.FileDone(plan.path.c_str(), report);
    return IsConverted(report);
}

// The form in which two names of one file compare equal: the whole path with its ASCII capitals
// lowered on Windows, where names ignore case; the path as it is elsewhere.
std::string FileKey(const std::string& path) {
#ifdef _WIN32
    return LowerCasePathForNames(path.c_str());
#else
    return path;
#endif
}

// The shared state of a parallel batch. Workers take whole chains (the paths of one key, in
// input order) from the front of the list; the batch's thread waits for the paths in order.
struct ParallelBatch {
    std::vector<std::vector<size_t>> chains;  // ordered by each chain's first path
    std::mutex lock;
    std::condition_variable turnOver;
    size_t nextChain = 0;         // guarded by lock
    std::vector<char> done;       // per path, guarded by lock
    std::vector<char> succeeded;  // per path, written before done is set
};

void RunWorker(ParallelBatch* batch, const std::vector<ConversionPlan>& plans,
               ParallelBatchHost& host) {
    for (;;) {
        size_t chain = 0;
        {
            std::lock_guard<std::mutex> guard(batch->lock);
            if (batch->nextChain == batch->chains.size()) return;
            chain = batch->nextChain++;
        }
        for (const size_t index : batch->chains[chain]) {
            ConversionHost& fileHost = host.HostForFile(index);
            // After a stop the remaining paths are passed over, but still marked done so that
            // the batch's thread finishes them in order and returns.
            bool success = false;
            if (!fileHost.StopRequested()) {
                fileHost.FileStarting(plans[index].path.c_str(), index + 1, plans.size());
                success = TakeTurn(plans[index], fileHost);
            }
            std::lock_guard<std::mutex> guard(batch->lock);
            batch->succeeded[index] = success;
            batch->done[index] = 1;
            batch->turnOver.notify_all();
        }
    }
}

}  // namespace

std::vector<ConversionPlan> PlanDrop(const std::vector<const char*>& paths,
                                     const ConversionOptions& options) {
    std::vector<ConversionPlan> plans;
    plans.reserve(paths.size());
    for (const char* path : paths) plans.push_back(PlanConversion(path, options));
    // A picture that another picture's copy replaces would be read before or after that copy
    // is written, depending on the order: either way it is not the picture the user dropped.
    std::map<std::string, std::vector<size_t>> writersOfFile;
    for (size_t i = 0; i < plans.size(); ++i) {
        if (plans[i].copyFormat == nullptr || plans[i].refusal != FailureCause::kNone) continue;
        writersOfFile[FileKey(plans[i].targets.front().path)].push_back(i);
    }
    for (size_t i = 0; i < plans.size(); ++i) {
        if (plans[i].refusal != FailureCause::kNone) continue;
        const auto writers = writersOfFile.find(FileKey(plans[i].path));
        if (writers == writersOfFile.end()) continue;
        for (const size_t writer : writers->second) {
            if (writer != i) plans[i].refusal = FailureCause::kWrittenByDrop;
        }
    }
    return plans;
}

int ConvertDroppedFiles(const std::vector<const char*>& paths, const ConversionOptions& options,
                        ConversionHost& host) {
    const std::vector<ConversionPlan> plans = PlanDrop(paths, options);
    int successes = 0;
    for (size_t i = 0; i < plans.size(); ++i) {
        if (host.StopRequested()) break;
        host.FileStarting(paths[i], i + 1, paths.size());
        if (TakeTurn(plans[i], host)) ++successes;
    }
    return successes;
}

namespace {

std::string ChainKeyOfBasePath(const std::string& basePath) {
    return basePath.substr(FolderPartLength(basePath.c_str()));
}

}  // namespace

std::string ConversionChainKey(const char* path) {
    return ChainKeyOfBasePath(NamesOfPicture(path).basePath);
}

int ConvertDroppedFilesInParallel(const std::vector<const char*>& paths,
                                  const ConversionOptions& options, int jobs,
                                  ParallelBatchHost& host) {
    const std::vector<ConversionPlan> plans = PlanDrop(paths, options);
    ParallelBatch batch;
    batch.done.assign(paths.size(), 0);
    batch.succeeded.assign(paths.size(), 0);
    std::map<std::string, size_t> chainOfKey;
    for (size_t i = 0; i < paths.size(); ++i) {
        const std::string key = ChainKeyOfBasePath(plans[i].basePath);
        if (key.empty()) {
            batch.chains.push_back({i});
            continue;
        }
        const auto [entry, added] = chainOfKey.emplace(key, batch.chains.size());
        if (added) batch.chains.emplace_back();
        batch.chains[entry->second].push_back(i);
    }

    const size_t workerCount =
        std::min(static_cast<size_t>(std::max(jobs, 1)), std::max<size_t>(batch.chains.size(), 1));
    std::vector<std::thread> workers;
    workers.reserve(workerCount);
    for (size_t i = 0; i < workerCount; ++i) {
        try {
            workers.emplace_back(RunWorker, &batch, std::cref(plans), std::ref(host));
        } catch (const std::system_error&) {
            break;  // the system gives no more threads: the ones running take every chain
        }
    }
    // Without a single worker the batch runs here, start to end.
    if (workers.empty()) RunWorker(&batch, plans, host);

    int successes = 0;
    for (size_t i = 0; i < paths.size(); ++i) {
        {
            std::unique_lock<std::mutex> guard(batch.lock);
            batch.turnOver.wait(guard, [&] { return batch.done[i] != 0; });
            if (batch.succeeded[i] != 0) ++successes;
        }
        host.FileFinished(i);
    }
    for (std::thread& worker : workers) worker.join();
    return successes;
}
