#pragma once
// A framed choice among a few side by side (the firmware tiles): a title over a dim subtitle,
// outlined in Accent while chosen. A disabled tile ignores clicks and explains itself on hover.
#include <string_view>

namespace qm {

// Draws one tile `width` pixels wide; true on the frame an enabled tile is clicked. The tile is
// probed under its title.
bool choice_tile(std::string_view title, std::string_view subtitle, bool selected, bool enabled,
                 std::string_view disabled_tooltip, float width);

}  // namespace qm
