#include "pages/start_reason.h"

namespace qm {

std::optional<std::string> start_block_reason(bool operation_running, const Inventory* inventory,
                                              bool listing_stale) {
    if (operation_running) return std::string(WAIT_FOR_OPERATION_REASON);
    if (listing_stale) return std::string(WAIT_FOR_LISTING_REASON);
    if (!inventory || !inventory->admin) return std::string(NEEDS_ADMIN_REASON);
    return std::nullopt;
}

}  // namespace qm
