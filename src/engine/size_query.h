#pragma once
// The sizes a partition can be resized to, asked of Windows while the resize dialog is open.
// The command and the reading of its reply are pure; the backend's query_supported_size
// (backend/size_query_run.h) runs it.
#include <cstdint>
#include <string>

#include "common/result.h"

namespace qm {

struct SupportedSize {
    std::uint64_t min_bytes = 0;
    std::uint64_t max_bytes = 0;
};

// The command text: prints "<min> <max>", or "ERR " and the message when Windows refuses.
std::string supported_size_command(std::uint32_t disk, std::uint32_t partition);

// Reads what running the command gave: either its standard output or the runner's error text.
Result<SupportedSize> read_supported_size_reply(const Result<std::string>& reply);

}  // namespace qm
