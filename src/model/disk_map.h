#pragma once
// A disk seen as a row of blocks: its partitions and the unallocated extents between them.
#include <cstdint>
#include <vector>

#include "model/disk.h"

namespace qm {

inline constexpr std::uint64_t MIB = 1048576;

// One block of a disk map: a partition of the disk, or an unallocated extent. For a partition,
// offset and size are the partition's. The partition pointer refers into the Disk the segments
// were built from and is valid as long as that Disk is.
struct MapSegment {
    const Partition* partition = nullptr;  // nullptr for an unallocated extent
    std::uint64_t offset = 0;
    std::uint64_t size = 0;

    bool is_unallocated() const { return partition == nullptr; }
};

// What a map has selected: nothing, a partition (by disk and partition number), or an
// unallocated extent (by offset and size). Numbers, not positions, so it survives a reload.
struct MapSelection {
    enum class Kind { None, Partition, Unallocated };

    Kind kind = Kind::None;
    std::uint32_t disk = 0;       // Partition only
    std::uint32_t partition = 0;  // Partition only
    std::uint64_t offset = 0;     // Unallocated only
    std::uint64_t size = 0;       // Unallocated only

    static MapSelection none() { return {}; }
    static MapSelection of_partition(std::uint32_t disk, std::uint32_t partition) {
        return {Kind::Partition, disk, partition, 0, 0};
    }
    static MapSelection of_extent(std::uint64_t offset, std::uint64_t size) {
        return {Kind::Unallocated, 0, 0, offset, size};
    }
    bool is_none() const { return kind == Kind::None; }

    friend bool operator==(const MapSelection& a, const MapSelection& b) {
        if (a.kind != b.kind) return false;
        switch (a.kind) {
            case Kind::None: return true;
            case Kind::Partition: return a.disk == b.disk && a.partition == b.partition;
            case Kind::Unallocated: return a.offset == b.offset && a.size == b.size;
        }
        return false;
    }
};

// The selection that clicking this segment makes.
MapSelection selection_of(const MapSegment& segment);

// The disk's partitions in offset order with the unallocated extents between them. The first and
// the last MiB of the disk are never offered as free space, and gaps of 1 MiB or less are left
// out: Windows aligns partitions to 1 MiB, so such gaps are alignment, not usable space.
std::vector<MapSegment> disk_segments(const Disk& disk);

}  // namespace qm
