#include "app/window_options.h"

#include "common/product.h"

namespace qm {

WindowOptions window_options(const StartOptions& options) {
    WindowOptions w;
    w.title = std::string(PRODUCT_NAME) + " " + PRODUCT_VERSION;
    if (options.size) {
        w.width = options.size->width;
        w.height = options.size->height;
    }
    return w;
}

}  // namespace qm
