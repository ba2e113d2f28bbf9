#include "shell/results_dialog.h"

#include <string>

#include "shell/resources/resource_ids.h"
#include "shell/ui_text.h"
#include "strings/load_text.h"
#include "strings/outcome_text.h"

namespace {

struct ResultsTexts {
    std::wstring summary;
    std::wstring list;
};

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

std::string DescribeOutcomeReason(const FileOutcome& outcome, UiLanguage language) {
    const OutcomeReason reason = ReasonOf(outcome);
    if (reason == OutcomeReason::kConverted) return std::string();
    return OutcomeReasonText(outcome, language);
}

std::string ResultsListText(const std::vector<FileOutcome>& outcomes, UiLanguage language) {
    if (outcomes.empty()) return LoadTextUtf8(IDS_NO_RESULTS, language) + "\r\n";
    std::string text;
    for (const FileOutcome& outcome : outcomes) {
        const OutcomeReason reason = ReasonOf(outcome);
        text += LoadTextUtf8(OutcomeKindTextId(KindOf(reason)), language) + "  " + outcome.path +
                "\r\n";
        if (reason != OutcomeReason::kConverted) {
            text += "    " + OutcomeReasonText(outcome, language) + "\r\n";
        }
        const std::string note = OutcomeNoteText(outcome, language);
        if (!note.empty()) text += "    " + note + "\r\n";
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
