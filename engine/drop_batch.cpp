#include "engine/drop_batch.h"

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>

#include "engine/memory_budget.h"
#include "engine/name_rules.h"
#include "engine/output_file.h"
#include "engine/platform.h"

namespace {

// One path's turn, converted or refused as planned; true on success.
bool TakeTurn(const ConversionPlan& plan, ConversionHost& host) {
    const ConversionReport report = RunConversion(plan, host);
    host.FileDone(plan.path.c_str(), report);
    return IsConverted(report);
}

// What tells two paths of a drop apart: the identity of the file a path names (device and inode;
// volume and file id), whatever the spelling; for a path where nothing is yet, its spelling as the
// file system compares names.
struct FileOfPath {
    PlatformFileIdentity identity;
    bool exists = false;
    std::string spelling;

    explicit FileOfPath(const std::string& path)
        : exists(PlatformIdentityOf(path.c_str(), &identity)), spelling(PlatformNameKey(path)) {}
    friend bool operator<(const FileOfPath& a, const FileOfPath& b) {
        if (a.exists != b.exists) return a.exists < b.exists;
        return a.exists ? a.identity < b.identity : a.spelling < b.spelling;
    }
};

// The name an output takes, as the file system tells names apart: its folder by identity (so
// every spelling of the folder is one) and its name as the file system compares names.
std::string OutputNameKey(const std::string& path) {
    const size_t folderLength = FolderPartLength(path.c_str());
    const std::string folder = folderLength == 0 ? "." : path.substr(0, folderLength);
    PlatformFileIdentity identity;
    std::string key = PlatformIdentityOf(folder.c_str(), &identity)
                          ? std::to_string(identity.device) + ":" + std::to_string(identity.file) +
                                ":" + std::to_string(identity.fileHigh)
                          : PlatformNameKey(folder);
    return key + "/" + PlatformNameKey(path.substr(folderLength));
}

// The shared state of a parallel batch. Workers take whole chains (the paths of one key, in
// input order) from the front of the list; the batch's thread waits for the paths in order.
struct ParallelBatch {
    std::vector<std::vector<size_t>> chains;  // ordered by each chain's first path
    std::mutex lock;
    std::condition_variable turnOver;
    size_t nextChain = 0;             // guarded by lock
    std::vector<char> done;           // per path, guarded by lock
    std::vector<char> succeeded;      // per path, written before done is set
    std::vector<uint64_t> peakBytes;  // per path: EstimatePeakBytes
    MemoryAdmission* memory = nullptr;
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
                // Only as many pictures at once as the memory holds.
                batch->memory->Enter(batch->peakBytes[index]);
                fileHost.FileStarting(plans[index].path.c_str(), index + 1, plans.size());
                success = TakeTurn(plans[index], fileHost);
                batch->memory->Leave(batch->peakBytes[index]);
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
    // Files are compared by identity, so "dir/a.tga", "./dir//a.tga" and a link to it are one.
    std::map<FileOfPath, std::vector<size_t>> writersOfFile;
    for (size_t i = 0; i < plans.size(); ++i) {
        if (plans[i].copyFormat == nullptr || plans[i].refusal != FailureCause::kNone) continue;
        writersOfFile[FileOfPath(plans[i].targets.front().path)].push_back(i);
    }
    // One file dropped twice (a folder and a picture in it, two spellings) converts once: a
    // second conversion would only write the same outputs again, over the first's.
    std::map<FileOfPath, size_t> firstOfPicture;
    for (size_t i = 0; i < plans.size(); ++i) {
        if (plans[i].refusal != FailureCause::kNone) continue;
        // With every output off a picture would be read for nothing and told as converted.
        if (plans[i].targets.empty()) {
            plans[i].refusal = FailureCause::kNoOutputs;
            continue;
        }
        // Reading a device or a FIFO could wait for ever; neither is opened.
        const char* path = plans[i].path.c_str();
        if (kPlatformPathStyle == PathStyle::kWindows &&
            IsWindowsDeviceName(LastPathComponent(path))) {
            plans[i].refusal = FailureCause::kDeviceName;
            continue;
        }
        if (PlatformIsSpecialFile(path)) {
            plans[i].refusal = FailureCause::kNotRegularFile;
            continue;
        }
        const FileOfPath picture(plans[i].path);
        const auto writers = writersOfFile.find(picture);
        if (writers != writersOfFile.end()) {
            for (const size_t writer : writers->second) {
                if (writer != i) plans[i].refusal = FailureCause::kWrittenByDrop;
            }
        }
        if (plans[i].refusal != FailureCause::kNone || !picture.exists) continue;
        if (!firstOfPicture.emplace(picture, i).second) {
            plans[i].refusal = FailureCause::kDroppedTwice;
        }
    }
    // Two pictures that write an output of the same name (star.png and star.jpg both write
    // star.x) would leave the outputs of whichever came last: the first in drop order converts,
    // and each later one is skipped, naming it. Nothing this drop writes is written over.
    std::map<std::string, size_t> writerOfOutput;
    for (size_t i = 0; i < plans.size(); ++i) {
        if (plans[i].refusal != FailureCause::kNone) continue;
        std::vector<std::string> keys;
        for (const OutputTarget& target : plans[i].targets) {
            keys.push_back(OutputNameKey(target.path));
            const auto first = writerOfOutput.find(keys.back());
            if (first == writerOfOutput.end()) continue;
            plans[i].refusal = FailureCause::kCollision;
            plans[i].refusedFor = plans[first->second].path;
            break;
        }
        if (plans[i].refusal != FailureCause::kNone) continue;
        for (const std::string& key : keys) writerOfOutput.emplace(key, i);
    }
    // Temporary files that an instance stopped by a kill left where this drop writes are
    // removed before it writes there.
    std::set<std::string> folders;
    for (const ConversionPlan& plan : plans) {
        if (plan.refusal == FailureCause::kNone && !plan.targets.empty()) {
            const std::string& target = plan.targets.front().path;
            folders.insert(target.substr(0, FolderPartLength(target.c_str())));
        }
    }
    for (const std::string& folder : folders) RemoveLeftoverFiles(folder.c_str());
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

// On Windows names that differ in case of any script (Дом, дом) are one file's.
std::string ChainKeyOfBasePath(const std::string& basePath) {
    return PlatformNameKey(basePath.substr(FolderPartLength(basePath.c_str())));
}

}  // namespace

std::string ConversionChainKey(const char* path) {
    return ChainKeyOfBasePath(NamesOfPicture(path).basePath);
}

int ConvertDroppedFilesInParallel(const std::vector<const char*>& paths,
                                  const ConversionOptions& options, int jobs,
                                  ParallelBatchHost& host) {
    return ConvertDroppedFilesInParallel(paths, options, jobs, host,
                                         PlatformAvailableMemoryBytes());
}

int ConvertDroppedFilesInParallel(const std::vector<const char*>& paths,
                                  const ConversionOptions& options, int jobs,
                                  ParallelBatchHost& host, uint64_t memoryBytes) {
    const std::vector<ConversionPlan> plans = PlanDrop(paths, options);
    ParallelBatch batch;
    batch.done.assign(paths.size(), 0);
    batch.succeeded.assign(paths.size(), 0);
    MemoryAdmission memory(memoryBytes);
    batch.memory = &memory;
    for (const ConversionPlan& plan : plans) batch.peakBytes.push_back(EstimatePeakBytes(plan));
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
