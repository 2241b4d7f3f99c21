#include "pages/choice_tile.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <string>

#include "ui/item_probe.h"
#include "ui/theme.h"
#include "ui/widgets.h"

namespace qm {

bool choice_tile(std::string_view title, std::string_view subtitle, bool selected, bool enabled,
                 std::string_view disabled_tooltip, float width) {
    FrameStyle style;
    style.rounding = 10;
    style.padding = ImVec2(12, 12);
    style.min_height = 64 + 2 * 12;  // content at least 64 high
    if (!enabled) {
        style.fill = color(palette::CardFill);
        style.stroke = color(palette::Border);
    } else if (selected) {
        style.fill = color(30, 46, 78);
        style.stroke = color(palette::Accent);
        style.stroke_width = 2;
    } else {
        style.fill = color(32, 41, 62);
        style.stroke = color(palette::Border);
    }
    ImGui::PushID(std::string(title).c_str());
    {
        Frame frame(style, width);
        label(title, FontFace::Bold, BODY_SIZE, enabled ? palette::TextMain : palette::TextDim);
        wrapped_label(subtitle, FontFace::Regular, SMALL_SIZE, palette::TextDim);
    }
    // One invisible button over the whole frame: it takes the click, the hover and the tooltip.
    const ImRect rect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    const ImVec2 after = ImGui::GetCursorScreenPos();
    ImGui::SetCursorScreenPos(rect.Min);
    const bool clicked = ImGui::InvisibleButton("##tile", rect.GetSize()) && enabled;
    probe_last_item(title);
    focus_ring();
    if (enabled) {
        hand_cursor_on_hover();
    } else {
        item_tooltip(disabled_tooltip);
    }
    ImGui::SetCursorScreenPos(after);
    ImGui::PopID();
    return clicked;
}

}  // namespace qm
