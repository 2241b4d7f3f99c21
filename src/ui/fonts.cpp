#include "ui/fonts.h"

#include <cmath>
#include <deque>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

#include "ui/font_tables.h"
#include "ui/fonts_system.h"

namespace qm {
namespace {

// Every size the window draws text at, in logical points.
constexpr float SIZES[] = {11.5f, 12.0f, 12.5f, 13.0f, 13.5f, 14.0f, 14.5f, 15.0f,
                           15.5f, 16.5f, 18.0f, 19.0f, 20.0f, 22.0f, 26.0f, 28.0f};
constexpr float MONO_SIZES[] = {13.5f};

struct LoadedFont {
    FontFace face;
    float points;
    ImFont* font;
};

std::vector<LoadedFont>& loaded() {
    static std::vector<LoadedFont> fonts;
    return fonts;
}

GlyphSet& wanted_glyphs() {
    static GlyphSet glyphs;
    return glyphs;
}

std::string_view bytes_of(const SystemFontFace& face) {
    return {face.bytes->data(), face.bytes->size()};
}

// A merged face with the characters it is given, as ImGui takes them.
struct MergedFace {
    SystemFontFace face;
    const ImWchar* ranges;
};

// Range lists must outlive the atlas's build; they are rebuilt with it.
std::deque<std::vector<ImWchar>>& range_lists() {
    static std::deque<std::vector<ImWchar>> lists;
    return lists;
}

// The faces one font is made of, first to last: the text face, then the faces merged behind it.
struct FaceStack {
    std::optional<SystemFontFace> text;
    std::vector<SystemFontFace> symbols;
    std::vector<MergedFace> scripts;
};

// The text face draws the wanted characters it has itself; faces for other scripts are chosen
// for the rest, each with just the characters it has that no face before it has.
FaceStack face_stack(FontFace face, const GlyphSet& wanted) {
    FaceStack stack{system_text_face(face), system_symbol_faces(face), {}};
    if (!stack.text || wanted.empty()) return stack;
    GlyphSet missing = wanted;
    missing.remove(characters_with_glyphs(font_table(bytes_of(*stack.text), stack.text->index, "cmap"),
                                          wanted));
    if (missing.empty()) return stack;
    for (ScriptFace& script : system_script_faces(face, missing)) {
        range_lists().push_back(script.characters.ranges());
        stack.scripts.push_back({std::move(script.face), range_lists().back().data()});
    }
    return stack;
}

// The start of every system font file handed to the atlas.
std::set<const void*>& system_bytes() {
    static std::set<const void*> bytes;
    return bytes;
}

ImFontConfig config_for(const SystemFontFace& face, float pixels, bool merge) {
    system_bytes().insert(face.bytes->data());
    ImFontConfig config;
    config.FontData = const_cast<char*>(face.bytes->data());
    config.FontDataSize = static_cast<int>(face.bytes->size());
    // ImGui copies bytes it does not own into every font added, which for a collection of 20 MB
    // at every size is most of a gigabyte copied per build; marked as owned it takes the pointer.
    // release_font_bytes() hands them back before the atlas could free them.
    config.FontDataOwnedByAtlas = true;
    config.FontNo = face.index;
    config.SizePixels = pixels;
    config.OversampleH = 2;
    config.OversampleV = 1;
    config.PixelSnapH = false;
    config.MergeMode = merge;
    return config;
}

// One font: the text face with the always-loaded ranges and the wanted characters it has itself,
// then the symbol faces for the always-loaded signs it lacks, then each face for other scripts
// with the characters chosen for it.
ImFont* add_font(const FaceStack& stack, float pixels, const ImWchar* all_ranges) {
    ImGuiIO& io = ImGui::GetIO();
    if (!stack.text) {
        ImFontConfig config;
        config.SizePixels = pixels;
        return io.Fonts->AddFontDefault(&config);
    }
    ImFontConfig text = config_for(*stack.text, pixels, false);
    text.GlyphRanges = all_ranges;
    ImFont* font = io.Fonts->AddFont(&text);
    const float em_pixels = pixels * em_share(bytes_of(*stack.text), stack.text->index);
    const auto merged_pixels = [em_pixels](const SystemFontFace& face) {
        return em_pixels / em_share(bytes_of(face), face.index);
    };
    for (const SystemFontFace& symbol : stack.symbols) {
        ImFontConfig config = config_for(symbol, merged_pixels(symbol), true);
        config.GlyphRanges = ALWAYS_LOADED_RANGES;
        io.Fonts->AddFont(&config);
    }
    for (const MergedFace& script : stack.scripts) {
        ImFontConfig config = config_for(script.face, merged_pixels(script.face), true);
        config.GlyphRanges = script.ranges;
        io.Fonts->AddFont(&config);
    }
    return font;
}

// The system font bytes belong to fonts_system and live as long as the program; the atlas must
// neither free them when cleared nor when destroyed.
void release_font_bytes() {
    ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
    for (ImFontConfig& config : atlas.ConfigData) {
        if (system_bytes().count(config.FontData) != 0) config.FontDataOwnedByAtlas = false;
    }
}

// The text faces' ranges: the always-loaded ones and the wanted characters.
std::vector<ImWchar>& all_ranges() {
    static std::vector<ImWchar> r;
    return r;
}

}  // namespace

const GlyphSet& atlas_glyphs() { return wanted_glyphs(); }

void set_atlas_glyphs(GlyphSet glyphs) { wanted_glyphs() = std::move(glyphs); }

void load_fonts(float scale) {
    ImGuiIO& io = ImGui::GetIO();
    io.Fonts->Clear();
    // Rows as many as the glyphs fill rather than the next power of two, which would double it.
    io.Fonts->Flags |= ImFontAtlasFlags_NoPowerOfTwoHeight;
    loaded().clear();

    std::vector<ImWchar>& all = all_ranges();
    all.clear();
    for (const ImWchar* c = ALWAYS_LOADED_RANGES; *c != 0; ++c) all.push_back(*c);
    const std::vector<ImWchar> wanted = wanted_glyphs().ranges();
    all.insert(all.end(), wanted.begin(), wanted.end());  // ends with the wanted list's 0

    range_lists().clear();
    const FaceStack regular = face_stack(FontFace::Regular, wanted_glyphs());
    const FaceStack bold = face_stack(FontFace::Bold, wanted_glyphs());
    const FaceStack mono = face_stack(FontFace::Mono, wanted_glyphs());
    const auto add = [&](const FaceStack& stack, float points) {
        return add_font(stack, points * scale, all.data());
    };

    // The body font first: ImGui draws with the atlas's first font unless told otherwise.
    loaded().push_back({FontFace::Regular, BODY_SIZE, add(regular, BODY_SIZE)});
    for (float points : SIZES) {
        if (points != BODY_SIZE) loaded().push_back({FontFace::Regular, points, add(regular, points)});
    }
    for (float points : SIZES) loaded().push_back({FontFace::Bold, points, add(bold, points)});
    for (float points : MONO_SIZES) loaded().push_back({FontFace::Mono, points, add(mono, points)});
    release_font_bytes();
    io.FontDefault = loaded().front().font;
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
}

ImFont* font(FontFace face, float points) {
    ImFont* best = nullptr;
    float best_distance = 0;
    for (const LoadedFont& f : loaded()) {
        if (f.face != face) continue;
        const float distance = std::fabs(f.points - points);
        if (best == nullptr || distance < best_distance) {
            best = f.font;
            best_distance = distance;
        }
    }
    return best != nullptr ? best : ImGui::GetFont();
}

bool font_has_glyph(ImFont* font, ImWchar c) {
    return font != nullptr && font->FindGlyphNoFallback(c) != nullptr;
}

}  // namespace qm
