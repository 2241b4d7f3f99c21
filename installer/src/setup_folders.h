#pragma once
// The three folders the setup works with, worked out once at start.
#include <optional>
#include <string>

#include "setup_options.h"

namespace qm::setup {

struct SetupFolders {
    std::string install_folder;                   // where an install writes
    std::optional<std::string> existing_install;  // InstallLocation of the installed-apps entry
    std::string uninstall_folder;                 // what an uninstall removes; "" when unknown
    // Set when the installed-apps entry names a folder that could not be read back; an update or
    // a removal that would rely on it stops with this message instead of guessing.
    std::optional<std::string> location_error;
};

// What the folders are worked out from; gathered by the caller so the rules stay pure.
struct FolderFacts {
    std::optional<std::string> executable_path;   // absent when the system could not tell
    std::optional<std::string> existing_install;  // from query_install_location
    std::optional<std::string> location_error;    // query_install_location's error, if any
    std::string default_folder;                   // from default_install_folder
};

// LOCALAPPDATA (or C:\Users\Public when it is not set), then Programs, then the product name.
std::string default_install_folder_from(const std::optional<std::string>& local_app_data);

// The application's own folder for what it keeps between runs (the records of finished disk
// copies): LOCALAPPDATA, then the product name. Nothing when LOCALAPPDATA is not set.
std::optional<std::string> app_data_folder_from(const std::optional<std::string>& local_app_data);

SetupFolders work_out_folders(const SetupOptions& options, const FolderFacts& facts);

}  // namespace qm::setup
