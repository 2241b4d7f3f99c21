#pragma once
// The window's look: one scale for every size, the palette as ImGui colours, and the theme.
// Sizes in the code are logical points; scaled() turns them into pixels for the monitor.
#include <imgui.h>

#include <cstdint>

#include "common/palette.h"

namespace qm {

// The monitor's content scale the theme was installed for (1 until then).
float ui_scale();
// Logical points to pixels.
float scaled(float points);
ImVec2 scaled(float x, float y);

// Installs the dark theme for a content scale: style sizes, colours and fonts. Rebuilds the font
// atlas on the CPU; a renderer must upload it again afterwards.
void install_theme(float scale);

// Colours. `times` multiplies each channel (0..1), alpha is 0..255.
ImU32 color(Rgb rgb, int alpha = 255);
ImU32 color(int r, int g, int b, int alpha = 255);
ImU32 scaled_color(Rgb rgb, float times, int alpha);
ImVec4 color_vec(Rgb rgb, int alpha = 255);

inline constexpr Rgb WHITE{255, 255, 255};

}  // namespace qm
