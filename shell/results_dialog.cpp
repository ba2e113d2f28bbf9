#include "shell/results_dialog.h"

#include <cstdint>
#include <string>
#include <utility>

#include "image/rgba_image.h"
#include "shell/resources/resource_ids.h"
#include "shell/ui_text.h"
#include "strings/load_text.h"

namespace {

struct ResultsTexts {
    std::wstring summary;
    std::wstring list;
};

int DetailTextId(int detail) {
    switch (detail) {
        case -1:
            return IDS_DETAIL_CANNOT_OPEN;
        case -2:
            return IDS_DETAIL_BAD_DATA;
        case -3:
            return IDS_DETAIL_NO_MEMORY;
        case -4:
            return IDS_DETAIL_UNSUPPORTED;
        default:
            return IDS_DETAIL_UNKNOWN;
    }
}

int FailureTextId(ConversionFailure failure) {
    switch (failure) {
        case kFailureNotPicture:
            return IDS_REASON_NOT_PICTURE;
        case kFailureUnreadable:
            return IDS_REASON_UNREADABLE;
        case kFailureTargetLocked:
            return IDS_REASON_TARGET_LOCKED;
        case kFailureBackup:
            return IDS_REASON_BACKUP;
        case kFailureWrite:
            return IDS_REASON_WRITE;
        case kFailureAccessoryLocked:
            return IDS_REASON_ACCESSORY_LOCKED;
        case kFailureTextureName:
            return IDS_REASON_TEXTURE_NAME;
        case kFailureTextureQuote:
            return IDS_REASON_TEXTURE_QUOTE;
        case kFailureNone:
            break;
    }
    return IDS_REASON_UNKNOWN;
}

int OutcomeTextId(const FileOutcome& outcome) {
    if (!outcome.accepted) return IDS_OUTCOME_SKIPPED;
    return outcome.result >= 0 ? IDS_OUTCOME_CONVERTED : IDS_OUTCOME_FAILED;
}

INT_PTR CALLBACK ResultsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG: {
            const auto* texts = reinterpret_cast<const ResultsTexts*>(lParam);
            SetDlgItemTextW(dialog, IDC_RESULTS_SUMMARY, texts->summary.c_str());
            SetDlgItemTextW(dialog, IDC_RESULTS_LIST, texts->list.c_str());
            // The focus on the button, so the list opens unselected at its top.
            SetFocus(GetDlgItem(dialog, IDOK));
            return FALSE;
        }
        case WM_COMMAND:
            if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
                EndDialog(dialog, LOWORD(wParam));
                return TRUE;
            }
            return FALSE;
        default:
            return FALSE;
    }
}

}  // namespace

// The table's words for a picture too large, its size and limit put in for %1, %2 and %3.
std::string TooLargeText(const OversizedPicture& picture, UiLanguage language) {
    std::string text = LoadTextUtf8(
        picture.limitOnPixels ? IDS_DETAIL_TOO_LARGE_PIXELS : IDS_DETAIL_TOO_LARGE_SIDE, language);
    const std::pair<const char*, uint64_t> holes[] = {
        {"%1", picture.width}, {"%2", picture.height}, {"%3", picture.limit}};
    for (const auto& [hole, value] : holes) {
        const size_t at = text.find(hole);
        if (at != std::string::npos) text.replace(at, 2, std::to_string(value));
    }
    return text;
}

std::string DescribeOutcomeReason(const FileOutcome& outcome, UiLanguage language) {
    if (outcome.emptyFolder) return LoadTextUtf8(IDS_REASON_EMPTY_FOLDER, language);
    if (!outcome.accepted) return LoadTextUtf8(IDS_REASON_NOT_PICTURE, language);
    if (outcome.result >= 0) return std::string();
    const ConversionFailure failure = outcome.report.failure;
    std::string reason = LoadTextUtf8(FailureTextId(failure), language);
    if (failure == kFailureUnreadable && outcome.report.detail == kImageTooLarge) {
        reason += TooLargeText(outcome.report.oversized, language);
    } else if (failure == kFailureUnreadable || failure == kFailureWrite) {
        reason += LoadTextUtf8(DetailTextId(outcome.report.detail), language);
    }
    return reason;
}

std::string ResultsListText(const std::vector<FileOutcome>& outcomes, UiLanguage language) {
    if (outcomes.empty()) return LoadTextUtf8(IDS_NO_RESULTS, language) + "\r\n";
    std::string text;
    for (const FileOutcome& outcome : outcomes) {
        text += LoadTextUtf8(OutcomeTextId(outcome), language) + "  " + outcome.path + "\r\n";
        const std::string reason = DescribeOutcomeReason(outcome, language);
        if (!reason.empty()) text += "    " + reason + "\r\n";
    }
    return text;
}

void ShowResultsDialog(HWND owner, const std::wstring& summary,
                       const std::vector<FileOutcome>& outcomes, UiLanguage language) {
    const ResultsTexts texts{summary, WideText(ResultsListText(outcomes, language))};
    RunDialogOfLanguage(reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(owner, GWLP_HINSTANCE)),
                        IDD_RESULTS, language, owner, ResultsDialogProc,
                        reinterpret_cast<LPARAM>(&texts));
}
