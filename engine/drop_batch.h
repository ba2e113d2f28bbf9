// The drop batch: every dropped path whose name marks a picture goes to the per-file
// conversion, and the successes are counted.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "engine/conversion_host.h"
#include "engine/conversion_options.h"
#include "engine/convert_file.h"

// The plans of a drop's paths, all made before the first picture is converted. A picture that the
// converted copy of another picture of the drop replaces is refused (FailureCause::kWrittenByDrop).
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

// Every file a conversion reads or writes (the picture, the converted copy and its backup, the
// accessory, the model, the effect, and the backups of those) is named by the base path followed by
// one more part, so two paths can only meet when the names of their base paths are the same. The
// key is that name without its folder, so two spellings of one folder still meet (at the cost of
// also chaining same-named pictures of different folders). Empty for a path the batch refuses by
// its name.
std::string ConversionChainKey(const char* path);
