#include "dialogs/dialog_widgets.h"

#include <imgui_stdlib.h>

#include "dialogs/dialog_view.h"
#include "ui/confirmation.h"
#include "ui/item_probe.h"
#include "ui/theme.h"
#include "ui/widgets.h"

namespace qm {
namespace {

const ImVec2 CANCEL_MIN{100, 36};

class DisabledScope {
public:
    explicit DisabledScope(bool disabled) : disabled_(disabled) {
        if (disabled_) ImGui::BeginDisabled();
    }
    ~DisabledScope() {
        if (disabled_) ImGui::EndDisabled();
    }
    DisabledScope(const DisabledScope&) = delete;
    DisabledScope& operator=(const DisabledScope&) = delete;

private:
    bool disabled_;
};

}  // namespace

void dialog_title(std::string_view text) { wrapped_label(text, FontFace::Bold, 19, palette::TextMain); }

void dim_note(std::string_view text) {
    wrapped_label(text, FontFace::Regular, 12.5f, palette::TextDim);
}

FormGrid::FormGrid(const char* id, float row_gap) {
    ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, scaled(7, row_gap * 0.5f));
    open_ = ImGui::BeginTable(id, 2, ImGuiTableFlags_SizingFixedFit | ImGuiTableFlags_NoPadOuterX);
}

FormGrid::~FormGrid() {
    if (open_) ImGui::EndTable();
    ImGui::PopStyleVar();
}

void FormGrid::next_row() {
    if (open_) {
        ImGui::TableNextRow();
        ImGui::TableSetColumnIndex(0);
    }
}

void FormGrid::next_cell() {
    if (open_) ImGui::TableSetColumnIndex(1);
}

void grid_label(std::string_view text) {
    ImGui::AlignTextToFramePadding();
    label(text, FontFace::Regular, BODY_SIZE, palette::TextMain);
}

bool check_box(const char* text, bool& value, bool enabled) {
    DisabledScope disabled(!enabled);
    const bool changed = ImGui::Checkbox(text, &value);
    probe_last_item(text);
    return changed && enabled;
}

bool text_combo(const char* id, const std::vector<std::string>& items, std::size_t& index,
                bool enabled, float width) {
    DisabledScope disabled(!enabled);
    bool changed = false;
    const std::string shown = index < items.size() ? items[index] : std::string();
    ImGui::SetNextItemWidth(scaled(width));
    const std::string imgui_id = std::string("##") + id;
    const bool open = ImGui::BeginCombo(imgui_id.c_str(), shown.c_str());
    probe_last_item(id);
    if (open) {
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (ImGui::Selectable(items[i].c_str(), i == index)) {
                index = i;
                changed = true;
            }
            probe_last_item(std::string(id) + "/" + items[i]);
        }
        ImGui::EndCombo();
    }
    return changed;
}

bool letter_combo(const char* id, const std::string& closed_text, const std::vector<char>& free,
                  char& letter, bool enabled) {
    DisabledScope disabled(!enabled);
    bool changed = false;
    ImGui::SetNextItemWidth(scaled(120));
    const std::string imgui_id = std::string("##") + id;
    const bool open = ImGui::BeginCombo(imgui_id.c_str(), closed_text.c_str());
    probe_last_item(id);
    if (open) {
        for (char c : free) {
            const std::string text = letter_text(c);
            if (ImGui::Selectable(text.c_str(), c == letter)) {
                letter = c;
                changed = true;
            }
            probe_last_item(std::string(id) + "/" + text);
        }
        ImGui::EndCombo();
    }
    return changed;
}

bool text_field(const char* id, std::string& text, float width, bool enabled) {
    DisabledScope disabled(!enabled);
    ImGui::SetNextItemWidth(scaled(width));
    const std::string imgui_id = std::string("##") + id;
    const bool changed = ImGui::InputText(imgui_id.c_str(), &text);
    probe_last_item(id);
    return changed;
}

ActionChoice action_row(std::string_view action_label, bool danger, bool enabled) {
    space(10);
    ActionChoice choice = ActionChoice::None;
    if (danger ? danger_button(action_label, enabled) : primary_button(action_label, enabled)) {
        choice = ActionChoice::Action;
    }
    const float action_h = ImGui::GetItemRectSize().y;
    const float row_y = ImGui::GetItemRectMin().y;
    ImGui::SameLine();
    const float cancel_h = scaled(CANCEL_MIN.y);
    if (action_h > cancel_h) {
        ImGui::SetCursorScreenPos(
            ImVec2(ImGui::GetCursorScreenPos().x, row_y + (action_h - cancel_h) * 0.5f));
    }
    if (plain_button(DIALOG_CANCEL_LABEL, CANCEL_MIN)) choice = ActionChoice::Cancel;
    item_tooltip(CONFIRM_CANCEL_TOOLTIP);
    return choice;
}

}  // namespace qm
