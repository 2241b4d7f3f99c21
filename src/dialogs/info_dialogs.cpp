// The two information dialogs: what Windows reports about a disk or a partition, read from the
// current listing each frame, with "Copy to clipboard" and "Close".
#include <imgui.h>

#include "dialogs/dialog_draw.h"
#include "dialogs/dialog_view.h"
#include "dialogs/dialog_widgets.h"
#include "dialogs/info_view.h"
#include "ui/property_grid.h"
#include "ui/theme.h"
#include "ui/widgets.h"

namespace qm {
namespace {

constexpr float INFO_MAX_HEIGHT = 440;

DialogOutcome info_body(const char* grid_id, const InfoRows& rows) {
    // The scroll area grows with the rows up to its largest height.
    const float row_h = ImGui::GetTextLineHeight() + scaled(6);
    const float height = std::min(scaled(INFO_MAX_HEIGHT), row_h * static_cast<float>(rows.size()) + scaled(8));
    const std::string child_id = std::string("##scroll_") + grid_id;
    ImGui::BeginChild(child_id.c_str(), ImVec2(0, height), false);
    property_grid(grid_id, rows);
    ImGui::EndChild();
    space(6);
    DialogOutcome outcome;
    if (plain_button(COPY_TO_CLIPBOARD_TEXT)) {
        ImGui::SetClipboardText(info_clipboard_text(rows).c_str());
    }
    ImGui::SameLine();
    if (plain_button(DIALOG_CLOSE_LABEL, ImVec2(100, 0))) outcome.close = true;
    return outcome;
}

}  // namespace

DialogOutcome draw_dialog(DiskInfoDialog& d, const Inventory* inventory) {
    dialog_title(disk_info_title(d));
    dim_note(DISK_INFO_NOTE);
    space(6);
    const Disk* disk = inventory ? find_disk(*inventory, d.disk) : nullptr;
    return info_body("dinfo", disk ? disk_info_rows(*disk) : InfoRows{});
}

DialogOutcome draw_dialog(PartitionInfoDialog& d, const Inventory* inventory) {
    dialog_title(partition_info_title(d));
    dim_note(PARTITION_INFO_NOTE);
    space(6);
    const Partition* partition = inventory ? find_partition(*inventory, d.disk, d.partition) : nullptr;
    return info_body("pinfo", partition ? partition_info_rows(*partition) : InfoRows{});
}

}  // namespace qm
