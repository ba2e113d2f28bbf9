// A conversion host for the engine's tests: it remembers what the engine told it.
#pragma once

#include <string>
#include <vector>

#include "engine/conversion_host.h"

class RecordingHost : public ConversionHost {
  public:
    struct Outcome {
        std::string path;
        bool accepted;
        int result;
        ConversionReport report;
    };

    void TargetInUse(const char* path) override { inUse.emplace_back(path); }
    void FileDone(const char* path, bool accepted, int result,
                  const ConversionReport& report) override {
        outcomes.push_back(Outcome{path, accepted, result, report});
    }

    std::vector<std::string> inUse;  // every path reported in use, in order
    std::vector<Outcome> outcomes;   // every path of the batches, in order
};
