#pragma once
// Lays out one frame of the window: top bar, navigation pane, page area and status bar, then the
// confirmation modal. Clicks change the state through the functions of app_state.h.
#include "app/app_state.h"

namespace qm {

// Draws the whole window into ImGui's main viewport (between NewFrame and Render).
void draw_window(AppState& state);

// The parts, each drawn into the current ImGui window.
void draw_top_bar(AppState& state);
void draw_navigation(AppState& state);
void draw_status_bar(AppState& state);
void draw_current_page(AppState& state);
// "An operation is still running..." with "Keep running" and "Cancel and close".
void draw_close_prompt(AppState& state);

// Region sizes in logical points.
inline constexpr float TOP_BAR_HEIGHT = 66;
inline constexpr float STATUS_BAR_HEIGHT = 58;
inline constexpr float NAV_WIDTH = 214;
inline constexpr float PAGE_MAX_WIDTH = 1100;

}  // namespace qm
