#include "engine/drop_batch.h"

#include "engine/name_rules.h"

int ConvertDroppedFiles(const std::vector<const char*>& paths, const ConversionOptions& options,
                        ConversionHost& host) {
    int successes = 0;
    for (const char* path : paths) {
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
