#include "engine/drop_batch.h"

#include "engine/name_rules.h"

int ConvertDroppedFiles(const std::vector<const char*>& paths, const ConversionOptions& options,
                        ModuleHandle module, const FileOutcomeListener& listener) {
    int successes = 0;
    for (const char* path : paths) {
        ConversionReport report;
        if (!IsConvertibleName(path)) {
            if (listener) listener(path, false, -1, report);
            continue;
        }
        const int result = ConvertOneFile(path, options, module, &report);
        if (result >= 0) ++successes;
        if (listener) listener(path, true, result, report);
    }
    return successes;
}
