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
        ConversionReport report;
    };

    bool TargetInUse(const char* path) override {
        inUse.emplace_back(path);
        calls.emplace_back("in use");
        return false;
    }
    void PictureRead(const ReadDetail&) override { calls.emplace_back("read"); }
    void FileDone(const char* path, const ConversionReport& report) override {
        outcomes.push_back(Outcome{path, report});
        calls.emplace_back("done");
    }

    std::vector<std::string> inUse;  // every path reported in use, in order
    std::vector<Outcome> outcomes;   // every path of the batches, in order
    std::vector<std::string> calls;  // "read", "in use" and "done", in the order they came
};

// The old shape of a conversion's result, for tests that compare it: 0 converted, -1 not.
inline int ResultOf(const ConversionReport& report) {
    return IsConverted(report) ? 0 : -1;
}

// One picture converted through a fresh recording host, the engine's printed lines swallowed.
struct Converted {
    int result;  // 0: converted, -1: not
    ConversionReport report;
    std::vector<std::string> inUse;  // the paths the host was told are in use
    std::vector<std::string> calls;  // RecordingHost::calls
};

inline Converted ConvertRecorded(const std::string& path, const ConversionOptions& options) {
    Converted converted;
    RecordingHost host;
    testing::internal::CaptureStdout();
    converted.report = ConvertOneFile(path.c_str(), options, host);
    converted.result = ResultOf(converted.report);
    testing::internal::GetCapturedStdout();
    converted.inUse = host.inUse;
    converted.calls = host.calls;
    return converted;
}
