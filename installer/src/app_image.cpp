#include "app_image.h"

extern "C" const unsigned char APP_IMAGE[];
extern "C" const unsigned char APP_IMAGE_end[];
extern "C" const unsigned char CLI_IMAGE[];
extern "C" const unsigned char CLI_IMAGE_end[];

namespace qm::setup {

AppImage app_image() {
    return AppImage(APP_IMAGE, static_cast<std::size_t>(APP_IMAGE_end - APP_IMAGE));
}

AppImage cli_image() {
    return AppImage(CLI_IMAGE, static_cast<std::size_t>(CLI_IMAGE_end - CLI_IMAGE));
}

SetupImages setup_images() { return SetupImages{app_image(), cli_image()}; }

}  // namespace qm::setup
