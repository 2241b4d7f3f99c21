#include "ui/font_tables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "font_bytes.h"

namespace qm {
namespace {

using test::Encoding;
using test::Group;
using test::Segment;

GlyphSet set_of(const std::vector<ImWchar>& characters) {
    GlyphSet set;
    for (ImWchar c : characters) set.add(c);
    return set;
}

// Characters the cases ask about: some Latin, kana, ideographs and Hangul.
const std::vector<ImWchar> ASKED = {'A', 'M', 'Z', 'a', 0x3041, 0x3042, 0x3043, 0x4E00,
                                    0x672C, 0xAC00, 0xAC01, 0xB85C, 0xCEEC};

TEST(FontTables, ACharacterMapGivesTheCharactersItsUnicodeSubtableMapsToAGlyph) {
    struct Case {
        const char* name;
        std::string cmap;
        std::vector<ImWchar> expected;
    };
    const Case cases[] = {
        {"segments with a delta", test::cmap({{3, 1, test::format4({{'A', 'Z', 1 - 'A'}})}}),
         {'A', 'M', 'Z'}},
        {"a delta that lands on glyph 0 is no glyph",
         test::cmap({{3, 1, test::format4({{'A', 'Z', 1 - 'A'}, {0x4E00, 0x4E00, 0x10000 - 0x4E00}})}}),
         {'A', 'M', 'Z'}},
        {"segments through the glyph index array, 0 there is no glyph",
         test::cmap({{3, 1, test::format4({{0x3041, 0x3043, 0, {5, 0, 7}}, {0x672C, 0x672C, 0, {9}}})}}),
         {0x3041, 0x3043, 0x672C}},
        {"groups of the full repertoire", test::cmap({{3, 10, test::format12({{0xAC00, 0xAC01, 10}, {0xB85C, 0xB85C, 12}})}}),
         {0xAC00, 0xAC01, 0xB85C}},
        {"a group starting at glyph 0 gives its first character none",
         test::cmap({{3, 10, test::format12({{0xAC00, 0xAC01, 0}})}}), {0xAC01}},
        {"many-to-one groups", test::cmap({{0, 4, test::format12({{0xAC00, 0xAC01, 3}, {0xB85C, 0xB85C, 0}}, 13)}}),
         {0xAC00, 0xAC01}},
        {"a symbol font's subtable is not read", test::cmap({{3, 0, test::format4({{'A', 'Z', 1 - 'A'}})}}), {}},
        {"a Macintosh subtable is not read, the Windows Unicode one is",
         test::cmap({{1, 0, test::format4({{'a', 'a', 1}})}, {3, 1, test::format4({{'M', 'M', 1}})}}), {'M'}},
        {"of two Unicode subtables the last is read",
         test::cmap({{0, 3, test::format4({{'A', 'A', 1}})}, {3, 10, test::format12({{0xCEEC, 0xCEEC, 4}})}}),
         {0xCEEC}},
        {"an unknown subtable format", test::cmap({{3, 1, test::be(2, 2) + std::string(64, '\1')}}), {}},
        {"no subtables", test::cmap({}), {}},
        {"no bytes", "", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(characters_with_glyphs(c.cmap, set_of(ASKED)).characters(), c.expected) << c.name;
    }
    // Only what was asked about is told.
    EXPECT_EQ(characters_with_glyphs(cases[0].cmap, set_of({'M', 0x672C})).characters(),
              std::vector<ImWchar>{'M'});
}

TEST(FontTables, TablesAreFoundInAFontFileAndInEachFaceOfACollection) {
    const std::string latin = test::cmap_of({'A'});
    const std::string kana = test::cmap_of({0x3042});
    const std::string hangul = test::cmap_of({0xB85C});
    const std::string font = test::font_file({{{"head", test::head(2048)}, {"cmap", latin}}});
    const std::string collection =
        test::font_file({{{"cmap", kana}, {"head", test::head(1000)}}, {{"cmap", hangul}}});
    EXPECT_EQ(font_table(font, 0, "cmap"), latin);
    EXPECT_EQ(font_table(font, 0, "hhea"), "");
    EXPECT_EQ(font_table(font, 1, "cmap"), "") << "a font file has one face";
    EXPECT_EQ(font_table(collection, 0, "cmap"), kana);
    EXPECT_EQ(font_table(collection, 1, "cmap"), hangul);
    EXPECT_EQ(font_table(collection, 1, "head"), "");
    EXPECT_EQ(font_table(collection, 2, "cmap"), "") << "the collection has two faces";
    EXPECT_EQ(font_table(collection, -1, "cmap"), "");
}

TEST(FontTables, BytesCutShortHoldNoTableAndNoCharacters) {
    const std::string cmap = test::cmap(
        {{3, 1, test::format4({{0x3041, 0x3043, 0, {5, 0, 7}}, {'A', 'Z', 1 - 'A'}})},
         {3, 10, test::format12({{0xAC00, 0xAC01, 10}})}});
    const std::string collection = test::font_file({{{"head", test::head(1000)}}, {{"cmap", cmap}}});
    const GlyphSet asked = set_of(ASKED);
    const GlyphSet whole = characters_with_glyphs(font_table(collection, 1, "cmap"), asked);
    ASSERT_EQ(whole.characters(), (std::vector<ImWchar>{0xAC00, 0xAC01}));
    for (std::size_t size = 0; size < collection.size(); ++size) {
        EXPECT_EQ(font_table(collection.substr(0, size), 1, "cmap"), "") << size << " bytes";
    }
    // A character map cut short, as a broken file would hand it: nothing is read from past its
    // end, so nothing is found that the whole map does not have.
    for (std::size_t size = 0; size < cmap.size(); ++size) {
        const GlyphSet found = characters_with_glyphs(cmap.substr(0, size), asked);
        EXPECT_TRUE(whole.covers(found)) << size << " bytes";
    }
}

TEST(FontTables, EmShareIsTheEmOverTheLineHeight) {
    struct Case {
        const char* name;
        test::Tables tables;
        float expected;
    };
    const Case cases[] = {
        {"a Latin face", {{"head", test::head(2048)}, {"hhea", test::hhea(1900, -500)}}, 2048.0f / 2400.0f},
        {"a face whose line is its em", {{"hhea", test::hhea(800, -200)}, {"head", test::head(1000)}}, 1.0f},
        {"a tall CJK line", {{"head", test::head(1000)}, {"hhea", test::hhea(1160, -288)}}, 1000.0f / 1448.0f},
        {"no hhea", {{"head", test::head(1000)}}, 1.0f},
        {"no units", {{"head", test::head(0)}, {"hhea", test::hhea(800, -200)}}, 1.0f},
        {"no height", {{"head", test::head(1000)}, {"hhea", test::hhea(0, 0)}}, 1.0f},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(em_share(test::font_file({c.tables}), 0), c.expected) << c.name;
    }
    const std::string collection = test::font_file(
        {{{"head", test::head(1000)}, {"hhea", test::hhea(800, -200)}},
         {{"head", test::head(1000)}, {"hhea", test::hhea(1160, -288)}}});
    EXPECT_FLOAT_EQ(em_share(collection, 1), 1000.0f / 1448.0f);
}

}  // namespace
}  // namespace qm
