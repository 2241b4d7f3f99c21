// The dialogs that set up a disk or partition operation with a form: erase, create, format and
// resize. Texts, enabled flags and confirmations come from dialog_view.h.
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

constexpr float DRAG_SPEED = 8.0f;  // MB per pixel of drag

// The action row's outcome for a dialog whose action asks for `confirmation`.
template <class MakeConfirmation>
DialogOutcome finish(ActionChoice choice, MakeConfirmation make) {
    DialogOutcome outcome;
    if (choice == ActionChoice::Action) {
        outcome.confirmation = make();
        outcome.close = true;
    } else if (choice == ActionChoice::Cancel) {
        outcome.close = true;
    }
    return outcome;
}

// A whole number of MB between min and max, dragged or typed.
bool mb_field(const char* id, std::uint64_t& value, std::uint64_t min, std::uint64_t max,
              bool enabled, float width = 160) {
    if (!enabled) ImGui::BeginDisabled();
    ImGui::SetNextItemWidth(scaled(width));
    const std::string imgui_id = std::string("##") + id;
    const bool changed = ImGui::DragScalar(imgui_id.c_str(), ImGuiDataType_U64, &value, DRAG_SPEED,
                                           &min, &max, "%llu", ImGuiSliderFlags_AlwaysClamp);
    probe_last_item(id);
    if (!enabled) ImGui::EndDisabled();
    return changed && enabled;
}

std::vector<std::string> file_system_texts() {
    return table_texts(FORMAT_FILE_SYSTEMS, [](std::string_view s) { return std::string(s); });
}

}  // namespace

DialogOutcome draw_dialog(EraseDiskDialog& d, const Inventory*) {
    dialog_title(erase_title(d));
    space(4);
    check_box("Zero out the entire disk (takes much longer)", d.zero_fill);
    item_tooltip("Check this option if you want to securely fill the entire disk with zeros");
    check_box("Also initialize the disk as", d.initialize);
    item_tooltip("Whether to also initialize the disk with the selected partition style");
    if (!d.initialize) ImGui::BeginDisabled();
    if (ImGui::RadioButton("GPT", d.gpt)) d.gpt = true;
    probe_last_item("GPT");
    ImGui::SameLine();
    if (ImGui::RadioButton("MBR", !d.gpt)) d.gpt = false;
    probe_last_item("MBR");
    dim_note("GPT supports partitions larger than 2TB but can only be booted in UEFI systems");
    dim_note("MBR can boot on older systems with BIOS firmware but has more limitations");
    if (!d.initialize) ImGui::EndDisabled();
    return finish(action_row(ERASE_ACTION_LABEL, true, true), [&] { return erase_confirmation(d); });
}

DialogOutcome draw_dialog(CreatePartitionDialog& d, const Inventory*) {
    dialog_title("Create a partition");
    label(create_subtitle(d), FontFace::Regular, BODY_SIZE, palette::TextDim);
    space(6);
    {
        FormGrid grid("##create_grid");
        grid.next_row();
        grid_label("Size in MB:");
        grid.next_cell();
        mb_field("csize", d.size_mb, 1, std::max<std::uint64_t>(d.largest_mb, 1), create_size_enabled(d));
        ImGui::SameLine();
        check_box("Use all of it", d.use_all);

        grid.next_row();
        grid_label("Partition type:");
        grid.next_cell();
        if (create_shows_type_choice(d)) {
            text_combo("ctype", table_texts(GPT_TYPE_CHOICES, [](const GptTypeChoice& c) {
                           return std::string(c.shown);
                       }),
                       d.type_index, true);
        } else {
            grid_label("Primary (MBR)");
        }

        grid.next_row();
        ImGui::AlignTextToFramePadding();
        check_box("Format the partition with file system:", d.format);
        grid.next_cell();
        text_combo("cfs", file_system_texts(), d.file_system_index, create_format_fields_enabled(d));

        grid.next_row();
        grid_label("Label:");
        grid.next_cell();
        text_field("clabel", d.label, 220, create_format_fields_enabled(d));

        grid.next_row();
        ImGui::AlignTextToFramePadding();
        check_box(ASSIGN_LETTER_LABEL, d.assign_letter);
        grid.next_cell();
        letter_combo("cletter", letter_text(d.letter), d.free_letters, d.letter,
                     create_letter_enabled(d));
    }
    check_box(USE_LARGE_FRS_LABEL, d.large_frs, create_large_frs_enabled(d));
    check_box("Mark partition Hidden", d.hidden);
    if (create_shows_active(d)) check_box("Mark partition Active", d.active);
    if (const std::optional<std::string> warning = create_warning(d)) {
        callout(palette::WarningAmber, *warning);
    }
    if (const std::optional<std::string> error = create_error(d)) {
        callout(palette::DangerRed, *error);
    }
    return finish(action_row(CREATE_ACTION_LABEL, false, create_enabled(d)),
                  [&] { return create_confirmation(d); });
}

DialogOutcome draw_dialog(FormatPartitionDialog& d, const Inventory*) {
    settle_format_unit(d);
    dialog_title(format_title(d));
    space(6);
    {
        FormGrid grid("##format_grid");
        grid.next_row();
        grid_label("File system:");
        grid.next_cell();
        text_combo("ffs", file_system_texts(), d.file_system_index, true);

        grid.next_row();
        grid_label("Label:");
        grid.next_cell();
        text_field("flabel", d.label, 220);

        grid.next_row();
        grid_label("Allocation unit size:");
        grid.next_cell();
        const std::vector<std::size_t> units = format_unit_choices(d);
        std::vector<std::string> unit_texts;
        std::size_t unit_position = 0;
        for (std::size_t i = 0; i < units.size(); ++i) {
            unit_texts.emplace_back(ALLOCATION_UNITS[units[i]].shown);
            if (units[i] == d.allocation_unit_index) unit_position = i;
        }
        if (text_combo("funit", unit_texts, unit_position, true)) {
            d.allocation_unit_index = units[unit_position];
        }

        grid.next_row();
        ImGui::AlignTextToFramePadding();
        check_box("Assign the following drive letter:", d.assign_letter);
        item_tooltip("Uncheck this box to leave the current letter assigned.");
        grid.next_cell();
        letter_combo("fletter", letter_text(d.letter), d.free_letters, d.letter,
                     format_letter_enabled(d));
    }
    check_box("Quick format", d.quick);
    check_box(USE_LARGE_FRS_LABEL, d.large_frs, format_large_frs_enabled(d));
    if (const std::optional<std::string> error = format_error(d)) {
        callout(palette::DangerRed, *error);
    }
    return finish(action_row(FORMAT_ACTION_LABEL, true, format_enabled(d)),
                  [&] { return format_confirmation(d); });
}

DialogOutcome draw_dialog(ResizePartitionDialog& d, const Inventory*) {
    dialog_title(resize_title(d));
    space(6);
    const std::optional<ResizeBounds> bounds = resize_bounds(d);
    if (resize_waiting(d)) {
        spinner(18, palette::TextDim);
        ImGui::SameLine();
        label(RESIZE_WAITING_TEXT, FontFace::Regular, BODY_SIZE, palette::TextDim);
    } else if (const std::optional<std::string> error = resize_error_text(d)) {
        callout(palette::DangerRed, *error);
    } else if (bounds) {
        {
            FormGrid grid("##resize_grid", 6);
            grid.next_row();
            grid_label("New size in MB:");
            grid.next_cell();
            mb_field("rsize", d.new_size_mb, bounds->min_mb, bounds->max_mb, true);
            const auto row = [&grid](const char* key, const std::string& value) {
                grid.next_row();
                grid_label(key);
                grid.next_cell();
                grid_label(value);
            };
            row("Minimum size possible:", std::to_string(bounds->min_mb) + " MB");
            row("Maximum size possible:", std::to_string(bounds->max_mb) + " MB");
            row("Current selected size:", resize_selected_text(d));
            row("Free space after:", std::to_string(resize_free_after_mb(d)) + " MB");
        }
        std::uint64_t min = bounds->min_mb, max = bounds->max_mb;
        ImGui::SetNextItemWidth(-1);
        // Only dragged: the field above takes typing, and a slider that showed no text would
        // open an empty text box when Tab reached it.
        ImGui::SliderScalar("##rslider", ImGuiDataType_U64, &d.new_size_mb, &min, &max, "",
                            ImGuiSliderFlags_AlwaysClamp | ImGuiSliderFlags_NoInput);
        probe_last_item("rslider");
        if (const std::optional<std::string> reason = resize_fixed_reason(d)) {
            callout(palette::WarningAmber, *reason);
        }
    }
    return finish(action_row(RESIZE_ACTION_LABEL, false, resize_enabled(d)),
                  [&] { return resize_confirmation(d); });
}

}  // namespace qm
