#include "ui/font_tables.h"

#include <cstdint>
#include <optional>

namespace qm {
namespace {

// Big-endian numbers at an offset, or nothing past the end of the bytes.
std::optional<std::uint32_t> read(std::string_view d, std::size_t at, int bytes) {
    if (at > d.size() || d.size() - at < static_cast<std::size_t>(bytes)) return std::nullopt;
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v = (v << 8) | static_cast<unsigned char>(d[at + i]);
    return v;
}

std::uint32_t u16(std::string_view d, std::size_t at) { return read(d, at, 2).value_or(0); }
std::uint32_t u32(std::string_view d, std::size_t at) { return read(d, at, 4).value_or(0); }

// The subtable stb_truetype reads: of the records for Unicode (platform 0, any encoding) and
// Windows' Unicode (platform 3, encodings 1 and 10), the last. Other subtables never draw. A map
// whose records are cut short is read as having none.
std::string_view unicode_subtable(std::string_view cmap) {
    const std::uint32_t records = u16(cmap, 2);
    std::string_view chosen;
    for (std::uint32_t i = 0; i < records; ++i) {
        const std::size_t record = 4 + 8 * static_cast<std::size_t>(i);
        const auto platform = read(cmap, record, 2);
        const auto encoding = read(cmap, record + 2, 2);
        const auto offset = read(cmap, record + 4, 4);
        if (!platform || !encoding || !offset) return {};
        const bool unicode = *platform == 0 || (*platform == 3 && (*encoding == 1 || *encoding == 10));
        if (unicode) chosen = *offset <= cmap.size() ? cmap.substr(*offset) : std::string_view();
    }
    return chosen;
}

// Segment mapping to delta values, the usual subtable of the 16-bit range.
bool has_glyph_format4(std::string_view t, std::uint32_t c) {
    const std::size_t segments = u16(t, 6) / 2;
    const std::size_t ends = 14;
    const std::size_t starts = ends + 2 * segments + 2;
    const std::size_t deltas = starts + 2 * segments;
    const std::size_t range_offsets = deltas + 2 * segments;
    // The first segment that ends at or after the character; ends are sorted.
    std::size_t low = 0, high = segments;
    while (low < high) {
        const std::size_t mid = low + (high - low) / 2;
        const auto end = read(t, ends + 2 * mid, 2);
        if (!end) return false;
        if (*end < c) low = mid + 1; else high = mid;
    }
    if (low == segments) return false;
    const auto start = read(t, starts + 2 * low, 2);
    const auto delta = read(t, deltas + 2 * low, 2);
    const auto range_offset = read(t, range_offsets + 2 * low, 2);
    if (!start || !delta || !range_offset || c < *start) return false;
    if (*range_offset == 0) return ((c + *delta) & 0xFFFF) != 0;
    // An offset from its own place into the glyph index array; 0 there means no glyph.
    const std::size_t at = range_offsets + 2 * low + *range_offset + 2 * (c - *start);
    return u16(t, at) != 0;
}

// Segmented coverage (12) and many-to-one ranges (13), for characters beyond 16 bits too.
bool has_glyph_groups(std::string_view t, std::uint32_t c, bool many_to_one) {
    const std::size_t groups = u32(t, 12);
    std::size_t low = 0, high = groups;
    while (low < high) {
        const std::size_t mid = low + (high - low) / 2;
        const std::size_t group = 16 + 12 * mid;
        const auto first = read(t, group, 4);
        const auto last = read(t, group + 4, 4);
        const auto glyph = read(t, group + 8, 4);
        if (!first || !last || !glyph) return false;
        if (c < *first) {
            high = mid;
        } else if (c > *last) {
            low = mid + 1;
        } else {
            return (many_to_one ? *glyph : *glyph + (c - *first)) != 0;
        }
    }
    return false;
}

bool has_glyph(std::string_view t, std::uint32_t c) {
    switch (u16(t, 0)) {
        case 0: {  // one byte per character of the first 256
            const std::uint32_t length = u16(t, 2);
            return length >= 6 && c < length - 6 && read(t, 6 + c, 1).value_or(0) != 0;
        }
        case 4: return has_glyph_format4(t, c);
        case 6: {  // a dense run of characters
            const std::uint32_t first = u16(t, 6);
            const std::uint32_t count = u16(t, 8);
            return c >= first && c - first < count && u16(t, 10 + 2 * (c - first)) != 0;
        }
        case 12: return has_glyph_groups(t, c, false);
        case 13: return has_glyph_groups(t, c, true);
        default: return false;  // stb_truetype reads no other format
    }
}

}  // namespace

std::string_view font_table(std::string_view font, int index, std::string_view tag) {
    if (index < 0 || tag.size() != 4) return {};
    std::size_t face = 0;
    if (font.substr(0, 4) == "ttcf") {
        if (static_cast<std::uint32_t>(index) >= u32(font, 8)) return {};
        const auto offset = read(font, 12 + 4 * static_cast<std::size_t>(index), 4);
        if (!offset) return {};
        face = *offset;
    } else if (index != 0) {
        return {};
    }
    const auto tables = read(font, face + 4, 2);
    if (!tables) return {};
    for (std::size_t i = 0; i < *tables; ++i) {
        const std::size_t record = face + 12 + 16 * i;
        const auto offset = read(font, record + 8, 4);
        const auto length = read(font, record + 12, 4);
        if (!offset || !length) return {};
        if (font.substr(record, 4) != tag) continue;
        if (*offset > font.size() || font.size() - *offset < *length) return {};
        return font.substr(*offset, *length);
    }
    return {};
}

GlyphSet characters_with_glyphs(std::string_view cmap, const GlyphSet& wanted) {
    GlyphSet found;
    const std::string_view subtable = unicode_subtable(cmap);
    if (subtable.empty()) return found;
    for (ImWchar c : wanted.characters()) {
        if (has_glyph(subtable, c)) found.add(c);
    }
    return found;
}

float em_share(std::string_view font, int index) {
    const std::string_view head = font_table(font, index, "head");
    const std::string_view hhea = font_table(font, index, "hhea");
    const auto units = read(head, 18, 2);
    const auto ascent = read(hhea, 4, 2);
    const auto descent = read(hhea, 6, 2);
    if (!units || !ascent || !descent) return 1.0f;
    const int height = static_cast<std::int16_t>(*ascent) - static_cast<std::int16_t>(*descent);
    if (*units == 0 || height <= 0) return 1.0f;
    return static_cast<float>(*units) / static_cast<float>(height);
}

}  // namespace qm
