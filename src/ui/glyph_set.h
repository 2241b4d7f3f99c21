#pragma once
// Which characters the font atlas carries beyond the scripts every font always has. Names,
// labels, paths and messages from Windows come in the user's own script; a Chinese, Japanese or
// Korean font has tens of thousands of glyphs at every size, so only the characters the window
// actually holds are baked, and the atlas is rebuilt when a listing or a log line brings new ones.
#include <imgui.h>

#include <bitset>
#include <cstddef>
#include <string_view>
#include <vector>

namespace qm {

// Ranges every face loads whatever the texts: Latin with its accents, Greek and the Cyrillic of
// the most spoken languages, general punctuation (with the ellipsis), the heavy check mark of
// finished steps and the replacement character. Zero-terminated, as ImGui takes them.
extern const ImWchar ALWAYS_LOADED_RANGES[];

// Whether the character is within ALWAYS_LOADED_RANGES.
bool always_loaded(ImWchar c);

class GlyphSet {
public:
    bool contains(ImWchar c) const { return chars_.test(c); }
    void add(ImWchar c) { chars_.set(c); }
    std::size_t size() const { return chars_.count(); }
    bool empty() const { return chars_.none(); }
    // Whether every character of `other` is in this set.
    bool covers(const GlyphSet& other) const { return (other.chars_ & ~chars_).none(); }
    // Drops every character of `other` from this set.
    void remove(const GlyphSet& other) { chars_ &= ~other.chars_; }
    // Drops every character not in `other`.
    void keep_only(const GlyphSet& other) { chars_ &= other.chars_; }
    bool operator==(const GlyphSet&) const = default;

    // Zero-terminated ranges of the set, as ImGui takes them; empty (just the 0) for no characters.
    std::vector<ImWchar> ranges() const;
    // The characters in ascending order.
    std::vector<ImWchar> characters() const;

private:
    std::bitset<0x10000> chars_;
};

// Characters of UTF-8 texts that are not always loaded. Bytes that are not UTF-8 and characters
// beyond the 16-bit range the atlas can index draw as the replacement character, which always is.
GlyphSet glyphs_in(const std::vector<std::string_view>& texts);

struct GlyphPlan {
    GlyphSet atlas;        // what the atlas should carry
    bool rebuild = false;  // whether that differs from the current atlas
};

// The atlas is rebuilt only when the texts hold a character the current atlas was not built with.
// A character no font on the machine has is still counted as built, so it never asks again (it
// draws as the replacement character). A rebuild carries exactly the texts' characters, dropping
// those no longer shown; with nothing new, the current atlas stays as it is.
GlyphPlan plan_glyphs(const std::vector<std::string_view>& texts, const GlyphSet& current);

}  // namespace qm
