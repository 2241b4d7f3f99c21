#include "ui/glyph_set.h"

namespace qm {

const ImWchar ALWAYS_LOADED_RANGES[] = {
    0x0020, 0x017F,  // Basic Latin, Latin-1 and Latin Extended-A
    0x0384, 0x03CE,  // Greek (monotonic)
    0x0400, 0x045F,  // Cyrillic of Russian, Ukrainian, Belarusian, Bulgarian, Serbian, Macedonian
    0x0490, 0x0491,  // Ukrainian Ghe with upturn; other Cyrillic letters come with the texts
    0x2010, 0x2027,  // dashes, quotes, bullet, ellipsis
    0x2030, 0x203A,  // per mille, primes, angle quotes
    0x2714, 0x2714,  // heavy check mark
    0xFFFD, 0xFFFD,  // replacement character
    0};

bool always_loaded(ImWchar c) {
    for (const ImWchar* r = ALWAYS_LOADED_RANGES; r[0] != 0; r += 2) {
        if (c >= r[0] && c <= r[1]) return true;
    }
    return false;
}

std::vector<ImWchar> GlyphSet::ranges() const {
    std::vector<ImWchar> out;
    std::size_t c = 1;  // 0 ends the list, so it cannot be a range's start
    while (c < chars_.size()) {
        if (!chars_.test(c)) {
            ++c;
            continue;
        }
        const std::size_t first = c;
        while (c + 1 < chars_.size() && chars_.test(c + 1)) ++c;
        out.push_back(static_cast<ImWchar>(first));
        out.push_back(static_cast<ImWchar>(c));
        ++c;
    }
    out.push_back(0);
    return out;
}

std::vector<ImWchar> GlyphSet::characters() const {
    std::vector<ImWchar> out;
    out.reserve(size());
    for (std::size_t c = 0; c < chars_.size(); ++c) {
        if (chars_.test(c)) out.push_back(static_cast<ImWchar>(c));
    }
    return out;
}

GlyphSet glyphs_in(const std::vector<std::string_view>& texts) {
    // ImGui's own decoder, so that a text's characters are counted as the renderer will see them.
    ImFontGlyphRangesBuilder builder;
    for (std::string_view text : texts) {
        if (!text.empty()) builder.AddText(text.data(), text.data() + text.size());
    }
    GlyphSet set;
    for (std::size_t word = 0; word < static_cast<std::size_t>(builder.UsedChars.Size); ++word) {
        if (builder.UsedChars[static_cast<int>(word)] == 0) continue;
        for (std::size_t bit = 0; bit < 32; ++bit) {
            const std::size_t c = word * 32 + bit;
            if (c < 0x20 || c > 0xFFFF || !builder.GetBit(c)) continue;
            const auto ch = static_cast<ImWchar>(c);
            if (!always_loaded(ch)) set.add(ch);
        }
    }
    return set;
}

GlyphPlan plan_glyphs(const std::vector<std::string_view>& texts, const GlyphSet& current) {
    GlyphSet needed = glyphs_in(texts);
    if (current.covers(needed)) return {current, false};
    return {std::move(needed), true};
}

}  // namespace qm
