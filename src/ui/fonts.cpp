#include "ui/fonts.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/system.h"

namespace qm {
namespace {

// Every size the window draws text at, in logical points.
constexpr float SIZES[] = {11.5f, 12.0f, 12.5f, 13.0f, 13.5f, 14.0f, 14.5f, 15.0f,
                           15.5f, 16.5f, 18.0f, 19.0f, 20.0f, 22.0f, 26.0f, 28.0f};
constexpr float MONO_SIZES[] = {13.5f};

// Latin with its accents, general punctuation, the heavy check mark of finished steps and the
// replacement character that stands for bytes that were not UTF-8.
constexpr ImWchar GLYPH_RANGES[] = {0x0020, 0x017F, 0x2010, 0x2027, 0x2030, 0x203A,
                                    0x2714, 0x2714, 0xFFFD, 0xFFFD, 0};

struct LoadedFont {
    FontFace face;
    float points;
    ImFont* font;
};

struct FontFiles {
    std::string regular, bold, mono;
};

std::vector<LoadedFont>& loaded() {
    static std::vector<LoadedFont> fonts;
    return fonts;
}

// The bytes of each face file stay alive as long as the program, shared by all sizes of the face,
// so the atlas does not keep one copy per size.
std::vector<std::unique_ptr<std::vector<char>>>& font_data() {
    static std::vector<std::unique_ptr<std::vector<char>>> data;
    return data;
}

FontFiles font_files() {
#ifdef _WIN32
    std::string windows = get_env("WINDIR").value_or("");
    if (windows.empty()) windows = get_env("SystemRoot").value_or("C:\\Windows");
    const std::string folder = join_path(windows, "Fonts");
    return {join_path(folder, "segoeui.ttf"), join_path(folder, "segoeuib.ttf"),
            join_path(folder, "consola.ttf")};
#else
    const std::string folder = "/usr/share/fonts/truetype/dejavu";
    return {folder + "/DejaVuSans.ttf", folder + "/DejaVuSans-Bold.ttf",
            folder + "/DejaVuSansMono.ttf"};
#endif
}

std::vector<char>* read_font(const std::string& path) {
    const std::u8string name(path.begin(), path.end());
    std::ifstream in(std::filesystem::path(name), std::ios::binary);
    if (!in) return nullptr;
    auto bytes = std::make_unique<std::vector<char>>((std::istreambuf_iterator<char>(in)),
                                                     std::istreambuf_iterator<char>());
    if (bytes->empty()) return nullptr;
    font_data().push_back(std::move(bytes));
    return font_data().back().get();
}

ImFont* add_font(std::vector<char>* data, float pixels) {
    ImGuiIO& io = ImGui::GetIO();
    if (data == nullptr) {
        ImFontConfig config;
        config.SizePixels = pixels;
        return io.Fonts->AddFontDefault(&config);
    }
    ImFontConfig config;
    config.FontDataOwnedByAtlas = false;
    config.OversampleH = 2;
    config.OversampleV = 1;
    config.PixelSnapH = false;
    return io.Fonts->AddFontFromMemoryTTF(data->data(), static_cast<int>(data->size()), pixels,
                                          &config, GLYPH_RANGES);
}

}  // namespace

void load_fonts(float scale) {
    ImGuiIO& io = ImGui::GetIO();
    io.Fonts->Clear();
    loaded().clear();
    font_data().clear();

    const FontFiles files = font_files();
    std::vector<char>* regular = read_font(files.regular);
    std::vector<char>* bold = read_font(files.bold);
    std::vector<char>* mono = read_font(files.mono);
    if (bold == nullptr) bold = regular;
    if (mono == nullptr) mono = regular;

    // The body font first: ImGui draws with the atlas's first font unless told otherwise.
    loaded().push_back({FontFace::Regular, BODY_SIZE, add_font(regular, BODY_SIZE * scale)});
    for (float points : SIZES) {
        if (points != BODY_SIZE) {
            loaded().push_back({FontFace::Regular, points, add_font(regular, points * scale)});
        }
    }
    for (float points : SIZES) {
        loaded().push_back({FontFace::Bold, points, add_font(bold, points * scale)});
    }
    for (float points : MONO_SIZES) {
        loaded().push_back({FontFace::Mono, points, add_font(mono, points * scale)});
    }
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
