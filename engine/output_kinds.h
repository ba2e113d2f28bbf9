// The one table of outputs a picture can have: a row per kind with its extension, the test that
// tells a file it wrote, whether a plan asks for it, its writer and its reasons. The plan's
// targets, the writing step and the reasons of a failed output all come from here, so a new
// output is one row plus its writer module (and its reasons' texts).
#pragma once

#include <cstddef>
#include <cstdio>
#include <span>

#include "engine/failure_cause.h"
#include "engine/file_outcome.h"
#include "engine/output_file.h"

struct ConversionPlan;
struct DecodedPicture;

// The reasons of one output's failures, by cause.
struct OutputReasons {
    OutcomeReason held;
    OutcomeReason notWritable;
    OutcomeReason diskFull;
    OutcomeReason backup;
    OutcomeReason encoderRefused;
    OutcomeReason noMemory;
    OutcomeReason tgaSideLimit;  // the copy only: a TGA too wide or too high
};

// Writes the output's new content to `stream` (its temporary file, open since it was created;
// the writer neither closes it nor opens the file by its name). Returns the cause of a failure.
using OutputWriter = FailureCause (*)(const ConversionPlan& plan, const DecodedPicture& picture,
                                      FILE* stream);
// Whether the plan asks for the output.
using OutputAsked = bool (*)(const ConversionPlan& plan);

struct OutputKindRow {
    OutputKind kind;
    const char* extension;        // after the base path; null: the converted copy's format's
    OwnContentsTest ownContents;  // null: a file found there is always backed up
    size_t ownLongestBytes;       // the longest file ownContents takes as ours
    OutputAsked asked;
    OutputWriter write;
    OutputReasons reasons;
};

// Every output, in the order a picture's targets are probed, written and moved into place.
std::span<const OutputKindRow> OutputKinds();

// The row of `kind`.
const OutputKindRow& OutputKindOf(OutputKind kind);
