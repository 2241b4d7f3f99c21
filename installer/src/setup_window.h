#pragma once
// The wizard's window: GLFW and OpenGL, the frame loop and the screenshot mode.
#include "setup_options.h"
#include "wizard.h"

namespace qm::setup {

// Runs until the window closes; 0 then, non-zero when no window or OpenGL context could be made.
int run_wizard_window(SetupWizard wizard, const SetupOptions& options, const WizardActions& actions);

}  // namespace qm::setup
