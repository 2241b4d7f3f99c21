#include "wizard_style.h"

#include <imgui.h>

#include "common/palette.h"
#include "platform/files.h"
#include "platform/system.h"

namespace qm::setup {

namespace {

ImVec4 colour(Rgb c) { return ImVec4(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 1.0f); }
ImVec4 colour(int r, int g, int b) { return ImVec4(r / 255.0f, g / 255.0f, b / 255.0f, 1.0f); }

// Latin-1 plus the arrows of "Settings → Apps → Installed apps".
const ImWchar GLYPHS[] = {0x0020, 0x00FF, 0x2190, 0x2193, 0};

ImFont* add_font(const std::string& file, float size) {
    ImGuiIO& io = ImGui::GetIO();
    if (!file.empty()) {
        if (ImFont* font = io.Fonts->AddFontFromFileTTF(file.c_str(), size, nullptr, GLYPHS)) return font;
    }
    ImFontConfig config;
    config.SizePixels = size;
    return io.Fonts->AddFontDefault(&config);
}

}  // namespace

FontFiles find_font_files() {
    FontFiles files;
#ifdef _WIN32
    const std::string fonts = join_path(get_env("WINDIR").value_or("C:\\Windows"), "Fonts");
    const std::string regular = join_path(fonts, "segoeui.ttf");
    const std::string bold = join_path(fonts, "segoeuib.ttf");
#else
    const std::string regular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    const std::string bold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
#endif
    if (path_exists(regular)) {
        files.regular = regular;
        files.bold = path_exists(bold) ? bold : regular;
    }
    return files;
}

WizardFonts load_wizard_fonts(float scale, const FontFiles& files) {
    WizardFonts fonts;
    fonts.body = add_font(files.regular, 13.5f * scale);  // the first font is the default
    fonts.title = add_font(files.bold, 24.0f * scale);
    fonts.heading = add_font(files.bold, 18.0f * scale);
    fonts.button = add_font(files.bold, 15.0f * scale);
    return fonts;
}

void apply_wizard_style(ImGuiStyle& style, float scale) {
    style = ImGuiStyle();
    ImGui::StyleColorsDark(&style);
    style.ItemSpacing = ImVec2(8, 7);
    style.FramePadding = ImVec2(12, 6);
    style.WindowPadding = ImVec2(24, 24);
    style.WindowRounding = 0;
    style.WindowBorderSize = 0;
    style.FrameRounding = 2;
    style.GrabRounding = 2;
    style.ChildRounding = 10;
    style.ChildBorderSize = 1;

    ImVec4* c = style.Colors;
    c[ImGuiCol_Text] = colour(palette::TextMain);
    c[ImGuiCol_WindowBg] = colour(palette::PageFill);
    c[ImGuiCol_ChildBg] = colour(palette::CardFill);
    c[ImGuiCol_Border] = colour(palette::Border);
    c[ImGuiCol_FrameBg] = colour(10, 13, 21);
    c[ImGuiCol_FrameBgHovered] = colour(10, 13, 21);
    c[ImGuiCol_FrameBgActive] = colour(10, 13, 21);
    c[ImGuiCol_Button] = colour(32, 41, 62);
    c[ImGuiCol_ButtonHovered] = colour(70, 70, 70);
    c[ImGuiCol_ButtonActive] = colour(55, 55, 55);
    c[ImGuiCol_CheckMark] = colour(180, 180, 180);
    c[ImGuiCol_TextSelectedBg] = colour(0, 92, 128);
    c[ImGuiCol_NavHighlight] = colour(192, 222, 255);
    style.ScaleAllSizes(scale);
}

}  // namespace qm::setup
