#pragma once
// The program's logo as vector shapes: a gradient tile carrying two stacked drives.
#include <imgui.h>

namespace qm {

// Draws the logo into the square with top-left `min` and side `side` pixels.
void draw_logo(ImDrawList* dl, ImVec2 min, float side);

}  // namespace qm
