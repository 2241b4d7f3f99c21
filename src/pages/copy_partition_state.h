#pragma once
// What the Copy-a-partition page keeps between frames, page switches and listings. Disks and
// partitions are held by their Windows numbers so that the choices survive a reload.
#include <cstdint>
#include <optional>

namespace qm {

struct CopyPartitionState {
    std::optional<std::uint32_t> source_disk;       // the first listed disk once disks are listed
    std::optional<std::uint32_t> source_partition;
    std::optional<std::uint32_t> dest_disk;         // follows the source disk while it is none
    std::optional<std::uint32_t> dest_partition;
    bool format_first = true;
    bool bootable = false;
    bool snap = true;
};

}  // namespace qm
