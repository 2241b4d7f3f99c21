#include "model/disk_rules.h"

#include "model/partition_role.h"

namespace qm {

bool is_windows_disk(const Disk& disk) { return disk.is_boot || disk.is_system; }

bool is_critical_partition(const Partition& partition) {
    return partition.is_boot || partition.is_system;
}

std::uint64_t used_bytes(const Partition& partition) {
    if (partition.volume_size == 0 || partition.free >= partition.volume_size) return 0;
    return partition.volume_size - partition.free;
}

std::optional<std::string> effective_file_system(const Partition& partition) {
    if (!partition.file_system.empty()) return partition.file_system;
    if (role_of(partition) == PartitionRole::EfiSystem) return std::string("FAT32");
    return std::nullopt;
}

bool is_copyable(const Partition& partition) {
    if (!partition.file_system.empty()) return true;
    const PartitionRole role = role_of(partition);
    return role == PartitionRole::MicrosoftReserved || role == PartitionRole::EfiSystem;
}

}  // namespace qm
