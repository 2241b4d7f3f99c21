#pragma once
// Small vector icons drawn with lines and arcs, so they stay sharp at every scale.
#include <imgui.h>

namespace qm {

enum class IconKind {
    CopyDisk = 0,
    CopyPartition = 1,
    MakeBootable = 2,
    ManageDisks = 3,
    Activity = 4,
    About = 5,
    Reload = 6,
    AdminShield = 7,
};

// Draws the icon into the square with top-left `min` and side `side` pixels.
void draw_icon(ImDrawList* dl, IconKind kind, ImVec2 min, float side, ImU32 ink);

// Takes a square of `points` logical points in the layout and draws the icon in it.
void icon(IconKind kind, float points, ImU32 ink);

}  // namespace qm
