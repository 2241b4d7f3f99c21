#pragma once
// The partition copy as an operation: its title and the Invoke-PartitionCopy body.
#include <cstdint>
#include <string>

#include "model/identity.h"

namespace qm {

struct PartitionCopyRequest {
    std::uint32_t source_disk = 0;
    std::uint32_t source_partition = 0;
    std::uint32_t dest_disk = 0;
    std::uint32_t dest_partition = 0;
    bool format_first = true;
    std::string fs;     // the source's file system, used when formatting the destination
    std::string label;  // the source's label
    bool bootable = false;
    bool snap = true;
    // Both partitions as the user chose them (identity_guard.h); checked before anything changes.
    PartitionIdentity source_seen;
    PartitionIdentity dest_seen;
};

// "Copying partition 2 to disk 1 partition 3"
std::string partition_copy_title(const PartitionCopyRequest& request);

std::string partition_copy_body(const PartitionCopyRequest& request);

}  // namespace qm
