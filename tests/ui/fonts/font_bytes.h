#pragma once
// Small font files made in memory: just the tables a test needs, laid out as in a real file, so
// that reading them needs no font installed.
#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace qm::test {

// Big-endian numbers, as font files store them.
inline std::string be(std::uint32_t value, int bytes) {
    std::string out;
    for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    return out;
}

// A run of characters of a format 4 subtable: mapped by a delta, or, when `glyphs` is given,
// through the glyph index array (one entry a character, 0 for none).
struct Segment {
    std::uint16_t first;
    std::uint16_t last;
    int delta = 0;  // added to the character, modulo 65536
    std::vector<std::uint16_t> glyphs = {};
};

inline std::string format4(std::vector<Segment> segments) {
    segments.push_back({0xFFFF, 0xFFFF, 1});  // the closing segment every such subtable has
    const std::size_t n = segments.size();
    std::string ends, starts, deltas, offsets, glyphs;
    std::size_t glyphs_before = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const Segment& s = segments[i];
        ends += be(s.last, 2);
        starts += be(s.first, 2);
        deltas += be(static_cast<std::uint16_t>(s.delta), 2);
        // From this entry of the offset array to the segment's first entry in the glyph array.
        offsets += be(s.glyphs.empty() ? 0 : static_cast<std::uint32_t>(2 * (n - i) + 2 * glyphs_before), 2);
        for (std::uint16_t g : s.glyphs) glyphs += be(g, 2);
        glyphs_before += s.glyphs.size();
    }
    std::uint32_t power = 1, log = 0;  // the binary search hints: the largest power of two <= n
    while (power * 2 <= n) power *= 2, ++log;
    std::string body = be(static_cast<std::uint32_t>(2 * n), 2) + be(2 * power, 2) + be(log, 2) +
                       be(static_cast<std::uint32_t>(2 * n - 2 * power), 2) + ends + be(0, 2) + starts +
                       deltas + offsets + glyphs;
    return be(4, 2) + be(static_cast<std::uint32_t>(6 + body.size()), 2) + be(0, 2) + body;
}

// Groups of a format 12 (a glyph a character) or 13 (one glyph for the group) subtable.
struct Group {
    std::uint32_t first;
    std::uint32_t last;
    std::uint32_t glyph;
};

inline std::string format12(const std::vector<Group>& groups, int format = 12) {
    std::string body;
    for (const Group& g : groups) body += be(g.first, 4) + be(g.last, 4) + be(g.glyph, 4);
    return be(static_cast<std::uint32_t>(format), 2) + be(0, 2) +
           be(static_cast<std::uint32_t>(16 + body.size()), 4) + be(0, 4) +
           be(static_cast<std::uint32_t>(groups.size()), 4) + body;
}

struct Encoding {
    std::uint16_t platform;
    std::uint16_t encoding;
    std::string subtable;
};

inline std::string cmap(const std::vector<Encoding>& encodings) {
    std::string records, subtables;
    const std::size_t start = 4 + 8 * encodings.size();
    for (const Encoding& e : encodings) {
        records += be(e.platform, 2) + be(e.encoding, 2) +
                   be(static_cast<std::uint32_t>(start + subtables.size()), 4);
        subtables += e.subtable;
    }
    return be(0, 2) + be(static_cast<std::uint32_t>(encodings.size()), 2) + records + subtables;
}

// A Windows Unicode character map that gives each of these characters a glyph.
inline std::string cmap_of(std::vector<std::uint16_t> characters) {
    std::sort(characters.begin(), characters.end());  // segments are in order of their characters
    std::vector<Segment> segments;
    for (std::uint16_t c : characters) segments.push_back({c, c, 1 - c});
    return cmap({{3, 1, format4(segments)}});
}

inline std::string head(std::uint16_t units_per_em) {
    return be(0x00010000, 4) + be(0, 4) + be(0, 4) + be(0x5F0F3CF5, 4) + be(0, 2) + be(units_per_em, 2) +
           std::string(36, '\0');
}

inline std::string hhea(std::int16_t ascent, std::int16_t descent) {
    return be(0x00010000, 4) + be(static_cast<std::uint16_t>(ascent), 2) +
           be(static_cast<std::uint16_t>(descent), 2) + std::string(28, '\0');
}

using Tables = std::vector<std::pair<std::string, std::string>>;  // tag, bytes

// One face as a font file, or several as a collection ("ttcf"); table offsets count from the
// start of the file, as in both.
inline std::string font_file(const std::vector<Tables>& faces) {
    const bool collection = faces.size() > 1;
    std::size_t at = collection ? 12 + 4 * faces.size() : 0;
    std::vector<std::size_t> directories;
    for (const Tables& t : faces) {
        directories.push_back(at);
        at += 12 + 16 * t.size();
    }
    std::string header, body;
    if (collection) {
        header = "ttcf" + be(0x00010000, 4) + be(static_cast<std::uint32_t>(faces.size()), 4);
        for (std::size_t d : directories) header += be(static_cast<std::uint32_t>(d), 4);
    }
    std::string data;
    for (const Tables& t : faces) {
        body += be(0x00010000, 4) + be(static_cast<std::uint32_t>(t.size()), 2) + be(0, 2) + be(0, 2) + be(0, 2);
        for (const auto& [tag, bytes] : t) {
            body += tag + be(0, 4) + be(static_cast<std::uint32_t>(at + data.size()), 4) +
                    be(static_cast<std::uint32_t>(bytes.size()), 4);
            data += bytes;
        }
    }
    return header + body + data;
}

}  // namespace qm::test
