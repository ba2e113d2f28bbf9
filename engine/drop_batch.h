// The drop batch: every dropped path whose name marks a picture goes to the per-file
// conversion, and the successes are counted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/conversion_host.h"
#include "engine/conversion_options.h"
#include "engine/convert_file.h"

// The plans of a drop's paths, all made before the first picture is converted. A picture that the
// converted copy of another picture of the drop replaces is refused (FailureCause::kWrittenByDrop),
// so is a picture that an earlier path of the drop names already: files are compared by their
// identity (PlatformIdentityOf), not by how their paths are spelt. The temporary files that a
// stopped instance left in the folders the drop writes to are removed (RemoveLeftoverFiles).
std::vector<ConversionPlan> PlanDrop(const std::vector<const char*>& paths,
                                     const ConversionOptions& options);

// Plans the drop (PlanDrop), then runs one batch over the paths in order, tells `host` when each
// begins and its outcome, stops early when `host` asks to, and returns the number of successes.
int ConvertDroppedFiles(const std::vector<const char*>& paths, const ConversionOptions& options,
                        ConversionHost& host);

// A front end's part in a batch run on several threads.
class ParallelBatchHost {
  public:
    virtual ~ParallelBatchHost() = default;

    // On a worker thread, just before path `index` takes its turn there: the host to tell about
    // that path. Its FileDone is the last call for the path. When its StopRequested is true the
    // path is passed over untouched: neither FileStarting nor FileDone comes for it.
    virtual ConversionHost& HostForFile(size_t index) = 0;

    // On the thread that runs the batch, in input order: path `index` and every path before it
    // are done (or passed over after a stop).
    virtual void FileFinished(size_t /*index*/) {}
};

// The batch of ConvertDroppedFiles on up to `jobs` threads, with the same outcome for each path
// and the same count. A stop lets the paths under way finish and starts no other. Paths whose
// conversions could touch the same files (see ConversionChainKey) take their turns one after
// another in input order, on one thread.
int ConvertDroppedFilesInParallel(const std::vector<const char*>& paths,
                                  const ConversionOptions& options, int jobs,
                                  ParallelBatchHost& host);

// The same with the memory the pictures may take given: a picture begins only while the peak
// estimates (EstimatePeakBytes) of the pictures under way and its own fit in `memoryBytes`, or
// when no other picture is under way. The call above gives the memory available when the batch
// begins (PlatformAvailableMemoryBytes).
int ConvertDroppedFilesInParallel(const std::vector<const char*>& paths,
                                  const ConversionOptions& options, int jobs,
                                  ParallelBatchHost& host, uint64_t memoryBytes);

// Every file a conversion reads or writes (the picture, the converted copy and its backup, the
// accessory, the model, the effect, and the backups of those) is named by the base path followed by
// one more part, so two paths can only meet when the names of their base paths are the same. The
// key is that name without its folder, so two spellings of one folder still meet (at the cost of
// also chaining same-named pictures of different folders), in the form in which the file system
// compares names (PlatformNameKey: on Windows case is folded in every script). Empty for a path
// the batch refuses by its name. (A picture that is another name of a file the drop writes is
// never converted at all: see PlanDrop.)
std::string ConversionChainKey(const char* path);
