#pragma once
// A hash of everything a frame drew: two frames with the same hash show the same picture, so the
// window has settled and may stop drawing until something happens.
#include <imgui.h>

#include <cstdint>

namespace qm {

std::uint64_t picture_hash(const ImDrawData& draw_data);

// True while a window that should be on screen is still hidden: ImGui keeps a new popup or an
// auto-sized window off screen for its first frame while it measures it, so that frame's picture
// can equal the last one's although the next frame will differ.
bool picture_incomplete();

}  // namespace qm
