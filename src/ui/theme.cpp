#include "ui/theme.h"

#include <algorithm>
#include <cmath>

#include "ui/fonts.h"

namespace qm {
namespace {

float g_scale = 1.0f;

int channel(float value) { return std::clamp(static_cast<int>(std::lround(value)), 0, 255); }

}  // namespace

float ui_scale() { return g_scale; }
float scaled(float points) { return points * g_scale; }
ImVec2 scaled(float x, float y) { return ImVec2(x * g_scale, y * g_scale); }

ImU32 color(Rgb rgb, int alpha) { return IM_COL32(rgb.r, rgb.g, rgb.b, alpha); }
ImU32 color(int r, int g, int b, int alpha) { return IM_COL32(r, g, b, alpha); }

ImU32 scaled_color(Rgb rgb, float times, int alpha) {
    return IM_COL32(channel(rgb.r * times), channel(rgb.g * times), channel(rgb.b * times), alpha);
}

ImVec4 color_vec(Rgb rgb, int alpha) {
    return ImVec4(rgb.r / 255.0f, rgb.g / 255.0f, rgb.b / 255.0f, alpha / 255.0f);
}

void install_theme(float scale) {
    if (!(scale > 0.0f) || !std::isfinite(scale)) scale = 1.0f;
    g_scale = scale;
    // Number fields (sizes and offsets in MB) take typing on a plain click; a drag still drags.
    // Otherwise typing needs a double-click or Ctrl, which nothing on screen tells.
    ImGui::GetIO().ConfigDragClickToInputText = true;

    ImGuiStyle style;  // fresh defaults, so that installing twice never scales twice
    ImGui::StyleColorsDark(&style);
    style.ItemSpacing = ImVec2(8, 8);
    style.ItemInnerSpacing = ImVec2(6, 6);
    style.FramePadding = ImVec2(12, 6);
    style.WindowPadding = ImVec2(12, 12);
    style.WindowBorderSize = 1;
    style.ChildBorderSize = 0;
    style.PopupBorderSize = 1;
    style.FrameBorderSize = 1;
    style.WindowRounding = 12;
    style.ChildRounding = 0;
    style.PopupRounding = 7;
    style.FrameRounding = 7;
    style.GrabRounding = 7;
    style.ScrollbarRounding = 7;
    style.TabRounding = 7;
    style.ScrollbarSize = 12;
    style.WindowTitleAlign = ImVec2(0.0f, 0.5f);
    style.AntiAliasedLines = true;
    style.AntiAliasedFill = true;

    using namespace palette;
    ImVec4* c = style.Colors;
    const ImVec4 idle = color_vec({32, 41, 62});
    const ImVec4 hovered = color_vec({42, 54, 82});
    const ImVec4 pressed = color_vec({34, 66, 122});
    const ImVec4 edit_fill = color_vec({10, 13, 21});
    c[ImGuiCol_Text] = color_vec(TextMain);
    c[ImGuiCol_TextDisabled] = color_vec(TextDim);
    c[ImGuiCol_WindowBg] = color_vec(PageFill);
    c[ImGuiCol_ChildBg] = ImVec4(0, 0, 0, 0);
    c[ImGuiCol_PopupBg] = color_vec(PageFill);
    c[ImGuiCol_Border] = color_vec(Border);
    c[ImGuiCol_BorderShadow] = ImVec4(0, 0, 0, 0);
    c[ImGuiCol_FrameBg] = edit_fill;
    c[ImGuiCol_FrameBgHovered] = edit_fill;
    c[ImGuiCol_FrameBgActive] = edit_fill;
    c[ImGuiCol_TitleBg] = color_vec(BarFill);
    c[ImGuiCol_TitleBgActive] = color_vec(BarFill);
    c[ImGuiCol_TitleBgCollapsed] = color_vec(BarFill);
    c[ImGuiCol_MenuBarBg] = color_vec(BarFill);
    c[ImGuiCol_ScrollbarBg] = ImVec4(0, 0, 0, 0);
    c[ImGuiCol_ScrollbarGrab] = idle;
    c[ImGuiCol_ScrollbarGrabHovered] = hovered;
    c[ImGuiCol_ScrollbarGrabActive] = pressed;
    c[ImGuiCol_CheckMark] = color_vec(Accent);
    c[ImGuiCol_SliderGrab] = color_vec(Accent);
    c[ImGuiCol_SliderGrabActive] = color_vec(Accent);
    c[ImGuiCol_Button] = idle;
    c[ImGuiCol_ButtonHovered] = hovered;
    c[ImGuiCol_ButtonActive] = pressed;
    c[ImGuiCol_Header] = pressed;
    c[ImGuiCol_HeaderHovered] = hovered;
    c[ImGuiCol_HeaderActive] = pressed;
    c[ImGuiCol_Separator] = color_vec(Border);
    c[ImGuiCol_SeparatorHovered] = color_vec(Accent);
    c[ImGuiCol_SeparatorActive] = color_vec(Accent);
    c[ImGuiCol_ResizeGrip] = ImVec4(0, 0, 0, 0);
    c[ImGuiCol_ResizeGripHovered] = color_vec(Accent, 120);
    c[ImGuiCol_ResizeGripActive] = color_vec(Accent);
    c[ImGuiCol_Tab] = idle;
    c[ImGuiCol_TabHovered] = hovered;
    c[ImGuiCol_TabActive] = pressed;
    c[ImGuiCol_TableHeaderBg] = color_vec(CardFill);
    c[ImGuiCol_TableBorderStrong] = color_vec(Border);
    c[ImGuiCol_TableBorderLight] = color_vec(Border);
    c[ImGuiCol_TableRowBg] = ImVec4(0, 0, 0, 0);
    c[ImGuiCol_TableRowBgAlt] = color_vec(CardFill);
    c[ImGuiCol_TextSelectedBg] = pressed;
    c[ImGuiCol_PlotHistogram] = color_vec(Accent);
    c[ImGuiCol_PlotHistogramHovered] = color_vec(Accent);
    c[ImGuiCol_NavHighlight] = color_vec(Accent);
    c[ImGuiCol_ModalWindowDimBg] = ImVec4(0, 0, 0, 0.55f);
    style.ScaleAllSizes(scale);
    ImGui::GetStyle() = style;

    load_fonts(scale);
}

}  // namespace qm
