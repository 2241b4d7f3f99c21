#include "ui/text_fit.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace qm {
namespace {

// Well-formed UTF-8 through and through.
bool valid_utf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        const std::size_t n = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
        if (n == 0 || i + n > s.size()) return false;
        for (std::size_t k = 1; k < n; ++k) {
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        }
        i += n;
    }
    return true;
}

// A face where every character is as wide as its UTF-8 sequence is long (so ideographs are
// three units, Cyrillic two, Latin one), but the combining acute is one; bytes that are not
// UTF-8 fail the test, since a renderer would draw them as the replacement character.
float width(std::string_view s) {
    EXPECT_TRUE(valid_utf8(s)) << "measured a cut inside a character";
    float w = static_cast<float>(s.size());
    for (std::size_t at = s.find("\xCC\x81"); at != std::string_view::npos; at = s.find("\xCC\x81", at + 2)) {
        w -= 1;
    }
    return w;
}

TEST(FitText, CutsMultiByteLabelsBetweenCharacters) {
    struct Case {
        const char* label;
        float room;
        const char* expected;
    };
    // The ellipsis itself is three bytes wide here.
    const Case cases[] = {
        // Fits whole: unchanged, no ellipsis.
        {"Donn\xC3\xA9" "es", 8, "Donn\xC3\xA9" "es"},
        // Latin with an accent: the cut falls before the two-byte é, not inside it.
        {"Donn\xC3\xA9" "es", 6, "Don\xE2\x80\xA6"},
        {"Donn\xC3\xA9" "es", 7.9f, "Donn\xE2\x80\xA6"},
        // Cyrillic, two bytes a letter: "Локальный диск" cut to "Лок…".
        {"\xD0\x9B\xD0\xBE\xD0\xBA\xD0\xB0\xD0\xBB\xD1\x8C\xD0\xBD\xD1\x8B\xD0\xB9 \xD0\xB4\xD0\xB8\xD1\x81\xD0\xBA", 10,
         "\xD0\x9B\xD0\xBE\xD0\xBA\xE2\x80\xA6"},
        // Chinese, three bytes a character: room for one and a half ideographs keeps one.
        {"\xE6\x9C\xAC\xE5\x9C\xB0\xE7\xA3\x81\xE7\x9B\x98", 7.5f, "\xE6\x9C\xAC\xE2\x80\xA6"},
        // Japanese with a blank: the blank before the ellipsis goes.
        {"\xE3\x83\xAD\xE3\x83\xBC\xE3\x82\xAB\xE3\x83\xAB \xE3\x83\x87\xE3\x82\xA3\xE3\x82\xB9\xE3\x82\xAF", 16,
         "\xE3\x83\xAD\xE3\x83\xBC\xE3\x82\xAB\xE3\x83\xAB\xE2\x80\xA6"},
        // Korean.
        {"\xEB\xA1\x9C\xEC\xBB\xAC \xEB\x94\x94\xEC\x8A\xA4\xED\x81\xAC", 9, "\xEB\xA1\x9C\xEC\xBB\xAC\xE2\x80\xA6"},
        // Greek.
        {"\xCE\x95\xCE\xBB\xCE\xBB\xCE\xB7\xCE\xBD\xCE\xB9\xCE\xBA\xCE\xAC", 8, "\xCE\x95\xCE\xBB\xE2\x80\xA6"},
        // A four-byte character (an emoji) is kept whole or dropped whole.
        {"ab\xF0\x9F\x93\x80" "cd", 7, "ab\xE2\x80\xA6"},
        // A letter keeps its combining accent: "Cafe" + U+0301 is never cut between e and it.
        {"Cafe\xCC\x81 noir", 7.5f, "Caf\xE2\x80\xA6"},
        // Room for the ellipsis only, and not even for that.
        {"\xE6\x9C\xAC\xE5\x9C\xB0", 4, "\xE2\x80\xA6"},
        {"\xE6\x9C\xAC\xE5\x9C\xB0", 2, ""},
    };
    for (const Case& c : cases) {
        const std::string shown = fit_text(c.label, c.room, width);
        EXPECT_EQ(shown, c.expected) << c.label << " in " << c.room;
        EXPECT_TRUE(valid_utf8(shown)) << c.label;
        EXPECT_LE(width(shown), c.room) << c.label;
    }
}

TEST(FitText, BoundaryBeforeNeverLandsInsideASequence) {
    const std::string text = "a\xD0\x9B\xE6\x9C\xAC\xF0\x9F\x93\x80" "e\xCC\x81";
    // Byte offsets and the boundary at or before each: a(0) Л(1-2) 本(3-5) emoji(6-9) e(10) ◌́(11-12).
    const std::size_t expected[] = {0, 1, 1, 3, 3, 3, 6, 6, 6, 6, 10, 10, 10, 13};
    for (std::size_t at = 0; at <= text.size(); ++at) {
        EXPECT_EQ(character_boundary_before(text, at), expected[at]) << "at " << at;
    }
    // A stray continuation byte or a cut-off sequence is a character of its own.
    EXPECT_EQ(character_boundary_before("a\x80" "b", 1), 1u);
    EXPECT_EQ(character_boundary_before("a\xE6\x9C", 2), 2u);
}

}  // namespace
}  // namespace qm
