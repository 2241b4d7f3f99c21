// The question asked when the window is closed while an operation runs: closing ends the
// operation's whole process tree, which can leave a disk half-copied.
#include <imgui.h>

#include <algorithm>

#include "app/window_frame.h"
#include "app/window_view.h"
#include "ui/theme.h"
#include "ui/widgets.h"

namespace qm {

void draw_close_prompt(AppState& state) {
    if (!begin_centred_modal("##close_prompt", 440, ImVec2(20, 18))) return;
    wrapped_label(CLOSE_RUNNING_TEXT, FontFace::Regular, BODY_SIZE, palette::TextMain);
    space(12);
    const float gap = ImGui::GetStyle().ItemSpacing.x;
    const ImVec2 min_size(0, 36);
    const float keep_w = button_width(KEEP_RUNNING_LABEL, plain_button_look(), min_size);
    const float close_w = danger_button_width(CANCEL_AND_CLOSE_LABEL);
    const float avail = ImGui::GetContentRegionAvail().x;
    ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::max(0.0f, avail - keep_w - gap - close_w));
    bool closed = false;
    // Escape keeps the operation running, the answer that changes nothing.
    if (plain_button(KEEP_RUNNING_LABEL, min_size) || escape_pressed()) {
        keep_running(state);
        closed = true;
    }
    ImGui::SameLine();
    if (danger_button(CANCEL_AND_CLOSE_LABEL, true)) {
        cancel_and_close(state);
        closed = true;
    }
    if (closed) ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
}

}  // namespace qm
