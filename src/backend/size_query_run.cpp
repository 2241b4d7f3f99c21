#include "backend/size_query_run.h"

#include "backend/script_runner.h"

namespace qm {

Result<SupportedSize> query_supported_size(std::uint32_t disk, std::uint32_t partition) {
    return read_supported_size_reply(run_script_capture(supported_size_command(disk, partition)));
}

}  // namespace qm
