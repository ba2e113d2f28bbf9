// What became of one conversion, in one record: the step that stopped it, why, which output when
// it was an output, and the reader's own words. engine/file_outcome.h turns it into the reason
// both front ends print.
#pragma once

#include <string>

#include "base/diagnostics.h"
#include "engine/output_file.h"
#include "image/texture_cost.h"

// The step that stopped a conversion.
enum class FailureStage : int {
    kNone = 0,  // nothing stopped it: converted
    kPlan,      // refused before anything is read or written
    kRead,      // the picture could not be read
    kOutput,    // an output was not written: `output` says which; no output of the picture was
                // changed unless the cause is one of a later output's move
};

// What the reader said, for the command line's diagnostics and the "too large" reason's numbers.
struct ReadDetail {
    CapturedOutput lines;        // the reader's and its library's lines, in English, in order
    OversizedPicture oversized;  // the size and the limit, when the picture is too large
};

// The frames of an animation scaled down together to fit its sheet's largest side.
struct SheetScaling {
    bool scaled = false;
    int frameWidth = 0;  // as the picture holds them
    int frameHeight = 0;
    int cellWidth = 0;  // as the sheet holds them
    int cellHeight = 0;
    int largestSide = 0;
};

struct ConversionReport {
    // Converted, and the host shows the picture other than a viewer does: a JPEG photograph
    // whose EXIF orientation turns it, shown by the accessory or the model without a copy, which
    // would store it upright.
    bool shownAsStored = false;
    SheetScaling sheetScaled;  // converted, and the animation's frames were scaled down

    FailureStage stage = FailureStage::kNone;
    FailureCause cause = FailureCause::kNone;
    OutputKind output = OutputKind::kCopy;  // stage kOutput: the output that was not written
    ReadDetail detail;
    std::string otherPath;  // cause kCollision: the earlier picture of the drop, as dropped
    // Converted, with an accessory or a model: the texture the host loads for it (the copy, or
    // the picture), as Direct3D 9's loader makes it; all zeros when nothing shows it.
    TextureCost texture;
};

inline bool IsConverted(const ConversionReport& report) {
    return report.stage == FailureStage::kNone;
}
