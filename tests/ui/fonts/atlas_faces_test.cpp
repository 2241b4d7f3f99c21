// The atlas as the system's fonts make it, on whichever system the test runs (Debian's font
// packages on Linux, GDI's faces on Windows and under Wine).
//
// The fonts these tests rely on are the ones scripts/install-deps installs, which Wine also offers
// through GDI: DejaVu Sans (fonts-dejavu-core) for text and Noto Sans CJK (fonts-noto-cjk), whose
// faces have every character of LABELS. Other fonts the machine has may be chosen before them, but
// only for characters they have: the outcome must not depend on what else is installed.
#include <gtest/gtest.h>
#include <imgui.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "ui/font_tables.h"
#include "ui/fonts.h"
#include "ui/fonts_system.h"
#include "ui/glyph_set.h"

namespace qm {
namespace {

class AtlasFaces : public ::testing::Test {
protected:
    AtlasFaces() {
        ImGui::CreateContext();
        set_atlas_glyphs(GlyphSet());
    }
    ~AtlasFaces() override {
        set_atlas_glyphs(GlyphSet());
        ImGui::DestroyContext();
    }

    static std::string atlas_size() {
        const ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
        return std::to_string(atlas.TexWidth) + "x" + std::to_string(atlas.TexHeight);
    }
};

const char* const LABELS = "\xE6\x9C\xAC\xE5\x9C\xB0\xE7\xA3\x81\xE7\x9B\x98 "  // 本地磁盘
                           "\xE3\x83\xAD\xE3\x83\xBC\xE3\x82\xAB\xE3\x83\xAB "  // ローカル
                           "\xEB\xA1\x9C\xEC\xBB\xAC";                          // 로컬

TEST_F(AtlasFaces, TextFaceIsASystemFontWithGreekAndCyrillicAndOtherScriptsWhenWanted) {
    const auto text = system_text_face(FontFace::Regular);
    ASSERT_TRUE(text) << "no usable system font: the window would fall back to the bitmap font";
    load_fonts(1.0f);
    ImFont* body = font(FontFace::Regular, BODY_SIZE);
    const std::string without = atlas_size();
    for (ImWchar c : {ImWchar('A'), ImWchar(0x00E9), ImWchar(0x041B), ImWchar(0x0394), ImWchar(0x2026)}) {
        EXPECT_TRUE(font_has_glyph(body, c)) << "U+" << std::hex << c << " in " << text->name;
    }
    EXPECT_FALSE(font_has_glyph(body, 0x672C));

    set_atlas_glyphs(glyphs_in({LABELS}));
    load_fonts(1.0f);
    std::printf("text face %s; atlas %s without other scripts, %s with %zu characters\n",
                text->name.c_str(), without.c_str(), atlas_size().c_str(), atlas_glyphs().size());
    for (ImWchar c : {ImWchar(0x672C), ImWchar(0x30ED), ImWchar(0xB85C), ImWchar(0xCEEC)}) {
        EXPECT_TRUE(font_has_glyph(font(FontFace::Regular, BODY_SIZE), c))
            << "U+" << std::hex << c << ": fonts-noto-cjk has it (scripts/install-deps)";
        EXPECT_TRUE(font_has_glyph(font(FontFace::Bold, 15.5f), c)) << "bold U+" << std::hex << c;
    }
}

// Every wanted character is given to exactly one face, one whose own character map has it, in the
// bytes the atlas is handed (for a collection, the face at the index given).
TEST_F(AtlasFaces, EachCharacterOfAnotherScriptComesFromAFaceThatHasIt) {
    const GlyphSet wanted = glyphs_in({LABELS});
    for (FontFace face : {FontFace::Regular, FontFace::Bold, FontFace::Mono}) {
        GlyphSet given;
        std::string report;
        for (const ScriptFace& f : system_script_faces(face, wanted)) {
            const std::string_view bytes(f.face.bytes->data(), f.face.bytes->size());
            const GlyphSet has = characters_with_glyphs(font_table(bytes, f.face.index, "cmap"), wanted);
            EXPECT_FALSE(f.characters.empty()) << f.face.name << " kept for nothing";
            EXPECT_TRUE(has.covers(f.characters)) << f.face.name << " lacks characters it was given";
            GlyphSet twice = given;
            twice.keep_only(f.characters);
            EXPECT_TRUE(twice.empty()) << f.face.name << " was given characters already given";
            for (ImWchar c : f.characters.characters()) given.add(c);
            report += " [" + f.face.name + " #" + std::to_string(f.face.index) + ": " +
                      std::to_string(f.characters.size()) + "]";
        }
        std::printf("faces for other scripts (%d):%s\n", static_cast<int>(face), report.c_str());
        EXPECT_EQ(given, wanted) << "fonts-noto-cjk (scripts/install-deps) has every one of them";
    }
}

TEST_F(AtlasFaces, ACharacterNoFontHasDrawsAsTheFallbackGlyph) {
    // U+FDD0 is a noncharacter, which no font maps (a private use one, as some fonts have, would
    // make the outcome depend on the fonts installed).
    set_atlas_glyphs(glyphs_in({"\xEF\xB7\x90"}));
    load_fonts(1.0f);
    ImFont* body = font(FontFace::Regular, BODY_SIZE);
    EXPECT_FALSE(font_has_glyph(body, 0xFDD0));
    ASSERT_NE(body->FindGlyph(0xFDD0), nullptr);
    EXPECT_EQ(body->FindGlyph(0xFDD0), body->FallbackGlyph);
    // Measured like any other character: the text keeps its room and is not cut short.
    const char* text = "a\xEF\xB7\x90" "b";
    EXPECT_GT(body->CalcTextSizeA(body->FontSize, FLT_MAX, 0, text).x,
              body->CalcTextSizeA(body->FontSize, FLT_MAX, 0, "ab").x);
}

}  // namespace
}  // namespace qm
