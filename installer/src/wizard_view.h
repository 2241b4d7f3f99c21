#pragma once
// Draws the wizard for one frame: header, page card and button row. Clicks become WizardCommands
// that are carried out after the frame's layout; nothing here decides what a page shows or does.
#include <imgui.h>

#include "wizard.h"
#include "wizard_style.h"

namespace qm::setup {

struct WizardLook {
    WizardFonts fonts;
    ImTextureID logo = nullptr;  // nullptr: the logo's place stays empty
    float scale = 1.0f;
};

// Where this frame put the controls a person clicks, in screen coordinates; a control the page
// does not show keeps an empty rectangle. Headless tests click through these.
struct ControlRect {
    ImVec2 min{0, 0};
    ImVec2 max{0, 0};
    bool shown() const { return max.x > min.x && max.y > min.y; }
    ImVec2 centre() const { return ImVec2((min.x + max.x) / 2, (min.y + max.y) / 2); }
};

struct DrawnControls {
    ControlRect primary, secondary, folder_field, recommended_folder, start_menu, desktop, start_now;
};

void draw_wizard(SetupWizard& wizard, const WizardActions& actions, const WizardLook& look,
                 DrawnControls* drawn = nullptr);

}  // namespace qm::setup
