#pragma once
// Why a page may not start a disk change right now, whatever the user chose. Every page that
// starts an operation asks the same questions in the same order.
#include <optional>
#include <string>

#include "model/disk.h"

namespace qm {

inline constexpr const char* WAIT_FOR_OPERATION_REASON = "Wait for the current operation to finish.";
inline constexpr const char* WAIT_FOR_LISTING_REASON = "Wait for the disk list to refresh.";
inline constexpr const char* NEEDS_ADMIN_REASON =
    "Needs administrator rights: use \"Restart as administrator\" at the top.";

// An operation that runs and has not finished; then a disk list from before the last operation
// ended (`listing_stale`: the one that follows it has not arrived, so the choices may name
// partitions that changed); then no disk list or no administrator rights.
std::optional<std::string> start_block_reason(bool operation_running, const Inventory* inventory,
                                              bool listing_stale);

}  // namespace qm
