#include "pages/manage_page.h"

#include <imgui.h>
#include <imgui_internal.h>

#include "pages/header_only_page.h"
#include "ui/disk_map.h"
#include "ui/property_grid.h"
#include "ui/theme.h"
#include "ui/widgets.h"

namespace qm {
namespace {

// One button of a wrapping action row: it goes on the current line while it fits, else starts
// the next one. Returns true when it was clicked.
bool action_button(const ActionView& view, bool first_in_row) {
    if (!first_in_row) {
        const float width = button_width(view.label, plain_button_look(), ImVec2(0, 0));
        const float right = ImGui::GetContentRegionMaxAbs().x;
        const float spacing = ImGui::GetStyle().ItemSpacing.x;
        if (ImGui::GetItemRectMax().x + spacing + width <= right) ImGui::SameLine();
    }
    const bool clicked = plain_button(view.label, ImVec2(0, 0), view.enabled);
    if (view.tooltip) item_tooltip(*view.tooltip);
    return clicked;
}

void row_label(const char* text) { label(text, FontFace::Regular, 12.5f, palette::TextDim); }

void draw_disk_panel(PageContext& context, ManagePageState& page, const Disk& disk,
                     ManageTargets targets) {
    if (std::optional<MapSegment> clicked = disk_map(disk, MANAGE_MAP_HEIGHT, true, page.selection)) {
        select_block(page, disk, *clicked);
    }
    map_legend();
    space(6);

    // Looked up after the map so that a click shows its effect in the same frame.
    const ManageFacts facts = manage_facts(context.inventory, context.operation_running,
                                           context.listing_stale, page);
    row_label(MANAGE_DISK_ROW);
    bool first = true;
    for (DiskAction action : DISK_ACTIONS) {
        if (action_button(disk_action_view(action, facts), first)) {
            run_disk_action(action, facts, targets);
        }
        first = false;
    }
    space(4);
    row_label(MANAGE_PARTITION_ROW);
    first = true;
    for (PartitionAction action : PARTITION_ACTIONS) {
        if (action_button(partition_action_view(action, facts), first)) {
            run_partition_action(action, facts, targets);
        }
        first = false;
    }

    if (const Partition* partition = facts.partition()) {
        space(8);
        property_grid(SELECTED_PARTITION_GRID, selected_partition_rows(*partition));
    } else if (facts.extent_selected()) {
        label(unallocated_line(facts.selection), FontFace::Regular, BODY_SIZE, palette::TextMain);
    }
}

}  // namespace

void draw_manage_page(PageContext& context, ManagePageState& page,
                      std::optional<DialogRecord>& dialog, const SizeQueryStarter& start_size_query) {
    const PageTitle title = page_title(Page::ManageDisks);
    page_header(title.title, title.subtitle);
    if (!context.inventory) {
        disk_list_placeholder(context.listing_error);
        return;
    }
    choose_first_disk(page, context.inventory);
    {
        StepCard card(std::nullopt, false, MANAGE_DISK_STEP);
        std::optional<std::uint32_t> picked = page.disk;
        if (disk_picker(context.inventory->disks, picked, nullptr) && picked) {
            if (const Disk* chosen = find_disk(*context.inventory, *picked)) show_disk(page, *chosen);
        }
    }
    const Disk* disk = page.disk ? find_disk(*context.inventory, *page.disk) : nullptr;
    if (!disk) return;
    space(8);
    StepCard card(std::nullopt, false, MANAGE_PARTITION_STEP);
    draw_disk_panel(context, page, *disk, ManageTargets{dialog, context.requests, start_size_query});
}

}  // namespace qm
