#pragma once
// Reading a font's own tables from its bytes: which characters a face has glyphs for, and how
// large its em is. Bytes as the system hands them: a font file, a collection of faces ("ttcf"),
// or one table alone. Bytes cut short or malformed read as "no such table" or "no characters",
// never past their end.
#include <string_view>

#include "ui/glyph_set.h"

namespace qm {

// The bytes of face `index`'s table named `tag` ("cmap", "head"); empty when the bytes hold no
// such face or table, or end before it does.
std::string_view font_table(std::string_view font, int index, std::string_view tag);

// The characters of `wanted` that a character map (a cmap table's bytes) gives a glyph. It reads
// the subtable ImGui's rasteriser reads (the last Unicode one), so what is counted is what draws.
GlyphSet characters_with_glyphs(std::string_view cmap, const GlyphSet& wanted);

// The face's em as a share of the height ImGui sizes a font by (the hhea ascent minus descent);
// 1 when the tables do not say. Faces differ a lot in it (a CJK face's line is much taller than
// its em), so faces merged behind the text face are sized to the same em, not the same line, or
// their glyphs come out small.
float em_share(std::string_view font, int index);

}  // namespace qm
