#pragma once
// The text faces and sizes the window uses. Each size is its own font in the atlas, so text stays
// crisp at every size and scale instead of being stretched from one bitmap.
#include <imgui.h>

#include "ui/glyph_set.h"

namespace qm {

enum class FontFace { Regular, Bold, Mono };

// Named text styles, in logical points.
inline constexpr float HEADING_SIZE = 22.0f;
inline constexpr float BODY_SIZE = 14.5f;
inline constexpr float BUTTON_SIZE = 14.5f;
inline constexpr float SMALL_SIZE = 12.0f;
inline constexpr float MONO_SIZE = 13.5f;

// Adds every face at every size the window draws to ImGui's atlas, multiplied by `scale`, and
// makes the regular body font the default. Faces come from the system's fonts (fonts_system.h):
// the text face with the always-loaded scripts, and, for the characters of atlas_glyphs(), the
// system's faces for other scripts merged behind it. ImGui's built-in font stands in only when
// the system has no usable font at all. Builds the atlas on the CPU; a renderer uploads it.
void load_fonts(float scale);

// The characters beyond the always-loaded scripts that the next load_fonts bakes in (and the
// current atlas was built with, once load_fonts has run since the last change).
const GlyphSet& atlas_glyphs();
void set_atlas_glyphs(GlyphSet glyphs);

// The loaded font for a face and logical size (the nearest loaded size when that one is not).
ImFont* font(FontFace face, float points);

// Pushes a font for the life of the scope.
class FontScope {
public:
    FontScope(FontFace face, float points) { ImGui::PushFont(font(face, points)); }
    ~FontScope() { ImGui::PopFont(); }
    FontScope(const FontScope&) = delete;
    FontScope& operator=(const FontScope&) = delete;
};

// Whether the face draws this character itself (rather than the fallback glyph).
bool font_has_glyph(ImFont* font, ImWchar c);

}  // namespace qm
