#include "model/disk_map.h"

#include <algorithm>
#include <limits>

namespace qm {

MapSelection selection_of(const MapSegment& segment) {
    if (segment.partition) {
        return MapSelection::of_partition(segment.partition->disk, segment.partition->number);
    }
    return MapSelection::of_extent(segment.offset, segment.size);
}

namespace {

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
    return b > std::numeric_limits<std::uint64_t>::max() - a
               ? std::numeric_limits<std::uint64_t>::max()
               : a + b;
}

// `to` lies more than 1 MiB beyond `from`.
bool gap_beyond_alignment(std::uint64_t from, std::uint64_t to) {
    return to > from && to - from > MIB;
}

}  // namespace

std::vector<MapSegment> disk_segments(const Disk& disk) {
    std::vector<const Partition*> ordered;
    ordered.reserve(disk.partitions.size());
    for (const Partition& partition : disk.partitions) ordered.push_back(&partition);
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const Partition* a, const Partition* b) { return a->offset < b->offset; });

    std::vector<MapSegment> segments;
    segments.reserve(ordered.size() * 2 + 1);
    std::uint64_t cursor = MIB;
    for (const Partition* partition : ordered) {
        if (gap_beyond_alignment(cursor, partition->offset)) {
            segments.push_back({nullptr, cursor, partition->offset - cursor});
        }
        segments.push_back({partition, partition->offset, partition->size});
        // A partition reported inside the previous one must not move the cursor backwards.
        cursor = std::max(cursor, saturating_add(partition->offset, partition->size));
    }
    const std::uint64_t usable_end = disk.size < MIB ? 0 : disk.size - MIB;
    if (gap_beyond_alignment(cursor, usable_end)) {
        segments.push_back({nullptr, cursor, usable_end - cursor});
    }
    return segments;
}

}  // namespace qm
