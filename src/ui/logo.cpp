#include "ui/logo.h"

#include <imgui_internal.h>

#include "ui/theme.h"

namespace qm {

void draw_logo(ImDrawList* dl, ImVec2 min, float side) {
    // Designed on a 72 x 72 grid.
    const float u = side / 72.0f;
    const auto at = [&](float x, float y) { return ImVec2(min.x + x * u, min.y + y * u); };

    // Tile: Accent at the top-left turning into the EFI teal at the bottom-right.
    const ImVec2 tile_min = at(4, 4), tile_max = at(68, 68);
    const int first = dl->VtxBuffer.Size;
    dl->AddRectFilled(tile_min, tile_max, color(WHITE), 16 * u);
    const int last = dl->VtxBuffer.Size;
    ImGui::ShadeVertsLinearColorGradientKeepAlpha(dl, first, last, tile_min, tile_max,
                                                  color(palette::Accent), color(38, 196, 172));
    dl->AddRect(tile_min, tile_max, color(palette::PageFill), 16 * u, 0, 2 * u);

    // Two drives, the upper one faint, each with its activity light near the right end.
    const float stroke = 2.6f * u;
    dl->AddRect(at(15, 19), at(51, 33), color(182, 182, 182, 120), 3 * u, 0, stroke);
    dl->AddCircleFilled(at(45, 26), 1.8f * u, color(palette::Accent), 12);
    dl->AddRect(at(21, 39), at(57, 53), color(WHITE), 3 * u, 0, stroke);
    dl->AddCircleFilled(at(51, 46), 1.8f * u, color(palette::Accent), 12);
}

}  // namespace qm
