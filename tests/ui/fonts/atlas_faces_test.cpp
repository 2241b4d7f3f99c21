// The atlas as the system's fonts make it, on whichever system the test runs (Debian's font
// packages on Linux, GDI's faces on Windows and under Wine).
#include <gtest/gtest.h>
#include <imgui.h>

#include <cstdio>
#include <string>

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
    body = font(FontFace::Regular, BODY_SIZE);
    std::string scripts;
    for (const SystemFontFace& f : system_script_faces(FontFace::Regular)) scripts += " [" + f.name + "]";
    std::printf("text face %s; faces for other scripts:%s; atlas %s without them, %s with %zu characters\n",
                text->name.c_str(), scripts.c_str(), without.c_str(), atlas_size().c_str(),
                atlas_glyphs().size());
    if (!scripts.empty()) {
        for (ImWchar c : {ImWchar(0x672C), ImWchar(0x30ED), ImWchar(0xB85C)}) {
            EXPECT_TRUE(font_has_glyph(body, c)) << "U+" << std::hex << c;
            EXPECT_TRUE(font_has_glyph(font(FontFace::Bold, 15.5f), c)) << "bold U+" << std::hex << c;
        }
    }
}

TEST_F(AtlasFaces, ACharacterNoFontHasDrawsAsTheFallbackGlyph) {
    set_atlas_glyphs(glyphs_in({"\xEE\x80\x80"}));  // U+E000, private use
    load_fonts(1.0f);
    ImFont* body = font(FontFace::Regular, BODY_SIZE);
    EXPECT_FALSE(font_has_glyph(body, 0xE000));
    ASSERT_NE(body->FindGlyph(0xE000), nullptr);
    EXPECT_EQ(body->FindGlyph(0xE000), body->FallbackGlyph);
    // Measured like any other character: the text keeps its room and is not cut short.
    const char* text = "a\xEE\x80\x80" "b";
    EXPECT_GT(body->CalcTextSizeA(body->FontSize, FLT_MAX, 0, text).x,
              body->CalcTextSizeA(body->FontSize, FLT_MAX, 0, "ab").x);
}

}  // namespace
}  // namespace qm
