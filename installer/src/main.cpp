// The setup's entry: read the command line, work out the folders, then install or remove silently
// or open the wizard.
#include "app_image.h"
#include "install.h"
#include "platform/system.h"
#include "setup_folders.h"
#include "setup_options.h"
#include "setup_run.h"
#include "setup_tools.h"
#include "setup_window.h"
#include "wizard.h"

using namespace qm;
using namespace qm::setup;

namespace {

SetupFolders find_folders(const SetupOptions& options) {
    FolderFacts facts;
    if (Result<std::string> self = current_executable_path()) facts.executable_path = *self;
    Result<std::optional<std::string>> location = query_install_location();
    if (location) facts.existing_install = *location;
    else facts.location_error = location.error();
    facts.default_folder = default_install_folder();
    return work_out_folders(options, facts);
}

}  // namespace

int main(int argc, char** argv) {
    const SetupOptions options = parse_setup_arguments(command_line_arguments(argc, argv));
    const SetupFolders folders = find_folders(options);
    if (options.silent) return run_silent(options, folders, setup_images());

    SetupRun run;
    const int code = run_wizard_window(make_wizard(options, folders), options,
                                       wizard_actions(run, folders, setup_images()));
    // The uninstaller and its folder go only now that nobody reads the wizard any more.
    finish_wizard(run);
    return code;
}
