#include "ui/confirmation.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>

#include "common/text.h"
#include "ui/item_probe.h"
#include "ui/theme.h"
#include "ui/widgets.h"

namespace qm {

bool typed_word_matches(std::string_view typed, std::string_view word) {
    const std::string_view trimmed = trim(typed);
    return trimmed.size() == word.size() && ascii_iequals(trimmed, word);
}

bool confirm_enabled(const Confirmation& confirmation) {
    return !confirmation.typed_word || typed_word_matches(confirmation.typed, *confirmation.typed_word);
}

void add_warning(Confirmation& c, std::string_view line) {
    c.warning = c.warning ? *c.warning + "\n" + std::string(line) : std::string(line);
}

std::string typed_word_prompt(std::string_view word) {
    return "To confirm, type " + std::string(word) + " below:";
}

namespace {

constexpr const char* POPUP_ID = "##confirmation";
const ImVec2 CANCEL_MIN{100, 36};

// The operation body exactly as it will run, for those who want to read it before confirming:
// closed at first, then a monospace box scrolling both ways (lines are never wrapped, so what is
// shown is line for line what runs) and Copy.
void draw_script_expander(Confirmation& c) {
    expander(SHOW_SCRIPT_LABEL, c.script_shown);
    if (!c.script_shown) return;
    space(4);
    ImGui::PushStyleColor(ImGuiCol_ChildBg, color(10, 13, 21));
    ImGui::PushStyleColor(ImGuiCol_Border, color(palette::Border));
    if (ImGui::BeginChild("##script", ImVec2(-1.0f, scaled(220)), true,
                          ImGuiWindowFlags_HorizontalScrollbar)) {
        FontScope mono(FontFace::Mono, MONO_SIZE);
        ImGui::PushStyleColor(ImGuiCol_Text, color(palette::TextMain));
        ImGui::TextUnformatted(c.script.data(), c.script.data() + c.script.size());
        ImGui::PopStyleColor();
        probe_last_item("##script");
    }
    ImGui::EndChild();
    ImGui::PopStyleColor(2);
    space(2);
    if (plain_button(COPY_SCRIPT_LABEL)) ImGui::SetClipboardText(c.script.c_str());
}

}  // namespace

ConfirmChoice draw_confirmation_modal(Confirmation& c) {
    // 520 wide in all: 480 of content between the 20-point margins.
    if (!begin_centred_modal(POPUP_ID, 480, ImVec2(20, 18))) return ConfirmChoice::None;

    ConfirmChoice choice = ConfirmChoice::None;
    wrapped_label(c.title, FontFace::Bold, 19, palette::TextMain);
    space(6);
    for (const std::string& line : c.body) {
        wrapped_label(line, FontFace::Regular, BODY_SIZE, palette::TextMain);
    }
    if (c.warning) {
        space(4);
        callout(c.danger ? palette::DangerRed : palette::WarningAmber, *c.warning);
    }
    if (c.typed_word) {
        space(6);
        label(typed_word_prompt(*c.typed_word), FontFace::Regular, BODY_SIZE, palette::TextMain);
        if (ImGui::IsWindowAppearing()) ImGui::SetKeyboardFocusHere();
        ImGui::SetNextItemWidth(scaled(200));
        // Enter in the field confirms once the word is right, as the confirm button would.
        if (ImGui::InputText("##typed_word", &c.typed, ImGuiInputTextFlags_EnterReturnsTrue) &&
            confirm_enabled(c)) {
            choice = ConfirmChoice::Confirm;
        }
        probe_last_item("##typed_word");
    }
    space(8);
    draw_script_expander(c);
    space(10);

    // Right-aligned row: confirm, then Cancel.
    const bool enabled = confirm_enabled(c);
    const float gap = ImGui::GetStyle().ItemSpacing.x;
    const float confirm_w = c.danger ? danger_button_width(c.confirm_label)
                                     : primary_button_width(c.confirm_label);
    const float cancel_w = button_width(CONFIRM_CANCEL_LABEL, plain_button_look(), CANCEL_MIN);
    const float avail = ImGui::GetContentRegionAvail().x;
    ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::max(0.0f, avail - confirm_w - gap - cancel_w));
    const bool confirmed = c.danger ? danger_button(c.confirm_label, enabled)
                                    : primary_button(c.confirm_label, enabled);
    if (confirmed) choice = ConfirmChoice::Confirm;
    const float confirm_h = ImGui::GetItemRectSize().y;
    const float row_y = ImGui::GetItemRectMin().y;
    ImGui::SameLine();
    // The primary button is taller than Cancel; centre both on one line.
    const float cancel_h = scaled(CANCEL_MIN.y);
    if (confirm_h > cancel_h) {
        ImGui::SetCursorScreenPos(ImVec2(ImGui::GetCursorScreenPos().x,
                                         row_y + (confirm_h - cancel_h) * 0.5f));
    }
    if (plain_button(CONFIRM_CANCEL_LABEL, CANCEL_MIN)) choice = ConfirmChoice::Cancel;
    item_tooltip(CONFIRM_CANCEL_TOOLTIP);
    // Escape always cancels, whatever has the focus; it never confirms.
    if (escape_pressed()) choice = ConfirmChoice::Cancel;

    if (choice != ConfirmChoice::None) ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
    return choice;
}

}  // namespace qm
