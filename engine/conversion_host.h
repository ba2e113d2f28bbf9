// What the engine asks of the program that runs it. Each front end tells its user in its own
// way: the window with a message box, the command-line program with a line.
#pragma once

#include <cstddef>

#include "engine/conversion_report.h"

class ConversionHost {
  public:
    virtual ~ConversionHost() = default;

    // `path`, the converted copy's target, the accessory or the effect, is held by another
    // program (the host application, typically), so nothing of the picture is written. Called
    // at the moment the conversion finds it; the conversion waits until this returns. True
    // (the user let the other program go) probes the target again; false reports the failure.
    virtual bool TargetInUse(const char* path) = 0;

    // Once the reader has returned, before anything else of the picture is told: what it said
    // (its lines, which the command line prints as they came; the report carries them as well).
    virtual void PictureRead(const ReadDetail& /*detail*/) {}

    // Before the turn of path `position` (counted from 1) of the `count` paths of a batch.
    virtual void FileStarting(const char* /*path*/, size_t /*position*/, size_t /*count*/) {}

    // Asked before each path: true ends the batch there, the remaining paths untouched and
    // unreported. A path already begun is always finished.
    virtual bool StopRequested() { return false; }

    // Every path of a batch once its turn is over, converted or not: the report says which step
    // stopped it, and ReasonOf in engine/file_outcome.h whether it was skipped or failed.
    virtual void FileDone(const char* /*path*/, const ConversionReport& /*report*/) {}
};
