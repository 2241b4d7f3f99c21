#include <imgui.h>

#include "dialogs/dialog_draw.h"
#include "dialogs/dialog_view.h"
#include "dialogs/dialog_widgets.h"
#include "ui/theme.h"
#include "ui/widgets.h"

namespace qm {
namespace {

constexpr const char* POPUP_ID = "##manage_dialog";
constexpr float PADDING_X = 20, PADDING_Y = 18;

}  // namespace

bool poll_dialog(DialogRecord& dialog) {
    if (auto* resize = std::get_if<ResizePartitionDialog>(&dialog)) {
        poll_size_query(*resize);
        return resize_waiting(*resize);
    }
    return false;
}

bool dialog_waiting(const DialogRecord& dialog) {
    if (const auto* resize = std::get_if<ResizePartitionDialog>(&dialog)) return resize_waiting(*resize);
    return false;
}

DialogOutcome draw_dialog_modal(DialogRecord& dialog, const Inventory* inventory) {
    if (!begin_centred_modal(POPUP_ID, DIALOG_WIDTH, ImVec2(PADDING_X, PADDING_Y))) return {};

    DialogOutcome outcome =
        std::visit([inventory](auto& d) { return draw_dialog(d, inventory); }, dialog);
    // Escape closes the dialog as its Cancel does; it never confirms anything.
    if (escape_pressed() && !outcome.confirmation &&
        ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows)) {
        outcome.close = true;
    }
    if (outcome.close) ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
    return outcome;
}

}  // namespace qm
