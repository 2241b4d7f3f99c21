#pragma once
// How the setup's entry carries out its modes: the silent install and removal, and the wizard's
// actions, whose removal leaves the delayed delete of the uninstaller for the moment the window
// has closed (a user may read the last page for as long as they like).
#include <optional>
#include <string>

#include "common/result.h"
#include "install.h"
#include "setup_folders.h"
#include "setup_options.h"
#include "wizard.h"

namespace qm::setup {

struct SetupRun {
    std::optional<std::string> pending_delete;  // the delayed delete a wizard removal left
};

// The process exit code of a silent run: 0 on success, 1 on failure.
int run_silent(const SetupOptions& options, const SetupFolders& folders, const SetupImages& images);

// The wizard's real actions. A removal keeps its delayed delete in `run` instead of starting it.
WizardActions wizard_actions(SetupRun& run, const SetupFolders& folders, const SetupImages& images);

// Called once the wizard's window has closed: starts the delayed delete a removal left, if any.
void finish_wizard(SetupRun& run);

}  // namespace qm::setup
