/*
 * Turns outcomes, textures and counts into finished UTF-8 sentences by loading string-table
 * entries and filling their numbered holes. A reason picks its entry by number through ReasonText,
 * and OutcomeReasonText adds a path or a size where the outcome carries one. OutcomeNoteText
 * starts from TextureNoteText and joins further parts to it. The functions defined here share no
 * state, so they can be called in any order.
 */
#include "strings/outcome_text.h"

#include <string_view>

#include "strings/load_text.h"
#include "strings/string_ids.h"

// ReasonText adds the enum's value to the base, so the ids must be consecutive and in the enum's
// order. With entries 400 to 443 the two checks hold only for a kReasonCount of 44; they catch a
// range that is too short or too long, not two entries swapped inside it.
static_assert(kReasonTextBase == IDS_REASON_FIRST);
static_assert(kReasonTextBase + kReasonCount - 1 == IDS_REASON_LAST);

std::string ReasonText(OutcomeReason reason, UiLanguage language) {
    return LoadTextUtf8(kReasonTextBase + static_cast<int>(reason), language);
}

std::string OutcomeReasonText(const FileOutcome& outcome, UiLanguage language) {
    const OutcomeReason reason = ReasonOf(outcome);
    if (reason == OutcomeReason::kOutputCollision) {
        std::string text = ReasonText(reason, language);
        const size_t at = text.find("%1");
        if (at != std::string::npos) text.replace(at, 2, outcome.report.otherPath);
        return text;
    }
    const OversizedPicture& picture = outcome.report.detail.oversized;
    // A limit of 0 means there are no figures to fill in, so the general text serves.
    if (reason != OutcomeReason::kPictureTooLarge || picture.limit == 0) {
        return ReasonText(reason, language);
    }
    std::string text = LoadTextUtf8(
        picture.limitOnPixels ? IDS_REASON_TOO_LARGE_PIXELS : IDS_REASON_TOO_LARGE_SIDE, language);
    const std::pair<const char*, uint64_t> holes[] = {
        {"%1", picture.width}, {"%2", picture.height}, {"%3", picture.limit}};
    // Only digits are put in, so a filled hole can never be mistaken for a later one.
    for (const auto& [hole, value] : holes) {
        const size_t at = text.find(hole);
        if (at != std::string::npos) text.replace(at, 2, std::to_string(value));
    }
    return text;
}

namespace {

// Fills the first occurrence only and returns the text unchanged when the hole is missing, so a
// translation may leave a figure out.
std::string Replaced(std::string text, std::string_view hole, std::string_view value) {
    const size_t at = text.find(hole);
    if (at != std::string::npos) text.replace(at, hole.size(), value);
    return text;
}

}  // namespace

std::string TextureNoteText(const TextureCost& texture, UiLanguage language) {
    if (texture.width == 0) return std::string();
    // "2048 x 1024, 10.7 MiB" as the texts write it: a multiplication sign, and in Japanese
    // the ideographic comma.
    std::string cost = Replaced(TextureCostText(texture), " x ", " × ");
    if (language == UiLanguage::kJapanese) cost = Replaced(cost, ", ", "、");
    std::string text = Replaced(LoadTextUtf8(IDS_NOTE_TEXTURE, language), "%1", cost);
    // The warning is appended without IDS_NOTE_SEPARATOR, so any spacing before it has to be in
    // its own entry.
    if (BeyondWidelyLoadedSide(texture)) {
        text += Replaced(LoadTextUtf8(IDS_NOTE_TEXTURE_TOO_WIDE, language), "%1",
                         std::to_string(kWidelyLoadedTextureSide));
    }
    return text;
}

std::string OutcomeNoteText(const FileOutcome& outcome, UiLanguage language) {
    if (!IsConverted(outcome.report)) return std::string();
    std::string note = TextureNoteText(outcome.report.texture, language);
    const auto add = [&](const std::string& part) {
        // The separator goes only between parts: with a texture width of 0 the note is still empty
        // here and the first part starts it.
        if (!note.empty()) note += LoadTextUtf8(IDS_NOTE_SEPARATOR, language);
        note += part;
    };
    if (outcome.report.shownAsStored) add(LoadTextUtf8(IDS_NOTE_SHOWN_AS_STORED, language));
    const SheetScaling& scaling = outcome.report.sheetScaled;
    if (scaling.scaled) {
        std::string text = LoadTextUtf8(IDS_NOTE_FRAMES_SCALED, language);
        const std::pair<const char*, int> holes[] = {{"%1", scaling.frameWidth},
                                                     {"%2", scaling.frameHeight},
                                                     {"%3", scaling.cellWidth},
                                                     {"%4", scaling.cellHeight},
                                                     {"%5", scaling.largestSide}};
        for (const auto& [hole, value] : holes) text = Replaced(text, hole, std::to_string(value));
        add(text);
    }
    return note;
}

int OutcomeLabelTextId(const FileOutcome& outcome) {
    if (outcome.emptyFolder) return IDS_OUTCOME_EMPTY_FOLDER;
    switch (KindOf(ReasonOf(outcome))) {
        case OutcomeKind::kConverted:
            return IDS_OUTCOME_CONVERTED;
        case OutcomeKind::kSkipped:
            return IDS_OUTCOME_SKIPPED;
        case OutcomeKind::kFailed:
            break;
    }
    return IDS_OUTCOME_FAILED;
}

namespace {

// The last component of a folder's path, a separator at its end left aside.
std::string FolderName(const std::string& path) {
    const size_t end = path.find_last_not_of("\\/");
    if (end == std::string::npos) return path;
    const size_t start = path.find_last_of("\\/", end);
    // For "C:\art\" end is 5 and start is 2, which gives 3 characters from index 3: "art". Without
    // a separator start is npos, and the unsigned end - npos wraps to end + 1, the length counted
    // from index 0.
    return path.substr(start == std::string::npos ? 0 : start + 1, end - start);
}

}  // namespace

std::string EmptyFoldersText(const std::vector<std::string>& folders, UiLanguage language) {
    std::string text;
    for (size_t i = 0; i < folders.size(); ++i) {
        text +=
            LoadTextUtf8(i == 0 ? IDS_EMPTY_FOLDER_PREFIX : IDS_EMPTY_FOLDER_SEPARATOR, language) +
            FolderName(folders[i]);
    }
    // Closes what the first folder's prefix opened; with no folders both are left out.
    if (!folders.empty()) text += LoadTextUtf8(IDS_EMPTY_FOLDER_SUFFIX, language);
    return text;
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
