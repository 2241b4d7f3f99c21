#include "pages/make_bootable_page.h"

#include <imgui.h>

#include <algorithm>
#include <string>

#include "engine/bootable.h"
#include "pages/choice_tile.h"
#include "pages/header_only_page.h"
#include "pages/make_bootable_view.h"
#include "ui/disk_map.h"
#include "ui/item_probe.h"
#include "ui/theme.h"
#include "ui/widgets.h"

namespace qm {
namespace {

constexpr float WINDOWS_MAP_HEIGHT = 52.0f;
constexpr Rgb COMMAND_INK{38, 196, 172};

// Moves the cursor down so that a line of text sits centred beside an item `height` points high.
void centre_text_beside(float height, float text_points) {
    const float text_h = font(FontFace::Regular, text_points)->FontSize;
    const float offset = (scaled(height) - text_h) * 0.5f;
    if (offset > 0) ImGui::SetCursorPosY(ImGui::GetCursorPosY() + offset);
}

void draw_partition_step(const Disk& disk, MakeBootableState& state) {
    StepCard card(2, state.windows_partition.has_value(), MB_STEP_PARTITION);
    const MapSelection selection =
        state.windows_partition ? MapSelection::of_partition(disk.number, *state.windows_partition)
                                : MapSelection::none();
    if (const auto clicked = disk_map(disk, WINDOWS_MAP_HEIGHT, true, selection, is_windows_candidate)) {
        choose_map_segment(state, disk, *clicked);
    }
    map_legend();
    space(4);
    for (const WindowsPartitionRow& row : windows_partition_rows(disk, state)) {
        ImGui::PushID(static_cast<int>(row.number));
        const float row_top = ImGui::GetCursorPosY();
        if (ImGui::RadioButton(row.name.c_str(), row.selected)) {
            if (const Partition* p = find_partition(disk, row.number)) {
                choose_windows_partition(state, disk, *p);
            }
        }
        probe_last_item(row.name);
        const float row_height = ImGui::GetItemRectSize().y;
        ImGui::SameLine();
        label(row.detail, FontFace::Regular, BODY_SIZE, palette::TextDim);
        // Pills are shorter than the radio: centre them on the row.
        const float pill_height = font(FontFace::Regular, SMALL_SIZE)->FontSize + scaled(2);
        for (const PartitionBadge& b : row.badges) {
            ImGui::SameLine();
            ImGui::SetCursorPosY(row_top + std::max(0.0f, (row_height - pill_height) * 0.5f));
            badge(b.text, b.color);
        }
        // The next row starts under the radio, not under the lowered pills.
        ImGui::SetCursorPosY(row_top + row_height + ImGui::GetStyle().ItemSpacing.y);
        ImGui::PopID();
    }
}

void draw_readiness(PageContext& context, const Disk& disk, const MakeBootableState& state) {
    StepCard card(std::nullopt, false, MB_STEP_READINESS);
    for (const ReadinessRow& row : readiness_rows(disk, state)) {
        dot(6, 16, row.good ? palette::SuccessGreen : palette::WarningAmber);
        ImGui::SameLine();
        label(row.text, FontFace::Regular, BODY_SIZE, palette::TextMain);
    }
    space(4);
    const bool enabled = boot_check_enabled(context.inventory, context.operation_running);
    if (plain_button(MB_BOOT_CHECK_LABEL, ImVec2(0, 0), enabled)) {
        context.requests.start_operation =
            OperationRequest{boot_check_title(disk.number), boot_check_body(disk.number)};
    }
    item_tooltip(MB_BOOT_CHECK_TOOLTIP);
}

void draw_firmware(const Disk& disk, MakeBootableState& state) {
    StepCard card(3, false, MB_STEP_FIRMWARE);
    const float width =
        scaled(firmware_tile_width(ImGui::GetContentRegionAvail().x / ui_scale()));
    bool first = true;
    for (const FirmwareTile& tile : firmware_tiles(disk)) {
        if (!first) ImGui::SameLine(0, scaled(8));
        first = false;
        if (choice_tile(tile.title, tile.subtitle, state.firmware == tile.mode, tile.enabled,
                        tile.disabled_tooltip, width)) {
            state.firmware = tile.mode;
        }
    }
    state.firmware = allowed_firmware(state.firmware, disk);
    if (const auto warning = firmware_warning(disk, state.firmware)) {
        callout(palette::WarningAmber, *warning);
    }
}

void draw_language(MakeBootableState& state) {
    ImGui::AlignTextToFramePadding();  // on the line of the drop-down's text
    label(MB_LANGUAGE_LABEL, FontFace::Regular, BODY_SIZE, palette::TextMain);
    ImGui::SameLine();
    ImGui::SetNextItemWidth(scaled(240));
    const std::string shown(language_shown_name(state.language));
    if (!ImGui::BeginCombo("##boot_menu_language", shown.c_str())) {
        probe_last_item(MB_LANGUAGE_LABEL);  // the closed box; an open one is inside its list
        return;
    }
    for (const BootMenuLanguage& language : BOOT_MENU_LANGUAGES) {
        if (ImGui::Selectable(language.shown, state.language == language.code)) {
            state.language = language.code;
        }
        probe_last_item(language.shown);
    }
    ImGui::EndCombo();
}

void draw_options(const Disk& disk, MakeBootableState& state) {
    StepCard card(4, false, MB_STEP_OPTIONS);
    if (boot_disk_facts(disk, state).gpt) {
        ImGui::Checkbox(MB_CREATE_EFI_LABEL, &state.create_efi);
        probe_last_item(MB_CREATE_EFI_LABEL);
        wrapped_label(MB_CREATE_EFI_NOTE, FontFace::Regular, 12.5f, palette::TextDim);
    }
    draw_language(state);
    ImGui::Checkbox(MB_FRESH_LABEL, &state.fresh_boot_menu);
    probe_last_item(MB_FRESH_LABEL);
    ImGui::Checkbox(MB_VERIFY_LABEL, &state.verify);
    probe_last_item(MB_VERIFY_LABEL);
}

void draw_preview(const Disk& disk, const MakeBootableState& state) {
    FrameStyle style;
    style.fill = color(10, 13, 21);
    style.stroke = color(palette::Border);
    style.rounding = 8;
    style.padding = ImVec2(12, 8);
    Frame frame(style);
    label(MB_PREVIEW_CAPTION, FontFace::Regular, SMALL_SIZE, palette::TextDim);
    wrapped_label(bcdboot_preview(disk, state), FontFace::Mono, MONO_SIZE, COMMAND_INK);
}

void draw_start_row(PageContext& context, const Disk& disk, const MakeBootableState& state) {
    const std::optional<std::string> reason =
        start_block_reason(context.operation_running, context.inventory, context.listing_stale);
    const bool enabled = make_bootable_enabled(disk, state, context.inventory,
                                               context.operation_running, context.listing_stale);
    if (primary_button(MB_START_LABEL, enabled)) {
        context.requests.confirmation = make_bootable_confirmation(disk, state);
    }
    if (reason) {
        ImGui::SameLine();
        centre_text_beside(40, BODY_SIZE);
        label(*reason, FontFace::Regular, BODY_SIZE, palette::WarningAmber);
    }
}

}  // namespace

void draw_make_bootable_page(PageContext& context, MakeBootableState& state) {
    const PageTitle title = page_title(Page::MakeBootable);
    page_header(title.title, title.subtitle);
    if (!context.inventory) {
        disk_list_placeholder(context.listing_error);
        return;
    }
    const Inventory& inventory = *context.inventory;
    apply_automatic_choice(state, inventory);
    callout(palette::Accent, step_hint(state));
    space(8);
    {
        StepCard card(1, state.disk.has_value(), MB_STEP_DISK);
        std::optional<std::uint32_t> picked = state.disk;
        if (disk_picker(inventory.disks, picked, bootable_disk_reason) && picked) {
            if (const Disk* disk = find_disk(inventory, *picked)) choose_disk(state, *disk);
        }
    }
    space(8);
    const Disk* disk = chosen_disk(state, inventory);
    if (!disk) return;
    // A GPT disk chosen after BIOS was picked on an MBR disk falls back to Automatic.
    state.firmware = allowed_firmware(state.firmware, *disk);
    draw_partition_step(*disk, state);
    space(8);
    draw_readiness(context, *disk, state);
    space(8);
    draw_firmware(*disk, state);
    space(8);
    draw_options(*disk, state);
    space(8);
    draw_preview(*disk, state);
    space(12);
    draw_start_row(context, *disk, state);
}

}  // namespace qm
