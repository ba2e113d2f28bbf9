#include "strings/outcome_text.h"

#include "strings/load_text.h"
#include "strings/string_ids.h"

static_assert(kReasonTextBase == IDS_REASON_FIRST);
static_assert(kReasonTextBase + kReasonCount - 1 == IDS_REASON_LAST);

std::string ReasonText(OutcomeReason reason, UiLanguage language) {
    return LoadTextUtf8(kReasonTextBase + static_cast<int>(reason), language);
}

int OutcomeKindTextId(OutcomeKind kind) {
    switch (kind) {
        case OutcomeKind::kConverted:
            return IDS_OUTCOME_CONVERTED;
        case OutcomeKind::kSkipped:
            return IDS_OUTCOME_SKIPPED;
        case OutcomeKind::kFailed:
            break;
    }
    return IDS_OUTCOME_FAILED;
}

std::string DoneLineText(const OutcomeCounts& counts, size_t total, UiLanguage language) {
    std::string text = LoadTextUtf8(IDS_DONE_PREFIX, language) + std::to_string(counts.converted) +
                       " / " + std::to_string(total);
    if (counts.skipped > 0) {
        text += LoadTextUtf8(IDS_SKIPPED_PREFIX, language) + std::to_string(counts.skipped) +
                LoadTextUtf8(IDS_SKIPPED_SUFFIX, language);
    }
    if (counts.failed > 0) {
        text += LoadTextUtf8(IDS_FAILED_PREFIX, language) + std::to_string(counts.failed) +
                LoadTextUtf8(IDS_FAILED_SUFFIX, language);
    }
    return text;
}
