#include "engine/drop_batch.h"

#include "engine/name_rules.h"

int ConvertDroppedFiles(const std::vector<const char*>& paths, const ConversionOptions& options,
                        ConversionHost& host) {
    int successes = 0;
    for (size_t i = 0; i < paths.size(); ++i) {
        if (host.StopRequested()) break;
        const char* path = paths[i];
        host.FileStarting(path, i + 1, paths.size());
        ConversionReport report;
        if (!IsConvertibleName(path)) {
            host.FileDone(path, false, -1, report);
            continue;
        }
        const int result = ConvertOneFile(path, options, host, &report);
        if (result >= 0) ++successes;
        host.FileDone(path, true, result, report);
    }
    return successes;
}
