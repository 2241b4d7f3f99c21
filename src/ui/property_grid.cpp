#include "ui/property_grid.h"

#include <imgui.h>

#include "ui/fonts.h"
#include "ui/item_probe.h"
#include "ui/theme.h"
#include "ui/widgets.h"

namespace qm {

void property_grid(const char* id, const PropertyGridRows& rows) {
    // Cell padding is half the gap on each side of a cell.
    ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, scaled(9, 3));
    // The theme's stripe is the card fill, which vanishes on a card: stripe with the idle widget
    // fill instead, which shows on cards and on the page alike.
    ImGui::PushStyleColor(ImGuiCol_TableRowBgAlt, color_vec(Rgb{32, 41, 62}));
    if (ImGui::BeginTable(id, 2, ImGuiTableFlags_RowBg | ImGuiTableFlags_SizingFixedFit)) {
        for (const auto& [key, value] : rows) {
            ImGui::TableNextRow();
            ImGui::TableSetColumnIndex(0);
            label(key, FontFace::Regular, BODY_SIZE, palette::TextDim);
            ImGui::TableSetColumnIndex(1);
            label(value, FontFace::Regular, BODY_SIZE, palette::TextMain);
        }
        ImGui::EndTable();
        probe_last_item(id);
    }
    ImGui::PopStyleColor();
    ImGui::PopStyleVar();
}

}  // namespace qm
