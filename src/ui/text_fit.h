#pragma once
// Shortening a text to the room it is drawn in. Labels and names come in any script, so a cut
// falls only between characters: never inside a UTF-8 sequence, and never between a letter and
// the accents or marks that combine with it.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace qm {

inline constexpr const char* ELLIPSIS = "\xE2\x80\xA6";  // U+2026

// The nearest character boundary at or before byte `at` (the text's size when beyond it).
std::size_t character_boundary_before(std::string_view text, std::size_t at);

// The whole text when `width` of it is at most `room`; otherwise its longest start, cut at a
// character boundary and without trailing blanks, that still fits with the ellipsis after it;
// the ellipsis alone when not even one character does, and nothing when not even the ellipsis
// fits. `width` measures a text as it will be drawn.
std::string fit_text(std::string_view text, float room,
                     const std::function<float(std::string_view)>& width);

}  // namespace qm
