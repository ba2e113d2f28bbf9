// A conversion host for the engine's tests: it remembers what the engine told it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/conversion_host.h"
#include "engine/convert_file.h"

class RecordingHost : public ConversionHost {
  public:
    struct Outcome {
        std::string path;
        bool accepted;
        int result;
        ConversionReport report;
    };

    bool TargetInUse(const char* path) override {
        inUse.emplace_back(path);
        return false;
    }
    void FileDone(const char* path, bool accepted, int result,
                  const ConversionReport& report) override {
        outcomes.push_back(Outcome{path, accepted, result, report});
    }

    std::vector<std::string> inUse;  // every path reported in use, in order
    std::vector<Outcome> outcomes;   // every path of the batches, in order
};

// One picture converted through a fresh recording host, the engine's printed lines swallowed.
struct Converted {
    int result;
    ConversionReport report;
    std::vector<std::string> inUse;  // the paths the host was told are in use
};

inline Converted ConvertRecorded(const std::string& path, const ConversionOptions& options) {
    Converted converted;
    RecordingHost host;
    testing::internal::CaptureStdout();
    converted.result = ConvertOneFile(path.c_str(), options, host, &converted.report);
    testing::internal::GetCapturedStdout();
    converted.inUse = host.inUse;
    return converted;
}
