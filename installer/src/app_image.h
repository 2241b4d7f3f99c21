#pragma once
// The executables the setup carries, linked into it byte for byte at build time.
#include "install.h"

namespace qm::setup {

AppImage app_image();
AppImage cli_image();

// Both, as the install writes them.
SetupImages setup_images();

}  // namespace qm::setup
