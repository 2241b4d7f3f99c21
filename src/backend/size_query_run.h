#pragma once
// Asks Windows how far a partition can shrink or grow: runs the engine's query text as a short
// PowerShell process and reads its reply. Blocks until PowerShell has ended, so the window calls
// it on a worker thread and hands the answer over a channel.
#include <cstdint>

#include "engine/size_query.h"

namespace qm {

// The smallest and largest size in bytes, or the error text to show after "The partition could
// not be resized: ". Never throws.
Result<SupportedSize> query_supported_size(std::uint32_t disk, std::uint32_t partition);

}  // namespace qm
