#pragma once
// Why a page may not start a disk change right now, whatever the user chose. Every page that
// starts an operation asks the same two questions in the same order.
#include <optional>
#include <string>

#include "model/disk.h"

namespace qm {

inline constexpr const char* WAIT_FOR_OPERATION_REASON = "Wait for the current operation to finish.";
inline constexpr const char* NEEDS_ADMIN_REASON =
    "Needs administrator rights: use \"Restart as administrator\" at the top.";

// An operation that runs and has not finished; then no disk list or no administrator rights.
std::optional<std::string> start_block_reason(bool operation_running, const Inventory* inventory);

}  // namespace qm
