#include "ui/fonts.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <set>
#include <vector>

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

// The faces one font is made of, first to last: the text face, then the faces merged behind it.
struct FaceStack {
    std::optional<SystemFontFace> text;
    std::vector<SystemFontFace> symbols;
    std::vector<SystemFontFace> scripts;
};

FaceStack face_stack(FontFace face, bool other_scripts) {
    FaceStack stack{system_text_face(face), system_symbol_faces(face), {}};
    if (other_scripts) stack.scripts = system_script_faces(face);
    return stack;
}

std::uint32_t read_be(const std::vector<char>& d, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v = (v << 8) | static_cast<unsigned char>(d[at + i]);
    return v;
}

// The face's em as a share of the height ImGui sizes a font by (the hhea ascent minus descent).
// Faces differ a lot in it (a CJK face's line is much taller than its em), so faces merged behind
// the text face are sized to the same em, not the same line, or their glyphs come out small.
float em_share(const SystemFontFace& face) {
    const std::vector<char>& d = *face.bytes;
    std::size_t font = 0;
    if (d.size() >= 12 && std::memcmp(d.data(), "ttcf", 4) == 0) {
        const std::size_t entry = 12 + 4 * static_cast<std::size_t>(face.index);
        if (entry + 4 > d.size()) return 1.0f;
        font = read_be(d, entry, 4);
    }
    if (font + 12 > d.size()) return 1.0f;
    const std::size_t tables = read_be(d, font + 4, 2);
    std::uint32_t units = 0;
    int ascent = 0, descent = 0;
    for (std::size_t i = 0; i < tables; ++i) {
        const std::size_t record = font + 12 + 16 * i;
        if (record + 16 > d.size()) return 1.0f;
        const std::size_t at = read_be(d, record + 8, 4);
        if (std::memcmp(d.data() + record, "head", 4) == 0 && at + 20 <= d.size()) {
            units = read_be(d, at + 18, 2);
        } else if (std::memcmp(d.data() + record, "hhea", 4) == 0 && at + 8 <= d.size()) {
            ascent = static_cast<std::int16_t>(read_be(d, at + 4, 2));
            descent = static_cast<std::int16_t>(read_be(d, at + 6, 2));
        }
    }
    if (units == 0 || ascent - descent <= 0) return 1.0f;
    return static_cast<float>(units) / static_cast<float>(ascent - descent);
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
// then each merged face filling in, first come first served, what the faces before it lack.
ImFont* add_font(const FaceStack& stack, float pixels, const ImWchar* all_ranges,
                 const ImWchar* wanted_ranges) {
    ImGuiIO& io = ImGui::GetIO();
    if (!stack.text) {
        ImFontConfig config;
        config.SizePixels = pixels;
        return io.Fonts->AddFontDefault(&config);
    }
    ImFontConfig text = config_for(*stack.text, pixels, false);
    text.GlyphRanges = all_ranges;
    ImFont* font = io.Fonts->AddFont(&text);
    const float em_pixels = pixels * em_share(*stack.text);
    const auto merged_pixels = [em_pixels](const SystemFontFace& face) {
        return em_pixels / em_share(face);
    };
    for (const SystemFontFace& symbol : stack.symbols) {
        ImFontConfig config = config_for(symbol, merged_pixels(symbol), true);
        config.GlyphRanges = ALWAYS_LOADED_RANGES;
        io.Fonts->AddFont(&config);
    }
    if (wanted_ranges != nullptr && wanted_ranges[0] != 0) {
        for (const SystemFontFace& script : stack.scripts) {
            ImFontConfig config = config_for(script, merged_pixels(script), true);
            config.GlyphRanges = wanted_ranges;
            io.Fonts->AddFont(&config);
        }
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

// Range lists must outlive the atlas's build; they are rebuilt with it.
struct Ranges {
    std::vector<ImWchar> all;     // always-loaded ranges and the wanted characters
    std::vector<ImWchar> wanted;  // the wanted characters alone
};

Ranges& ranges() {
    static Ranges r;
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

    Ranges& r = ranges();
    r.wanted = wanted_glyphs().ranges();
    r.all.clear();
    for (const ImWchar* c = ALWAYS_LOADED_RANGES; *c != 0; ++c) r.all.push_back(*c);
    r.all.insert(r.all.end(), r.wanted.begin(), r.wanted.end());  // ends with the wanted list's 0

    const bool other_scripts = !wanted_glyphs().empty();
    const FaceStack regular = face_stack(FontFace::Regular, other_scripts);
    const FaceStack bold = face_stack(FontFace::Bold, other_scripts);
    const FaceStack mono = face_stack(FontFace::Mono, other_scripts);
    const auto add = [&](const FaceStack& stack, float points) {
        return add_font(stack, points * scale, r.all.data(), r.wanted.data());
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
