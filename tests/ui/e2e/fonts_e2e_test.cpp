// The font atlas follows the window's texts: the real listing of a simulated machine whose
// volumes are labelled in several scripts, with the atlas refreshed between frames as the window
// loop does.
#include <gtest/gtest.h>

#include <cstdio>

#include "app/window_glyphs.h"
#include "backend/runner_event.h"
#include "sim_window.h"
#include "ui/fonts.h"

namespace qm {
namespace {

class AtlasGlyphs : public test::SimWindow {
protected:
    void SetUp() override {
        // The atlas's characters are the program's; start each test from a fresh one.
        set_atlas_glyphs(GlyphSet());
        load_fonts(1.0f);
    }

    // Draws frames with the atlas refreshed before each, until no listing runs; returns how
    // often it was rebuilt.
    int frames_until_listed() {
        int rebuilds = 0;
        for (int i = 0; i < 6000 && (i < 3 || state->listing); ++i) {
            if (refresh_atlas_glyphs(*state)) ++rebuilds;
            ui.frame();
            if (state->listing) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_FALSE(state->listing) << "the listing did not end";
        return rebuilds;
    }

    static void report_atlas(const char* when) {
        const ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
        std::printf("font atlas %s: %dx%d pixels, %zu characters beyond the usual scripts\n", when,
                    atlas.TexWidth, atlas.TexHeight, atlas_glyphs().size());
    }
};

TEST_F(AtlasGlyphs, ALabelledListingRebuildsOnceAndAnotherLikeItNotAgain) {
    start_window("world-labels");
    ASSERT_TRUE(state->inventory);
    report_atlas("before the listing's characters");
    const int before_height = ImGui::GetIO().Fonts->TexHeight;

    // The listing in hand brings Chinese, Japanese and Korean characters: one rebuild.
    EXPECT_EQ(frames_until_listed(), 1);
    report_atlas("with the listing's characters");
    for (ImWchar c : {0x672C, 0x30ED, 0xB85C}) EXPECT_TRUE(atlas_glyphs().contains(c)) << c;
    ImFont* body = font(FontFace::Regular, BODY_SIZE);
    // Cyrillic and Greek are always there; the others come from Noto Sans CJK (fonts-noto-cjk,
    // installed by scripts/install-deps) or whichever installed face has them first.
    for (ImWchar c : {0x041B, 0x0394, 0x00E9}) EXPECT_TRUE(font_has_glyph(body, c)) << c;
    for (ImWchar c : {0x672C, 0x30ED, 0xB85C}) EXPECT_TRUE(font_has_glyph(body, c)) << c;
    EXPECT_GE(ImGui::GetIO().Fonts->TexHeight, before_height);

    // Listing the same disks again brings nothing new.
    start_listing(*state);
    EXPECT_EQ(frames_until_listed(), 0);

    // A log line with characters never seen: one more rebuild, then quiet.
    state->log.add(EntryKind::Info, "\xE6\x96\xB0\xE3\x81\x97\xE3\x81\x84");  // 新しい
    EXPECT_EQ(frames_until_listed(), 1);
    EXPECT_TRUE(atlas_glyphs().contains(0x65B0));
    EXPECT_EQ(frames_until_listed(), 0);
}

TEST_F(AtlasGlyphs, AListingInTheUsualScriptsNeverRebuilds) {
    start_window("default");
    EXPECT_EQ(frames_until_listed(), 0);
    start_listing(*state);
    EXPECT_EQ(frames_until_listed(), 0);
    EXPECT_TRUE(atlas_glyphs().empty());
    report_atlas("without other scripts");
}

}  // namespace
}  // namespace qm
