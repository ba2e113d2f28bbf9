/*
 * Shows the outcomes of a batch in a resizable dialog and keeps it current while it is open.
 * ShowResultsDialog puts a ResultsView on its stack and passes its address through the dialog's
 * creation parameter; OnInit stores it in the window, where the message handler and
 * UpdateResultsDialog find it again. The owner learns the dialog's handle through `openDialog`,
 * which is set once the list is filled and cleared on closing. RefreshList fills or extends the
 * list, using the count of outcomes already shown.
 */
#include "shell/results_dialog.h"

#include <algorithm>
#include <string>

#include "shell/resources/resource_ids.h"
#include "shell/ui_text.h"
#include "strings/load_text.h"
#include "strings/outcome_text.h"

namespace {

// What the dialog shows and where it tells its owner that it is open.
struct ResultsView {
    std::wstring summary;
    // Borrowed, not copied: the vector has to outlive the dialog or be replaced through
    // UpdateResultsDialog.
    const std::vector<FileOutcome>* outcomes = nullptr;
    UiLanguage language = UiLanguage::kJapanese;
    HWND* openDialog = nullptr;  // set while the dialog is open; may be null
    size_t shown = 0;            // outcomes in the list so far
    SIZE minimum = {};           // the template's size, below which it does not shrink
    int margin = 0;              // the template's margin, in pixels
};

// Null until OnInit has stored the pointer. Messages such as WM_GETMINMAXINFO can arrive before
// WM_INITDIALOG, so callers test the result.
ResultsView* ViewOf(HWND dialog) {
    return reinterpret_cast<ResultsView*>(GetWindowLongPtrW(dialog, DWLP_USER));
}

// The lines of the outcomes from `first` on.
std::string ListLines(const std::vector<FileOutcome>& outcomes, size_t first, UiLanguage language) {
    std::string text;
    for (size_t i = first; i < outcomes.size(); ++i) {
        const FileOutcome& outcome = outcomes[i];
        const OutcomeReason reason = ReasonOf(outcome);
        // Each outcome takes one line with its label and path, then indented lines for a reason,
        // if it was not converted, and for a note, if there is one. Lines end in "\r\n" because an
        // edit control needs both characters to break a line.
        text += LoadTextUtf8(OutcomeLabelTextId(outcome), language) + "  " + outcome.path + "\r\n";
        if (reason != OutcomeReason::kConverted) {
            text += "    " + OutcomeReasonText(outcome, language) + "\r\n";
        }
        const std::string note = OutcomeNoteText(outcome, language);
        if (!note.empty()) text += "    " + note + "\r\n";
    }
    return text;
}

// Brings the list up to the outcomes: new ones are appended where the list ends, so the user's
// place and selection stay; a list that no longer starts the same (another run) is replaced.
void RefreshList(HWND dialog, ResultsView& view) {
    const HWND list = GetDlgItem(dialog, IDC_RESULTS_LIST);
    const std::vector<FileOutcome>& outcomes = *view.outcomes;
    SetDlgItemTextW(dialog, IDC_RESULTS_SUMMARY, view.summary.c_str());
    // With nothing shown yet, the list is empty or holds only the "no results" line, which must be
    // replaced and not added to. With 3 shown and 5 outcomes, the code below appends just those at
    // index 3 and 4.
    if (outcomes.size() < view.shown || view.shown == 0) {
        SetWindowTextW(list, WideText(ResultsListText(outcomes, view.language)).c_str());
        view.shown = outcomes.size();
        return;
    }
    if (outcomes.size() == view.shown) return;
    const std::wstring added = WideText(ListLines(outcomes, view.shown, view.language));
    DWORD start = 0;
    DWORD end = 0;
    // The user's selection is saved, an empty one is set at the end so that EM_REPLACESEL inserts
    // there and overwrites nothing, and the saved one is put back.
    SendMessageW(list, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    const int length = GetWindowTextLengthW(list);
    SendMessageW(list, EM_SETSEL, length, length);
    SendMessageW(list, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(added.c_str()));
    SendMessageW(list, EM_SETSEL, start, end);
    view.shown = outcomes.size();
}

// The list takes every pixel the dialog gains; the summary its width; the button stays centred
// under the list.
void LayOut(HWND dialog, const ResultsView& view) {
    RECT client;
    GetClientRect(dialog, &client);
    const HWND summary = GetDlgItem(dialog, IDC_RESULTS_SUMMARY);
    const HWND list = GetDlgItem(dialog, IDC_RESULTS_LIST);
    const HWND button = GetDlgItem(dialog, IDOK);
    RECT summaryBox, listBox, buttonBox;
    GetWindowRect(summary, &summaryBox);
    GetWindowRect(list, &listBox);
    GetWindowRect(button, &buttonBox);
    // GetWindowRect gives screen coordinates while MoveWindow takes the dialog's own, so the boxes
    // whose top is reused are converted. The button's box gives only a width and a height, which
    // need no conversion.
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&summaryBox), 2);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&listBox), 2);
    const int buttonWidth = buttonBox.right - buttonBox.left;
    const int buttonHeight = buttonBox.bottom - buttonBox.top;
    const int width = std::max(1, static_cast<int>(client.right) - 2 * view.margin);
    // Worked up from the bottom edge: with a client height of 300, a margin of 12 and a button 23
    // high, the button starts at 265, and a list starting at 40 gets 265 - 12 - 40 = 213. The
    // floor of 1 keeps sizes positive in a very small window.
    const int buttonTop = static_cast<int>(client.bottom) - view.margin - buttonHeight;
    MoveWindow(summary, view.margin, summaryBox.top, width, summaryBox.bottom - summaryBox.top,
               TRUE);
    MoveWindow(list, view.margin, listBox.top, width,
               std::max(1, buttonTop - view.margin - static_cast<int>(listBox.top)), TRUE);
    MoveWindow(button, (client.right - buttonWidth) / 2, buttonTop, buttonWidth, buttonHeight,
               TRUE);
}

INT_PTR OnInit(HWND dialog, LPARAM lParam) {
    auto* view = reinterpret_cast<ResultsView*>(lParam);
    SetWindowLongPtrW(dialog, DWLP_USER, lParam);
    RECT frame;
    GetWindowRect(dialog, &frame);
    // The outer size, frame included, because ptMinTrackSize limits the whole window. It is taken
    // here, before the user can resize the dialog.
    view->minimum = SIZE{frame.right - frame.left, frame.bottom - frame.top};
    RECT margin = {0, 0, 8, 8};  // the template's margin in dialog units
    // Turns dialog units into pixels for the dialog's font, so the margin follows the font's size.
    MapDialogRect(dialog, &margin);
    view->margin = margin.right;
    RefreshList(dialog, *view);
    // The handle is published last, when the view is stored and the list filled, so an update sent
    // to it finds both ready.
    if (view->openDialog != nullptr) *view->openDialog = dialog;
    // The focus on the button, so the list opens unselected at its top.
    SetFocus(GetDlgItem(dialog, IDOK));
    // FALSE tells the dialog manager that the focus is already set; TRUE would let it choose the
    // control itself.
    return FALSE;
}

INT_PTR CALLBACK ResultsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    ResultsView* view = ViewOf(dialog);
    switch (message) {
        case WM_INITDIALOG:
            return OnInit(dialog, lParam);
        case WM_SIZE:
            if (view != nullptr) LayOut(dialog, *view);
            return TRUE;
        case WM_GETMINMAXINFO:
            if (view != nullptr) {
                reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize =
                    POINT{view->minimum.cx, view->minimum.cy};
            }
            return TRUE;
        case WM_COMMAND:
            if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
                // Cleared before EndDialog so that the owner no longer holds the handle of a
                // closing dialog.
                if (view != nullptr && view->openDialog != nullptr) *view->openDialog = nullptr;
                EndDialog(dialog, LOWORD(wParam));
                return TRUE;
            }
            return FALSE;
        case WM_DESTROY:
            // Covers a dialog destroyed without passing through its buttons, for example along
            // with its owner; after a normal close it just clears the handle again.
            if (view != nullptr && view->openDialog != nullptr) *view->openDialog = nullptr;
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
    // An empty batch gets a line saying so, so the list is not left blank.
    if (outcomes.empty()) return LoadTextUtf8(IDS_NO_RESULTS, language) + "\r\n";
    return ListLines(outcomes, 0, language);
}

void ShowResultsDialog(HWND owner, const std::wstring& summary,
                       const std::vector<FileOutcome>& outcomes, UiLanguage language,
                       HWND* openDialog) {
    // Lives on this stack frame while the window keeps its address, so the call below must not
    // return before the dialog has ended.
    ResultsView view;
    view.summary = summary;
    view.outcomes = &outcomes;
    view.language = language;
    view.openDialog = openDialog;
    RunDialogOfLanguage(reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(owner, GWLP_HINSTANCE)),
                        IDD_RESULTS, language, owner, ResultsDialogProc,
                        reinterpret_cast<LPARAM>(&view));
}

void UpdateResultsDialog(HWND dialog, const std::wstring& summary,
                         const std::vector<FileOutcome>& outcomes) {
    // A null handle means no dialog is open, and the update is skipped. Otherwise the view is
    // switched to the new summary and vector first, since RefreshList reads both from it.
    ResultsView* view = dialog != nullptr ? ViewOf(dialog) : nullptr;
    if (view == nullptr) return;
    view->summary = summary;
    view->outcomes = &outcomes;
    RefreshList(dialog, *view);
}
