#include "ui/icons.h"

#include <imgui_internal.h>

#include <cmath>

#include "ui/theme.h"

namespace qm {
namespace {

// Icons are designed on a 20 x 20 grid; P maps a grid point into the square.
struct Grid {
    ImVec2 min;
    float unit;
    ImVec2 operator()(float x, float y) const { return ImVec2(min.x + x * unit, min.y + y * unit); }
    float operator()(float v) const { return v * unit; }
};

void drive(ImDrawList* dl, const Grid& g, float x, float y, float w, float h, ImU32 ink, float t) {
    dl->AddRect(g(x, y), g(x + w, y + h), ink, g(2.0f), 0, t);
    dl->AddCircleFilled(g(x + w - 2.6f, y + h * 0.5f), g(1.0f), ink, 12);
}

void arrow_head(ImDrawList* dl, ImVec2 tip, ImVec2 direction, float size, ImU32 ink, float t) {
    const float len = std::sqrt(direction.x * direction.x + direction.y * direction.y);
    if (len <= 0) return;
    const ImVec2 d(direction.x / len, direction.y / len);
    const ImVec2 n(-d.y, d.x);
    const ImVec2 back(tip.x - d.x * size, tip.y - d.y * size);
    dl->AddLine(tip, ImVec2(back.x + n.x * size * 0.7f, back.y + n.y * size * 0.7f), ink, t);
    dl->AddLine(tip, ImVec2(back.x - n.x * size * 0.7f, back.y - n.y * size * 0.7f), ink, t);
}

}  // namespace

void draw_icon(ImDrawList* dl, IconKind kind, ImVec2 min, float side, ImU32 ink) {
    const Grid g{min, side / 20.0f};
    const float t = std::max(1.0f, g(1.6f));
    switch (kind) {
        case IconKind::CopyDisk:
            // Two drives, the second offset, with an arrow from one to the other.
            drive(dl, g, 1.5f, 2.5f, 12.0f, 6.5f, ink, t);
            drive(dl, g, 6.5f, 11.0f, 12.0f, 6.5f, ink, t);
            dl->AddLine(g(4.0f, 10.0f), g(4.0f, 14.2f), ink, t);
            dl->AddLine(g(4.0f, 14.2f), g(5.2f, 14.2f), ink, t);
            arrow_head(dl, g(5.8f, 14.2f), ImVec2(1, 0), g(2.2f), ink, t);
            break;
        case IconKind::CopyPartition: {
            // A bar of partitions; one block is lifted out and copied across.
            dl->AddRect(g(1.5f, 11.0f), g(18.5f, 17.0f), ink, g(1.5f), 0, t);
            dl->AddLine(g(7.0f, 11.0f), g(7.0f, 17.0f), ink, t);
            dl->AddLine(g(12.5f, 11.0f), g(12.5f, 17.0f), ink, t);
            dl->AddRectFilled(g(2.8f, 2.5f), g(7.8f, 7.0f), ink, g(1.0f));
            dl->AddBezierCubic(g(7.8f, 4.8f), g(12.0f, 4.5f), g(15.5f, 5.5f), g(15.5f, 9.2f), ink, t);
            arrow_head(dl, g(15.5f, 9.8f), ImVec2(0, 1), g(2.2f), ink, t);
            break;
        }
        case IconKind::MakeBootable: {
            // The power symbol.
            const ImVec2 c = g(10.0f, 11.0f);
            dl->PathArcTo(c, g(7.0f), -IM_PI * 0.5f + 0.75f, IM_PI * 1.5f - 0.75f, 28);
            dl->PathStroke(ink, 0, t);
            dl->AddLine(g(10.0f, 2.0f), g(10.0f, 10.0f), ink, t);
            break;
        }
        case IconKind::ManageDisks:
            // A drive with sliders for its partitions.
            dl->AddRect(g(1.5f, 3.0f), g(18.5f, 17.0f), ink, g(2.5f), 0, t);
            dl->AddLine(g(5.0f, 7.5f), g(15.0f, 7.5f), ink, t);
            dl->AddLine(g(5.0f, 12.5f), g(15.0f, 12.5f), ink, t);
            dl->AddCircleFilled(g(8.0f, 7.5f), g(1.8f), ink, 12);
            dl->AddCircleFilled(g(12.5f, 12.5f), g(1.8f), ink, 12);
            break;
        case IconKind::Activity: {
            // A pulse line.
            const ImVec2 points[] = {g(1.0f, 10.5f), g(5.5f, 10.5f), g(8.0f, 4.0f),
                                     g(12.0f, 16.5f), g(14.5f, 10.5f), g(19.0f, 10.5f)};
            dl->AddPolyline(points, 6, ink, 0, t);
            break;
        }
        case IconKind::About:
            dl->AddCircle(g(10.0f, 10.0f), g(8.0f), ink, 28, t);
            dl->AddCircleFilled(g(10.0f, 6.2f), g(1.3f), ink, 12);
            dl->AddLine(g(10.0f, 9.0f), g(10.0f, 14.8f), ink, t);
            break;
        case IconKind::Reload: {
            const ImVec2 c = g(10.0f, 10.0f);
            const float r = g(6.8f);
            const float a0 = -IM_PI * 0.35f, a1 = IM_PI * 1.45f;
            dl->PathArcTo(c, r, a0, a1, 28);
            dl->PathStroke(ink, 0, t);
            const ImVec2 tip(c.x + std::cos(a0) * r, c.y + std::sin(a0) * r);
            arrow_head(dl, tip, ImVec2(-std::sin(a0), std::cos(a0)), g(3.0f), ink, t);
            break;
        }
        case IconKind::AdminShield: {
            const ImVec2 points[] = {g(10.0f, 1.5f), g(17.0f, 4.2f), g(16.2f, 11.0f),
                                     g(10.0f, 18.5f), g(3.8f, 11.0f), g(3.0f, 4.2f)};
            dl->AddPolyline(points, 6, ink, ImDrawFlags_Closed, t);
            dl->AddLine(g(6.8f, 9.8f), g(9.2f, 12.3f), ink, t);
            dl->AddLine(g(9.2f, 12.3f), g(13.6f, 7.2f), ink, t);
            break;
        }
    }
}

void icon(IconKind kind, float points, ImU32 ink) {
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const float side = scaled(points);
    ImGui::Dummy(ImVec2(side, side));
    draw_icon(ImGui::GetWindowDrawList(), kind, at, side, ink);
}

}  // namespace qm
