// The setup's entry: read the command line, work out the folders, then install or remove silently
// or open the wizard.
#include "app_image.h"
#include "install.h"
#include "platform/process.h"
#include "platform/system.h"
#include "setup_folders.h"
#include "setup_options.h"
#include "setup_tools.h"
#include "setup_window.h"
#include "uninstall.h"
#include "wizard.h"

using namespace qm;
using namespace qm::setup;

namespace {

SetupFolders find_folders(const SetupOptions& options) {
    FolderFacts facts;
    if (Result<std::string> self = current_executable_path()) facts.executable_path = *self;
    facts.existing_install = query_install_location();
    facts.default_folder = default_install_folder();
    return work_out_folders(options, facts);
}

void start_application(const std::string& app_path) {
    // A window of its own, not waited for; a failure to start is not reported.
    const std::string folder = parent_folder(app_path);
    spawn_detached_in(app_path, {}, folder.empty() ? "." : folder, Window::Shown);
}

}  // namespace

int main(int argc, char** argv) {
    const SetupOptions options = parse_setup_arguments(command_line_arguments(argc, argv));
    const SetupFolders folders = find_folders(options);

    if (options.silent) {
        // A silent install makes the Start-menu shortcut only.
        const bool ok = options.uninstall
                            ? uninstall(folders.uninstall_folder).ok()
                            : install(folders.install_folder, true, false, app_image()).ok();
        return ok ? 0 : 1;
    }

    WizardActions actions;
    actions.install = [](const std::string& folder, bool start_menu, bool desktop) {
        return install(folder, start_menu, desktop, app_image());
    };
    actions.uninstall = [](const std::string& folder) { return uninstall(folder); };
    actions.default_folder = [] { return default_install_folder(); };
    actions.start_app = start_application;
    return run_wizard_window(make_wizard(options, folders), options, actions);
}
