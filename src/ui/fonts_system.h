#pragma once
// Where the window's font bytes come from: the system's own fonts, found the way the system finds
// them (GDI by family name on Windows, so that Windows' substitutions and Wine's own fonts serve
// as well; Debian's font packages on Linux). Bytes are read once and live as long as the program.
#include <optional>
#include <string>
#include <vector>

#include "ui/fonts.h"

namespace qm {

struct SystemFontFace {
    const std::vector<char>* bytes = nullptr;  // the whole file (a collection: all its faces)
    int index = 0;                             // the face within a collection
    std::string name;                          // the family, for the log
};

// The face text of `face` is drawn with: the preferred family, else a proportional (or, for
// Mono, fixed) one the system offers instead. Nothing only when the system has no usable font.
std::optional<SystemFontFace> system_text_face(FontFace face);

// Faces merged after the text face for the few signs the window always draws (the check mark)
// when the text face lacks them; small, loaded with every atlas.
std::vector<SystemFontFace> system_symbol_faces(FontFace face);

// A face merged behind the text face and the characters it is to draw: wanted ones it has a
// glyph for that no face before it has.
struct ScriptFace {
    SystemFontFace face;
    GlyphSet characters;
};

// Faces for the characters of `wanted` (those the text face lacks), in the system's order of
// preference for their scripts (Windows' own fallbacks such as YaHei for Chinese and Malgun Gothic
// for Korean, then whatever else is installed). Each character goes to the first face whose own
// character map has it, never to a face merely because it is installed; characters no face has
// go to none. Large files: read only for the faces chosen, and only once.
std::vector<ScriptFace> system_script_faces(FontFace face, const GlyphSet& wanted);

}  // namespace qm
