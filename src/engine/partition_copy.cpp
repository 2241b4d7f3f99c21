#include "engine/partition_copy.h"

#include "common/powershell_text.h"
#include "engine/identity_guard.h"

namespace qm {

std::string partition_copy_title(const PartitionCopyRequest& r) {
    return "Copying partition " + std::to_string(r.source_partition) + " to disk " +
           std::to_string(r.dest_disk) + " partition " + std::to_string(r.dest_partition);
}

std::string partition_copy_body(const PartitionCopyRequest& r) {
    return partition_guard_lines(r.dest_disk, r.dest_partition, r.dest_seen) +
           partition_guard_lines(r.source_disk, r.source_partition, r.source_seen) +
           "Invoke-PartitionCopy " + std::to_string(r.source_disk) + " " +
           std::to_string(r.source_partition) + " " + std::to_string(r.dest_disk) + " " +
           std::to_string(r.dest_partition) + " " + powershell_bool(r.format_first) + " " +
           quote_for_powershell(r.fs) + " " + quote_for_powershell(r.label) + " " +
           powershell_bool(r.bootable) + " " + powershell_bool(r.snap) + "\n";
}

}  // namespace qm
