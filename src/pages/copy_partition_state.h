#pragma once
// What the Copy-a-partition page keeps between frames, page switches and listings. Disks and
// partitions are held by their Windows numbers, and beside each number what the user saw of it, so
// that after a listing each choice is found again by what it is (model/choice.h).
#include <cstdint>
#include <optional>

#include "model/choice.h"

namespace qm {

struct CopyPartitionState {
    std::optional<std::uint32_t> source_disk;       // the first listed disk once disks are listed
    std::optional<std::uint32_t> source_partition;
    std::optional<std::uint32_t> dest_disk;         // follows the source disk while it is none
    std::optional<std::uint32_t> dest_partition;
    DiskSeen source_disk_seen;
    PartitionSeen source_partition_seen;
    DiskSeen dest_disk_seen;
    PartitionSeen dest_partition_seen;
    bool format_first = true;
    bool bootable = false;
    bool snap = true;
};

}  // namespace qm
