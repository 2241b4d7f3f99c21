#pragma once
// Keeps the font atlas in step with the texts from Windows the window holds: disk names, models,
// labels, access paths, messages and the activity log come in the user's own script.
#include <optional>
#include <string_view>
#include <vector>

#include "app/app_state.h"
#include "ui/glyph_set.h"

namespace qm {

// Every text in the state that Windows or the user wrote (the program's own texts are Latin and
// always loaded). The views point into `state` and last until it changes.
std::vector<std::string_view> window_texts(const AppState& state);

// Rebuilds are spaced at least this many seconds apart: each takes a few hundred milliseconds,
// and a running job's log can bring new characters line after line.
inline constexpr double ATLAS_REBUILD_SPACING = 2.0;

// The characters the atlas should be rebuilt with, when the window's texts hold characters it
// was not built with; nothing otherwise.
std::optional<GlyphSet> atlas_glyphs_due(const AppState& state);

// Between frames (never between NewFrame and Render): rebuilds the font atlas on the CPU with
// these characters. The renderer must then upload the atlas again before the next frame.
void rebuild_atlas(GlyphSet glyphs);

// Both at once: true when the atlas was rebuilt.
bool refresh_atlas_glyphs(const AppState& state);

}  // namespace qm
