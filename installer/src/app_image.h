#pragma once
// The application's executable image, linked into the setup byte for byte at build time.
#include "install.h"

namespace qm::setup {

AppImage app_image();

}  // namespace qm::setup
