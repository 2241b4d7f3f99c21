// The dialogs that change a partition's settings or check its volume: label, letter and paths,
// advanced options, scan and repair. Texts, enabled flags and confirmations come from
// dialog_view.h.
#include <imgui.h>

#include "dialogs/dialog_draw.h"
#include "dialogs/dialog_view.h"
#include "dialogs/dialog_widgets.h"
#include "engine/partition_choices.h"
#include "ui/item_probe.h"
#include "ui/theme.h"
#include "ui/widgets.h"

namespace qm {
namespace {

DialogOutcome action_outcome(ActionChoice choice, std::optional<Confirmation> confirmation) {
    DialogOutcome outcome;
    if (choice == ActionChoice::Action) outcome.confirmation = std::move(confirmation);
    outcome.close = choice != ActionChoice::None;
    return outcome;
}

// One access path with its Browse and Copy buttons; probed as "{path}/Browse", "{path}/Copy".
void access_path_row(const std::string& path, DialogOutcome& outcome) {
    ImGui::PushID(path.c_str());
    ProbeScope scope(path);
    ImGui::AlignTextToFramePadding();
    label(path, FontFace::Regular, BODY_SIZE, palette::TextMain);
    ImGui::SameLine();
    if (plain_button(BROWSE_LABEL)) outcome.open_path = path;
    item_tooltip("Browse selected access path");
    ImGui::SameLine();
    if (plain_button(COPY_PATH_LABEL)) ImGui::SetClipboardText(path.c_str());
    item_tooltip("Copy selected access path");
    ImGui::PopID();
}

// A check box that is disabled, with the reason as its tooltip, while `blocked` holds one.
void guarded_box(const char* text, bool& value, const std::optional<std::string>& blocked) {
    check_box(text, value, !blocked);
    if (blocked) item_tooltip(*blocked);
}

}  // namespace

DialogOutcome draw_dialog(LabelLetterDialog& d, const Inventory*) {
    DialogOutcome outcome;
    dialog_title(LABEL_LETTER_TITLE);
    space(6);
    {
        FormGrid grid("##label_grid");
        grid.next_row();
        grid_label("Set drive label:");
        grid.next_cell();
        text_field("llabel", d.label, 240);
        grid.next_row();
        grid_label("Set drive letter:");
        grid.next_cell();
        char letter = d.chosen_letter.value_or('\0');
        if (letter_combo("lletter", chosen_letter_text(d), d.free_letters, letter,
                         label_letter_combo_enabled(d))) {
            d.chosen_letter = letter;
        }
    }
    if (d.current_letter) {
        const std::string text = remove_letter_label(*d.current_letter);
        check_box(text.c_str(), d.remove_letter);
    }
    if (!d.access_paths.empty()) {
        space(4);
        label("Current access paths", FontFace::Regular, BODY_SIZE, palette::TextMain);
        for (const std::string& path : d.access_paths) access_path_row(path, outcome);
    }
    if (const std::optional<std::string> error = label_letter_error(d)) {
        callout(palette::DangerRed, *error);
    }
    const ActionChoice choice = action_row(APPLY_CHANGES_LABEL, false, label_letter_enabled(d));
    DialogOutcome action = action_outcome(
        choice, choice == ActionChoice::Action ? std::optional(label_letter_confirmation(d)) : std::nullopt);
    action.open_path = std::move(outcome.open_path);
    return action;
}

DialogOutcome draw_dialog(AdvancedOptionsDialog& d, const Inventory*) {
    dialog_title(ADVANCED_TITLE);
    space(6);
    label("Partition access:", FontFace::Regular, BODY_SIZE, palette::TextMain);
    guarded_box(ADVANCED_READ_ONLY_LABEL, d.read_only, advanced_read_only_reason(d));
    guarded_box(ADVANCED_NO_LETTER_LABEL, d.no_default_letter, advanced_no_letter_reason(d));
    guarded_box(ADVANCED_ACTIVE_LABEL, d.active, advanced_active_reason(d));
    check_box(ADVANCED_HIDDEN_LABEL, d.hidden);
    const bool changed = advanced_changed(d);
    if (!changed) dim_note(NO_CHANGES_TEXT);
    const ActionChoice choice = action_row(APPLY_CHANGES_LABEL, false, changed);
    return action_outcome(choice, choice == ActionChoice::Action
                                      ? std::optional(advanced_confirmation(d))
                                      : std::nullopt);
}

DialogOutcome draw_dialog(ScanRepairDialog& d, const Inventory*) {
    dialog_title(repair_title(d));
    space(6);
    dim_note("Scan options:");
    for (std::size_t i = 0; i < REPAIR_MODES.size(); ++i) {
        const std::string text(REPAIR_MODES[i].shown);
        if (ImGui::RadioButton(text.c_str(), d.mode == i)) d.mode = i;
        probe_last_item(text);
    }
    if (const std::optional<std::string> warning = repair_warning(d)) {
        callout(palette::WarningAmber, *warning);
    }
    const std::optional<Confirmation> confirmation = repair_confirmation(d);
    const ActionChoice choice = action_row(REPAIR_ACTION_LABEL, false, confirmation.has_value());
    return action_outcome(choice, confirmation);
}

}  // namespace qm
