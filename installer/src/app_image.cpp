#include "app_image.h"

extern "C" const unsigned char APP_IMAGE[];
extern "C" const unsigned char APP_IMAGE_end[];

namespace qm::setup {

AppImage app_image() {
    return AppImage(APP_IMAGE, static_cast<std::size_t>(APP_IMAGE_end - APP_IMAGE));
}

}  // namespace qm::setup
