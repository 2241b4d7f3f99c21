#pragma once
// Installs or updates the application for the current user: the folder, the application image,
// the uninstaller (a copy of the running setup), the shortcuts and the installed-apps entry.
#include <cstddef>
#include <span>
#include <string>

#include "common/result.h"

namespace qm::setup {

// An executable image exactly as built, written out without a copy.
using AppImage = std::span<const unsigned char>;

// What the setup carries: the application and the command-line program.
struct SetupImages {
    AppImage app;
    AppImage cli;
};

// The folder the setup proposes: %LOCALAPPDATA%\Programs\Quillmoor.
std::string default_install_folder();

// True when the two paths name the same file, compared component by component as text; on Windows
// ignoring ASCII letter case, as its file systems do.
bool same_path(const std::string& a, const std::string& b);

// A full path: on Windows a drive letter, a colon and a separator, or a UNC path; elsewhere one
// that starts at the root. Anything else would be taken relative to the current folder.
bool is_absolute_folder(const std::string& folder);

// The message for a folder that is not a full path.
std::string not_absolute_message(const std::string& folder);

// Stops at the first failing step and leaves what earlier steps wrote. On success the path of the
// installed application executable; otherwise one message for the user.
Result<std::string> install(const std::string& folder, bool start_menu, bool desktop,
                            const SetupImages& images);

}  // namespace qm::setup
