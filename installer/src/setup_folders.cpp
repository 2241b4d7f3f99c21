#include "setup_folders.h"

#include "common/product.h"
#include "common/text.h"
#include "platform/system.h"

namespace qm::setup {

std::string default_install_folder_from(const std::optional<std::string>& local_app_data) {
    const std::string base = local_app_data ? *local_app_data : "C:\\Users\\Public";
    return join_path(join_path(base, "Programs"), PRODUCT_NAME);
}

std::optional<std::string> app_data_folder_from(const std::optional<std::string>& local_app_data) {
    if (!local_app_data || local_app_data->empty()) return std::nullopt;
    return join_path(*local_app_data, PRODUCT_NAME);
}

SetupFolders work_out_folders(const SetupOptions& options, const FolderFacts& facts) {
    SetupFolders folders;
    folders.existing_install = facts.existing_install;
    folders.location_error = facts.location_error;
    if (options.folder_argument) folders.install_folder = *options.folder_argument;
    else if (facts.existing_install) folders.install_folder = *facts.existing_install;
    else folders.install_folder = facts.default_folder;

    // The installed uninstaller removes the folder it lives in, whatever the registry says.
    if (facts.executable_path &&
        ascii_iequals(file_name(*facts.executable_path), UNINSTALLER_NAME)) {
        folders.uninstall_folder = parent_folder(*facts.executable_path);
    } else if (facts.existing_install) {
        folders.uninstall_folder = *facts.existing_install;
    } else if (facts.location_error) {
        folders.uninstall_folder.clear();  // installed somewhere, but where cannot be read
    } else {
        folders.uninstall_folder = facts.default_folder;
    }
    return folders;
}

}  // namespace qm::setup
