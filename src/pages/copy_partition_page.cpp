#include "pages/copy_partition_page.h"

#include <imgui.h>

#include <algorithm>
#include <string>
#include <vector>

#include "model/disk_map.h"
#include "pages/copy_partition_view.h"
#include "pages/disk_dropdown.h"
#include "pages/header_only_page.h"
#include "ui/disk_map.h"
#include "ui/item_probe.h"
#include "ui/widgets.h"

namespace qm {
namespace {

MapSelection selection_on(const Disk& disk, std::optional<std::uint32_t> partition) {
    return partition ? MapSelection::of_partition(disk.number, *partition) : MapSelection::none();
}

// The side's map under its own id and probe scope: both sides may show the same disk.
std::optional<MapSegment> side_map(const char* side, const Disk& disk,
                                   std::optional<std::uint32_t> partition,
                                   const PartitionPredicate& lit) {
    ImGui::PushID(side);
    std::optional<MapSegment> clicked;
    {
        ProbeScope scope(side);
        clicked = disk_map(disk, COPY_PARTITION_MAP_HEIGHT, true, selection_on(disk, partition), lit);
    }
    ImGui::PopID();
    return clicked;
}

void draw_source_card(const Inventory& inventory, CopyPartitionState& state) {
    if (const auto picked = disk_dropdown(SOURCE_SIDE_ID, inventory, state.source_disk)) {
        if (const Disk* disk = find_disk(inventory, *picked)) choose_source_disk(state, *disk);
    }
    const Disk* disk = state.source_disk ? find_disk(inventory, *state.source_disk) : nullptr;
    if (!disk) return;
    if (const auto clicked = side_map(SOURCE_SIDE_ID, *disk, state.source_partition,
                                      source_block_lit)) {
        click_source_block(state, *disk, *clicked);
    }
    map_legend();
    if (const Partition* source = chosen_source(state, inventory)) {
        label(source_partition_line(*source), FontFace::Regular, BODY_SIZE, palette::TextMain);
        if (const auto note = source_partition_note(*source)) callout(palette::DangerRed, *note);
    }
}

void draw_dest_card(const Inventory& inventory, CopyPartitionState& state) {
    if (const auto picked = disk_dropdown(DEST_SIDE_ID, inventory, state.dest_disk)) {
        if (const Disk* disk = find_disk(inventory, *picked)) choose_dest_disk(state, *disk);
    }
    const Disk* disk = state.dest_disk ? find_disk(inventory, *state.dest_disk) : nullptr;
    if (!disk) return;
    const auto lit = [&state](const Partition& p) { return dest_block_lit(state, p); };
    if (const auto clicked = side_map(DEST_SIDE_ID, *disk, state.dest_partition, lit)) {
        click_dest_block(state, *disk, *clicked);
    }
    if (const Partition* dest = chosen_dest(state, inventory)) {
        label(dest_partition_line(*dest), FontFace::Regular, BODY_SIZE, palette::TextMain);
    }
}

void draw_options_card(CopyPartitionState& state) {
    StepCard card(3, false, OPTIONS_CARD_TITLE);
    const auto check_box = [](const char* text, bool& value) {
        ImGui::Checkbox(text, &value);
        probe_last_item(text);
    };
    check_box(FORMAT_FIRST_LABEL, state.format_first);
    check_box(BOOTABLE_LABEL, state.bootable);
    check_box(SNAP_LABEL, state.snap);
}

}  // namespace

void draw_copy_partition_page(PageContext& context, CopyPartitionState& state) {
    const PageTitle title = page_title(Page::CopyPartition);
    page_header(title.title, title.subtitle);
    if (!context.inventory) {
        disk_list_placeholder(context.listing_error);
        return;
    }
    const Inventory& inventory = *context.inventory;
    settle_disk_choices(state, inventory);

    const Partition* hint_dest = chosen_dest(state, inventory);
    callout(palette::Accent,
            copy_partition_hint(chosen_source(state, inventory), hint_dest, state.format_first,
                                hint_dest ? partition_copy_context(state, *hint_dest, &inventory)
                                          : PartitionCopyContext{}));
    space(8);
    {
        StepCard card(1, chosen_source(state, inventory) != nullptr, SOURCE_CARD_TITLE);
        draw_source_card(inventory, state);
    }
    space(8);
    {
        StepCard card(2, chosen_dest(state, inventory) != nullptr, DEST_CARD_TITLE);
        draw_dest_card(inventory, state);
    }
    space(8);

    const Partition* source = chosen_source(state, inventory);
    const Partition* dest = chosen_dest(state, inventory);
    if (!source || !dest) return;
    draw_options_card(state);
    space(8);
    const PartitionCopyStartRow row = partition_copy_start_row(
        state, *source, *dest, context.inventory, context.operation_running, context.listing_stale);
    for (const std::string& error : row.errors) callout(palette::DangerRed, error);
    if (primary_button(START_PARTITION_COPY_LABEL, row.enabled)) {
        context.requests.confirmation = partition_copy_confirmation(state, *source, *dest, inventory);
    }
    if (row.reason) {
        // Centred on the taller button's line.
        const float button_h = ImGui::GetItemRectSize().y;
        ImGui::SameLine();
        const float text_h = font(FontFace::Regular, BODY_SIZE)->FontSize;
        ImGui::SetCursorPosY(ImGui::GetCursorPosY() + std::max(0.0f, (button_h - text_h) * 0.5f));
        label(*row.reason, FontFace::Regular, BODY_SIZE, palette::WarningAmber);
    }
}

}  // namespace qm
