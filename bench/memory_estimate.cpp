// Prints the memory estimate the batch admits each picture with (EstimatePeakBytes), in KiB, for
// the pictures and options given as on the command line: bench/run-output-costs compares it with
// the peak the command line reaches.
#include <cstdio>

#include "cli/cli_options.h"
#include "engine/convert_file.h"
#include "engine/memory_budget.h"

int main(int argc, char** argv) {
    CliRequest request;
    std::string error;
    if (!ParseCommandLine(argc, argv, &request, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    for (const std::string& picture : request.pictures) {
        const ConversionPlan plan = PlanConversion(picture.c_str(), request.options);
        std::printf("%s %llu\n", picture.c_str(),
                    static_cast<unsigned long long>(EstimatePeakBytes(plan) / 1024));
    }
    return 0;
}
