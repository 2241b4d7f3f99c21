#include "ui/glyph_set.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace qm {
namespace {

std::vector<ImWchar> chars_of(const GlyphSet& set) {
    std::vector<ImWchar> out;
    for (unsigned c = 0; c <= 0xFFFF; ++c) {
        if (set.contains(static_cast<ImWchar>(c))) out.push_back(static_cast<ImWchar>(c));
    }
    return out;
}

TEST(GlyphSet, CountsOnlyCharactersBeyondTheAlwaysLoadedScripts) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<ImWchar> expected;
    };
    const Case cases[] = {
        {"latin with accents", "Donn\xC3\xA9" "es \xC5\x81\xC3\xB3" "d\xC5\xBA", {}},
        {"cyrillic", "\xD0\x9B\xD0\xBE\xD0\xBA\xD0\xB0\xD0\xBB\xD1\x8C\xD0\xBD\xD1\x8B\xD0\xB9", {}},
        {"cyrillic beyond the common letters (Kazakh schwa)", "\xD3\x99", {0x04D9}},
        {"greek", "\xCE\x95\xCE\xBB\xCE\xBB\xCE\xB7\xCE\xBD\xCE\xB9\xCE\xBA\xCE\xAC", {}},
        {"chinese", "\xE6\x9C\xAC\xE5\x9C\xB0\xE7\xA3\x81\xE7\x9B\x98", {0x5730, 0x672C, 0x76D8, 0x78C1}},
        {"korean with a blank", "\xEB\xA1\x9C\xEC\xBB\xAC \xEB\xA1\x9C\xEC\xBB\xAC",
         {0xB85C, 0xCEEC}},
        {"bytes that are not UTF-8", "abc\xFF\xC3(", {}},
        {"beyond 16 bits (an emoji)", "\xF0\x9F\x93\x80", {}},
        {"control characters", "a\tb\nc", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(chars_of(glyphs_in({c.text})), c.expected) << c.name;
    }
}

TEST(GlyphSet, RangesListEachRunOnceAndEndWithZero) {
    GlyphSet set;
    EXPECT_EQ(set.ranges(), std::vector<ImWchar>{0});
    for (ImWchar c : {0x3042, 0x3043, 0x3044, 0x4E00, 0xFFFF}) set.add(c);
    EXPECT_EQ(set.ranges(), (std::vector<ImWchar>{0x3042, 0x3044, 0x4E00, 0x4E00, 0xFFFF, 0xFFFF, 0}));
}

const std::string CHINESE = "\xE6\x9C\xAC\xE5\x9C\xB0\xE7\xA3\x81\xE7\x9B\x98";        // 本地磁盘
const std::string JAPANESE = "\xE3\x83\xAD\xE3\x83\xBC\xE3\x82\xAB\xE3\x83\xAB";      // ローカル
const std::string RUSSIAN = "\xD0\x9B\xD0\xBE\xD0\xBA\xD0\xB0\xD0\xBB\xD1\x8C\xD0\xBD\xD1\x8B\xD0\xB9";

TEST(GlyphPlan, RebuildsOnlyForCharactersTheAtlasWasNotBuiltWith) {
    // A listing in scripts every face carries asks for nothing.
    GlyphPlan plan = plan_glyphs({RUSSIAN, "Donn\xC3\xA9" "es", "C:\\"}, GlyphSet());
    EXPECT_FALSE(plan.rebuild);
    EXPECT_TRUE(plan.atlas.empty());

    // Chinese labels: one rebuild, carrying exactly their characters.
    plan = plan_glyphs({RUSSIAN, CHINESE}, GlyphSet());
    ASSERT_TRUE(plan.rebuild);
    EXPECT_EQ(plan.atlas, glyphs_in({CHINESE}));
    const GlyphSet built = plan.atlas;

    // The same texts again, a subset of them, or Latin ones: nothing to do, and the atlas stays.
    for (const std::vector<std::string_view>& texts :
         {std::vector<std::string_view>{RUSSIAN, CHINESE}, {CHINESE.substr(0, 6)}, {"Data"}, {}}) {
        plan = plan_glyphs(texts, built);
        EXPECT_FALSE(plan.rebuild);
        EXPECT_EQ(plan.atlas, built);
    }

    // A log line in Japanese brings new characters: rebuilt with what the texts now hold, which
    // drops the Chinese characters no longer shown.
    plan = plan_glyphs({JAPANESE}, built);
    ASSERT_TRUE(plan.rebuild);
    EXPECT_EQ(plan.atlas, glyphs_in({JAPANESE}));
    EXPECT_FALSE(plan.atlas.contains(0x672C));
}

TEST(GlyphPlan, ACharacterNoFontHasAsksOnlyOnce) {
    // U+E000 (private use) is in no system font; once built, it must not ask again every frame.
    const std::string private_use = "\xEE\x80\x80";
    GlyphPlan first = plan_glyphs({private_use}, GlyphSet());
    ASSERT_TRUE(first.rebuild);
    EXPECT_FALSE(plan_glyphs({private_use}, first.atlas).rebuild);
}

}  // namespace
}  // namespace qm
