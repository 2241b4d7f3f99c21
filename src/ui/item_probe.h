#pragma once
// Where labelled widgets were laid out in the latest frame, so that tests can move the pointer
// onto a button by its label instead of by guessed coordinates. Recording is off unless a test
// turns it on; then each labelled widget notes its rectangle as it is drawn.
#include <imgui.h>

#include <optional>
#include <string_view>

namespace qm {

void enable_item_probe(bool on);
// Records the last item's rectangle under `label` (the last one drawn wins).
void probe_last_item(std::string_view label);
// The centre and the corners of the widget last drawn with that label, if recording saw one.
std::optional<ImVec2> probed_centre(std::string_view label);
struct ProbedRect {
    ImVec2 min, max;
};
std::optional<ProbedRect> probed_rect(std::string_view label);
void clear_item_probe();

}  // namespace qm
