#include "pages/disk_dropdown.h"

#include <imgui.h>

#include <algorithm>
#include <string>

#include "model/disk_text.h"
#include "ui/disk_map_layout.h"
#include "ui/item_probe.h"
#include "ui/theme.h"

namespace qm {

std::string disk_dropdown_text(const Inventory& inventory, std::optional<std::uint32_t> disk) {
    const Disk* chosen = disk ? find_disk(inventory, *disk) : nullptr;
    if (!chosen) return CHOOSE_A_DISK;
    return disk_header_text(*chosen) + "  (" + size_text(chosen->size) + ")";
}

std::string disk_dropdown_entry(const Disk& disk) {
    return disk_header_text(disk) + "  (" + size_text(disk.size) + ", " + style_label(disk) + ")";
}

std::optional<std::uint32_t> disk_dropdown(const char* id, const Inventory& inventory,
                                           std::optional<std::uint32_t> chosen) {
    std::optional<std::uint32_t> picked;
    ImGui::PushID(id);
    ImGui::SetNextItemWidth(
        std::min(ImGui::GetContentRegionAvail().x, scaled(DISK_DROPDOWN_MAX_WIDTH)));
    const std::string closed_text = disk_dropdown_text(inventory, chosen);
    const bool open = ImGui::BeginCombo("##disk", closed_text.c_str());
    // An open list is a window of its own and takes over the last item; the box is only probed
    // while it is closed, which is when a test would click it.
    if (!open) probe_last_item(id);
    if (open) {
        ProbeScope scope(id);
        for (const Disk& disk : inventory.disks) {
            const std::string entry = disk_dropdown_entry(disk);
            const bool selected = chosen == disk.number;
            ImGui::PushID(static_cast<int>(disk.number));
            if (ImGui::Selectable(entry.c_str(), selected)) picked = disk.number;
            ImGui::PopID();
            probe_last_item(entry);
            if (selected) ImGui::SetItemDefaultFocus();
        }
        ImGui::EndCombo();
    }
    ImGui::PopID();
    return picked;
}

}  // namespace qm
