// The navigation pane: two sections of rows that select the page, and the version and disk count
// at its bottom.
#include <imgui.h>
#include <imgui_internal.h>

#include "app/window_frame.h"
#include "app/window_view.h"
#include "ui/icons.h"
#include "ui/item_probe.h"
#include "ui/theme.h"
#include "ui/widgets.h"

namespace qm {
namespace {

void section_header(const char* text) {
    label(text, FontFace::Bold, 11.5f, palette::TextDim);
    ImGui::SetCursorPosY(ImGui::GetCursorPosY() - ImGui::GetStyle().ItemSpacing.y + scaled(4));
}

// One row; true when clicked.
bool nav_item(const NavRow& row, bool selected) {
    const float width = ImGui::GetContentRegionAvail().x;
    const float height = scaled(50);
    const ImVec2 at = ImGui::GetCursorScreenPos();
    ImGui::PushID(static_cast<int>(row.page));
    const bool clicked = ImGui::InvisibleButton("##nav", ImVec2(width, height));
    ImGui::PopID();
    probe_last_item(row.title);
    focus_ring();
    const bool hovered = ImGui::IsItemHovered();
    if (hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);

    ImDrawList* dl = ImGui::GetWindowDrawList();
    const ImVec2 max(at.x + width, at.y + height);
    if (selected) {
        dl->AddRectFilled(at, max, color(27, 53, 98, 204), scaled(9));
        dl->AddRectFilled(ImVec2(at.x, at.y + scaled(10)), ImVec2(at.x + scaled(3), at.y + scaled(30)),
                          color(palette::Accent), scaled(2));
    } else if (hovered) {
        dl->AddRectFilled(at, max, color(palette::CardFill), scaled(9));
    }
    const float icon = scaled(20);
    draw_icon(dl, row.icon, ImVec2(at.x + scaled(22) - icon * 0.5f, at.y + (height - icon) * 0.5f),
              icon, color(selected ? palette::Accent : palette::TextDim));
    ImFont* title_font = font(FontFace::Regular, BODY_SIZE);
    ImFont* sub_font = font(FontFace::Regular, 11.5f);
    dl->AddText(title_font, title_font->FontSize, ImVec2(at.x + scaled(42), at.y + scaled(8)),
                selected ? color(WHITE) : color(palette::TextMain), row.title);
    dl->AddText(sub_font, sub_font->FontSize, ImVec2(at.x + scaled(42), at.y + scaled(28)),
                color(palette::TextDim), row.subtitle);
    return clicked;
}

}  // namespace

void draw_navigation(AppState& state) {
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, scaled(8, 2));
    section_header(NAV_TOOLS_HEADER);
    for (const NavRow& row : NAV_TOOLS) {
        if (nav_item(row, state.page == row.page)) state.page = row.page;
    }
    space(10);
    section_header(NAV_MORE_HEADER);
    space(4);
    for (const NavRow& row : NAV_MORE) {
        if (nav_item(row, state.page == row.page)) state.page = row.page;
    }

    // Version and disk count at the bottom of the pane.
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    ImFont* version_font = font(FontFace::Regular, 11.5f);
    ImFont* count_font = font(FontFace::Regular, 12);
    const float spacing = ImGui::GetStyle().ItemSpacing.y;
    float block = version_font->FontSize;
    if (state.inventory) block += spacing + count_font->FontSize;
    const float top = window->ContentRegionRect.Max.y - block;
    if (top > ImGui::GetCursorScreenPos().y) {
        ImGui::SetCursorScreenPos(ImVec2(ImGui::GetCursorScreenPos().x, top));
        label(version_text(), FontFace::Regular, 11.5f, palette::TextDim);
        if (state.inventory) {
            label(disks_connected_text(state.inventory->disks.size()), FontFace::Regular, 12,
                  palette::TextDim);
        }
    }
    ImGui::PopStyleVar();
}

}  // namespace qm
