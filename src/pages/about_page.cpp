#include "pages/about_page.h"

#include <imgui.h>

#include "common/product.h"
#include "ui/logo.h"
#include "ui/theme.h"
#include "ui/widgets.h"

namespace qm {

std::string about_version_line() {
    return std::string("Version ") + PRODUCT_VERSION +
           "  \xC2\xB7  Easily copy and manage disks and partitions";
}

std::string logs_kept_in(const std::string& log_folder) { return "Logs are kept in " + log_folder; }

namespace {

Rgb tone_colour(CheckTone tone) {
    switch (tone) {
        case CheckTone::Good: return palette::SuccessGreen;
        case CheckTone::Bad: return palette::DangerRed;
        case CheckTone::Plain: break;
    }
    return palette::TextMain;
}

void draw_check_card(AboutCheckState& check, const std::function<WindowsCheckReceiver()>& start) {
    poll_windows_check(check);
    const CheckCardView view = check_card_view(check);
    StepCard card(std::nullopt, false, CHECK_CARD_TITLE);
    wrapped_label(view.status, FontFace::Regular, BODY_SIZE, tone_colour(view.tone));
    for (const std::string& line : view.missing) bullet_row(line);
    for (const std::string& line : view.facts) {
        wrapped_label(line, FontFace::Regular, SMALL_SIZE, palette::TextDim);
    }
    space(6);
    if (plain_button(view.button, ImVec2(0, 0), view.button_enabled && start)) {
        check.running = start();
    }
    if (view.can_copy) {
        ImGui::SameLine();
        if (plain_button(COPY_REPORT_BUTTON)) {
            ImGui::SetClipboardText(check_clipboard_text(check).c_str());
        }
    }
}

}  // namespace

void draw_about_page(PageContext& context, AboutCheckState& check,
                     const std::function<WindowsCheckReceiver()>& start_check) {
    const ImVec2 logo_at = ImGui::GetCursorScreenPos();
    const float logo_side = scaled(72);
    ImGui::Dummy(ImVec2(logo_side, logo_side));
    draw_logo(ImGui::GetWindowDrawList(), logo_at, logo_side);
    ImGui::SameLine();
    ImGui::BeginGroup();
    // Centre the two lines on the logo.
    ImGui::SetCursorScreenPos(ImVec2(ImGui::GetCursorScreenPos().x, logo_at.y + scaled(10)));
    label(PRODUCT_NAME, FontFace::Bold, 28, palette::TextMain);
    ImGui::SetCursorPosY(ImGui::GetCursorPosY() - scaled(4));
    wrapped_label(about_version_line(), FontFace::Regular, BODY_SIZE, palette::TextDim);
    ImGui::EndGroup();
    space(12);

    {
        StepCard card(std::nullopt, false, ABOUT_WHATS_NEW_TITLE);
        for (const char* item : ABOUT_WHATS_NEW) bullet_row(item);
    }
    space(8);
    {
        StepCard card(std::nullopt, false, ABOUT_GOOD_TO_KNOW_TITLE);
        wrapped_label(ABOUT_FILE_BY_FILE, FontFace::Regular, BODY_SIZE, palette::TextMain);
        wrapped_label(ABOUT_ADMIN_RIGHTS, FontFace::Regular, BODY_SIZE, palette::TextMain);
        wrapped_label(logs_kept_in(context.log_folder), FontFace::Regular, BODY_SIZE,
                      palette::TextDim);
    }
    space(8);
    draw_check_card(check, start_check);
    space(8);
    centred_label(ABOUT_PROVENANCE, FontFace::Regular, SMALL_SIZE, palette::TextDim);
}

}  // namespace qm
