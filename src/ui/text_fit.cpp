#include "ui/text_fit.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace qm {
namespace {

bool continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

struct Sequence {
    char32_t c;
    std::size_t length;
};

// The character whose sequence starts at `at`, or nothing when no whole sequence starts there.
std::optional<Sequence> sequence_at(std::string_view text, std::size_t at) {
    const auto b0 = static_cast<unsigned char>(text[at]);
    std::size_t length = 0;
    char32_t c = 0;
    if (b0 < 0x80) return Sequence{b0, 1};
    if ((b0 & 0xE0) == 0xC0) length = 2, c = b0 & 0x1F;
    else if ((b0 & 0xF0) == 0xE0) length = 3, c = b0 & 0x0F;
    else if ((b0 & 0xF8) == 0xF0) length = 4, c = b0 & 0x07;
    else return std::nullopt;
    if (at + length > text.size()) return std::nullopt;
    for (std::size_t i = 1; i < length; ++i) {
        const auto b = static_cast<unsigned char>(text[at + i]);
        if (!continuation(b)) return std::nullopt;
        c = (c << 6) | (b & 0x3F);
    }
    return Sequence{c, length};
}

// Marks that belong to the character before them: cutting before one would strip a letter of
// its accent or a kana of its voicing mark.
bool combines(char32_t c) {
    return (c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) ||
           (c >= 0x1DC0 && c <= 0x1DFF) || (c >= 0x20D0 && c <= 0x20FF) ||
           (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xFE20 && c <= 0xFE2F) ||
           c == 0x200D || c == 0x3099 || c == 0x309A;
}

bool boundary_at(std::string_view text, std::size_t at) {
    if (at == 0 || at >= text.size()) return true;
    if (continuation(static_cast<unsigned char>(text[at]))) {
        // A stray continuation byte (not part of a sequence) stands for itself.
        std::size_t lead = at;
        while (lead > 0 && at - lead < 3 && continuation(static_cast<unsigned char>(text[lead]))) --lead;
        const auto s = sequence_at(text, lead);
        return !(s && lead + s->length > at);
    }
    const auto s = sequence_at(text, at);
    return !(s && combines(s->c));
}

}  // namespace

std::size_t character_boundary_before(std::string_view text, std::size_t at) {
    if (at >= text.size()) return text.size();
    while (at > 0 && !boundary_at(text, at)) --at;
    return at;
}

std::string fit_text(std::string_view text, float room,
                     const std::function<float(std::string_view)>& width) {
    if (width(text) <= room) return std::string(text);
    const float ellipsis = width(ELLIPSIS);
    if (ellipsis > room) return std::string();
    std::vector<std::size_t> cuts;  // every boundary inside the text, ascending
    for (std::size_t at = 1; at < text.size(); ++at) {
        if (boundary_at(text, at)) cuts.push_back(at);
    }
    // The widest start that fits: widths grow with the start's length.
    std::size_t lo = 0, hi = cuts.size();  // cuts[0..lo) fit, cuts[hi..) do not
    while (lo < hi) {
        const std::size_t mid = (lo + hi) / 2;
        if (width(text.substr(0, cuts[mid])) + ellipsis <= room) lo = mid + 1;
        else hi = mid;
    }
    std::string_view start = lo == 0 ? std::string_view() : text.substr(0, cuts[lo - 1]);
    while (!start.empty() && (start.back() == ' ' || start.back() == '\t')) start.remove_suffix(1);
    return std::string(start) + ELLIPSIS;
}

}  // namespace qm
