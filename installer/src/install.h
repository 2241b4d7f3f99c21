#pragma once
// Installs or updates the application for the current user: the folder, the application image,
// the uninstaller (a copy of the running setup), the shortcuts and the installed-apps entry.
#include <cstddef>
#include <span>
#include <string>

#include "common/result.h"

namespace qm::setup {

// The application's executable image exactly as built, written out without a copy.
using AppImage = std::span<const unsigned char>;

// The folder the setup proposes: %LOCALAPPDATA%\Programs\Quillmoor.
std::string default_install_folder();

// True when the two paths name the same file, compared component by component as text.
bool same_path(const std::string& a, const std::string& b);

// Stops at the first failing step and leaves what earlier steps wrote. On success the path of the
// installed application executable; otherwise one message for the user.
Result<std::string> install(const std::string& folder, bool start_menu, bool desktop,
                            AppImage app_image);

}  // namespace qm::setup
