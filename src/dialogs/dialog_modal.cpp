#include <imgui.h>

#include "dialogs/dialog_draw.h"
#include "dialogs/dialog_view.h"
#include "dialogs/dialog_widgets.h"
#include "ui/theme.h"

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

DialogOutcome draw_dialog_modal(DialogRecord& dialog, const Inventory* inventory) {
    if (!ImGui::IsPopupOpen(POPUP_ID)) ImGui::OpenPopup(POPUP_ID);
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(viewport->GetCenter(), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    ImGui::SetNextWindowSize(ImVec2(scaled(DIALOG_WIDTH + 2 * PADDING_X), 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, scaled(PADDING_X, PADDING_Y));
    ImGui::PushStyleColor(ImGuiCol_PopupBg, color(palette::PageFill));
    const bool open = ImGui::BeginPopupModal(POPUP_ID, nullptr,
                                             ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoMove |
                                                 ImGuiWindowFlags_NoResize |
                                                 ImGuiWindowFlags_NoSavedSettings);
    ImGui::PopStyleColor();
    ImGui::PopStyleVar();
    if (!open) return {};

    DialogOutcome outcome =
        std::visit([inventory](auto& d) { return draw_dialog(d, inventory); }, dialog);
    if (outcome.close) ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
    return outcome;
}

}  // namespace qm
