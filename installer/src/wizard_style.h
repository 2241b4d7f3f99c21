#pragma once
// The wizard's look in Dear ImGui terms: the dark style with the setup's colours and spacing, and
// the fonts at the setup's text sizes. Sizes are logical points times the window's content scale.
#include <string>

struct ImFont;
struct ImGuiStyle;

namespace qm::setup {

struct WizardFonts {
    ImFont* body = nullptr;     // labels, ordinary buttons, text fields: 13.5
    ImFont* title = nullptr;    // the product name in the header: 24, strong
    ImFont* heading = nullptr;  // page headings: 18, strong
    ImFont* button = nullptr;   // primary buttons: 15, strong
};

struct FontFiles {
    std::string regular;  // empty: the toolkit's built-in font
    std::string bold;
};

// Segoe UI on Windows, DejaVu Sans elsewhere, when the files are there.
FontFiles find_font_files();

// Adds the four fonts to the current context's atlas (which the caller then builds).
WizardFonts load_wizard_fonts(float scale, const FontFiles& files);

void apply_wizard_style(ImGuiStyle& style, float scale);

}  // namespace qm::setup
