#pragma once
// Keeps the font atlas in step with the texts from Windows the window holds: disk names, models,
// labels, access paths, messages and the activity log come in the user's own script.
#include <string_view>
#include <vector>

#include "app/app_state.h"

namespace qm {

// Every text in the state that Windows or the user wrote (the program's own texts are Latin and
// always loaded). The views point into `state` and last until it changes.
std::vector<std::string_view> window_texts(const AppState& state);

// Between frames (never between NewFrame and Render): rebuilds the font atlas on the CPU when
// the window's texts hold characters it was not built with. True when it did; the renderer must
// then upload the atlas again before the next frame.
bool refresh_atlas_glyphs(const AppState& state);

}  // namespace qm
