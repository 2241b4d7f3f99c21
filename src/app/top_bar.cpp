// The top bar: the logo and the product's name on the left; reload and the administrator area on
// the right.
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>

#include "app/window_frame.h"
#include "app/window_view.h"
#include "common/product.h"
#include "ui/icons.h"
#include "ui/logo.h"
#include "ui/theme.h"
#include "ui/widgets.h"

namespace qm {
namespace {

const ImVec2 RELOAD_MIN{110, 32};
const ImVec2 RESTART_MIN{0, 32};

float text_width(FontFace face, float points, const char* text) {
    ImFont* f = font(face, points);
    return f->CalcTextSizeA(f->FontSize, FLT_MAX, 0, text).x;
}

// Badge: shield and "Administrator" in a green pill.
float admin_badge_width() {
    return scaled(12) * 2 + scaled(16) + scaled(6) + text_width(FontFace::Regular, BODY_SIZE, ADMIN_BADGE_TEXT);
}

void admin_badge(float bar_centre_y) {
    const float height = std::max(scaled(16), font(FontFace::Regular, BODY_SIZE)->FontSize) + scaled(6) * 2;
    const float width = admin_badge_width();
    const ImVec2 at(ImGui::GetCursorScreenPos().x, bar_centre_y - height * 0.5f);
    ImGui::SetCursorScreenPos(at);
    ImGui::Dummy(ImVec2(width, height));
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->AddRectFilled(at, at + ImVec2(width, height), color(11, 30, 18, 38), scaled(16));
    const float icon = scaled(16);
    draw_icon(dl, IconKind::AdminShield, ImVec2(at.x + scaled(12), bar_centre_y - icon * 0.5f), icon,
              color(palette::SuccessGreen));
    ImFont* f = font(FontFace::Regular, BODY_SIZE);
    dl->AddText(f, f->FontSize,
                ImVec2(at.x + scaled(12) + icon + scaled(6), bar_centre_y - f->FontSize * 0.5f),
                color(palette::SuccessGreen), ADMIN_BADGE_TEXT);
}

}  // namespace

void draw_top_bar(AppState& state) {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    const ImRect content(window->ContentRegionRect.Min, window->ContentRegionRect.Max);
    const float centre_y = window->Rect().GetCenter().y;
    ImDrawList* dl = ImGui::GetWindowDrawList();

    // Logo square and the two lines beside it.
    const float square = scaled(42);
    const ImVec2 logo_at(content.Min.x, centre_y - square * 0.5f);
    dl->AddRectFilled(logo_at, logo_at + ImVec2(square, square), color(palette::PageFill), scaled(11));
    draw_logo(dl, logo_at, square);
    ImFont* name_font = font(FontFace::Bold, 20);
    ImFont* tag_font = font(FontFace::Regular, 12.5f);
    const float lines_h = name_font->FontSize + tag_font->FontSize;
    const float text_x = logo_at.x + square + scaled(4) + ImGui::GetStyle().ItemSpacing.x;
    const float text_y = centre_y - lines_h * 0.5f;
    dl->AddText(name_font, name_font->FontSize, ImVec2(text_x, text_y), color(palette::TextMain),
                PRODUCT_NAME);
    dl->AddText(tag_font, tag_font->FontSize, ImVec2(text_x, text_y + name_font->FontSize),
                color(palette::TextDim), PRODUCT_TAGLINE);

    // Right part, laid out from its total width.
    const TopBarView view = top_bar_view(state.listing.has_value(), operation_running(state),
                                         admin_flag(state));
    const float gap = ImGui::GetStyle().ItemSpacing.x;
    ButtonLook reload_look = plain_button_look();
    reload_look.icon_room = 12;  // the reload icon sits 8 px in from the left edge
    const float reload_w = button_width(view.reload_label, reload_look, RELOAD_MIN);
    const ButtonLook restart_look = plain_button_look(palette::WarningAmber);
    float admin_w = 0;
    if (view.admin == AdminArea::Badge) {
        admin_w = scaled(6) + admin_badge_width();
    } else if (view.admin == AdminArea::RestartButton) {
        admin_w = scaled(6) + button_width(RESTART_ADMIN_LABEL, restart_look, RESTART_MIN) + gap +
                  text_width(FontFace::Regular, BODY_SIZE, VIEW_ONLY_TEXT);
    }
    float x = content.Max.x - reload_w - admin_w;
    x = std::max(x, text_x + scaled(200));

    const float reload_h = scaled(RELOAD_MIN.y);
    ImGui::SetCursorScreenPos(ImVec2(x, centre_y - reload_h * 0.5f));
    const ImVec2 reload_at = ImGui::GetCursorScreenPos();
    if (styled_button(view.reload_label, reload_look, RELOAD_MIN, view.reload_enabled)) {
        start_listing(state);
    }
    item_tooltip(REFRESH_TOOLTIP);
    const float icon = scaled(16);
    draw_icon(dl, IconKind::Reload, ImVec2(reload_at.x + scaled(8), centre_y - icon * 0.5f), icon,
              view.reload_enabled ? color(palette::TextMain) : color(palette::TextMain, 110));
    x += reload_w + scaled(6);

    if (view.admin == AdminArea::Badge) {
        ImGui::SetCursorScreenPos(ImVec2(x, 0));
        admin_badge(centre_y);
    } else if (view.admin == AdminArea::RestartButton) {
        ImGui::SetCursorScreenPos(ImVec2(x, centre_y - scaled(RESTART_MIN.y) * 0.5f));
        if (styled_button(RESTART_ADMIN_LABEL, restart_look, RESTART_MIN, true)) {
            restart_as_administrator(state);
        }
        item_tooltip(RESTART_ADMIN_TOOLTIP);
        ImGui::SameLine();
        ImFont* f = font(FontFace::Regular, BODY_SIZE);
        ImGui::SetCursorScreenPos(ImVec2(ImGui::GetCursorScreenPos().x, centre_y - f->FontSize * 0.5f));
        label(VIEW_ONLY_TEXT, FontFace::Regular, BODY_SIZE, palette::WarningAmber);
    }
}

}  // namespace qm
