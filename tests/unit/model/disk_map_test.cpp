#include <gtest/gtest.h>

#include "model/disk_map.h"

namespace qm {
namespace {

constexpr std::uint64_t GIB = 1024 * MIB;

Partition at(std::uint32_t number, std::uint64_t offset, std::uint64_t size) {
    Partition p;
    p.disk = 3;
    p.number = number;
    p.offset = offset;
    p.size = size;
    return p;
}

// A segment as (partition number or 0 for unallocated, offset, size), easy to compare.
struct Block {
    std::uint32_t number;
    std::uint64_t offset;
    std::uint64_t size;
    bool operator==(const Block&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Block& b) {
    return os << "{" << b.number << ", " << b.offset << ", " << b.size << "}";
}

std::vector<Block> blocks_of(const Disk& disk) {
    std::vector<Block> out;
    for (const MapSegment& s : disk_segments(disk)) {
        if (s.partition) {
            EXPECT_EQ(s.offset, s.partition->offset);
            EXPECT_EQ(s.size, s.partition->size);
        }
        out.push_back({s.partition ? s.partition->number : 0, s.offset, s.size});
    }
    return out;
}

Disk disk_of(std::uint64_t size, std::vector<Partition> partitions) {
    Disk d;
    d.number = 3;
    d.size = size;
    d.partitions = std::move(partitions);
    return d;
}

TEST(DiskSegments, Table) {
    struct Case {
        const char* what;
        Disk disk;
        std::vector<Block> blocks;
    };
    const Case cases[] = {
        {"empty 10 GiB disk: one extent without the first and last MiB",
         disk_of(10 * GIB, {}), {{0, MIB, 10 * GIB - 2 * MIB}}},
        {"disk of exactly 2 MiB: nothing", disk_of(2 * MIB, {}), {}},
        {"disk of 3 MiB: the 1 MiB in the middle is not more than 1 MiB", disk_of(3 * MIB, {}), {}},
        {"disk of 3 MiB + 1: the middle is just over 1 MiB",
         disk_of(3 * MIB + 1, {}), {{0, MIB, MIB + 1}}},
        {"no media", disk_of(0, {}), {}},
        {"smaller than 1 MiB", disk_of(1000, {}), {}},
        {"gap of exactly 1 MiB is not shown",
         disk_of(4 * MIB, {at(1, MIB, MIB), at(2, 3 * MIB, 0)}),
         {{1, MIB, MIB}, {2, 3 * MIB, 0}}},
        {"gap of 1 MiB + 1 is shown",
         disk_of(10 * MIB, {at(1, MIB, MIB), at(2, 3 * MIB + 1, MIB)}),
         {{1, MIB, MIB}, {0, 2 * MIB, MIB + 1}, {2, 3 * MIB + 1, MIB}, {0, 4 * MIB + 1, 5 * MIB - 1}}},
        {"partitions listed out of order are ordered by offset",
         disk_of(100 * MIB, {at(2, 50 * MIB, 49 * MIB), at(1, MIB, 49 * MIB)}),
         {{1, MIB, 49 * MIB}, {2, 50 * MIB, 49 * MIB}}},
        {"an overlapping partition never moves the cursor back",
         disk_of(100 * MIB, {at(1, MIB, 60 * MIB), at(2, 10 * MIB, 5 * MIB), at(3, 70 * MIB, 29 * MIB)}),
         {{1, MIB, 60 * MIB}, {2, 10 * MIB, 5 * MIB}, {0, 61 * MIB, 9 * MIB}, {3, 70 * MIB, 29 * MIB}}},
        {"a partition inside the first MiB (MBR at sector 63)",
         disk_of(100 * MIB, {at(1, 32256, 99 * MIB)}),
         {{1, 32256, 99 * MIB}}},
        {"a partition reaching past the disk end leaves no extent",
         disk_of(10 * MIB, {at(1, MIB, 20 * MIB)}), {{1, MIB, 20 * MIB}}},
        {"a partition whose end overflows 64 bits",
         disk_of(10 * MIB, {at(1, 3 * MIB, UINT64_MAX)}), {{0, MIB, 2 * MIB}, {1, 3 * MIB, UINT64_MAX}}},
    };
    for (const Case& c : cases) EXPECT_EQ(blocks_of(c.disk), c.blocks) << c.what;
}

TEST(DiskSegments, EqualOffsetsKeepListOrder) {
    const Disk disk = disk_of(10 * MIB, {at(5, MIB, MIB), at(4, MIB, MIB)});
    const std::vector<Block> blocks = blocks_of(disk);
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_EQ(blocks[0].number, 5u);
    EXPECT_EQ(blocks[1].number, 4u);
}

TEST(MapSelection, SegmentsSelectByNumberOrExtent) {
    const Disk disk = disk_of(10 * MIB, {at(2, 4 * MIB, MIB)});
    const std::vector<MapSegment> segments = disk_segments(disk);
    ASSERT_EQ(segments.size(), 3u);
    EXPECT_EQ(selection_of(segments[0]), MapSelection::of_extent(MIB, 3 * MIB));
    EXPECT_EQ(selection_of(segments[1]), MapSelection::of_partition(3, 2));
    EXPECT_NE(selection_of(segments[1]), MapSelection::of_partition(2, 3));
    EXPECT_NE(selection_of(segments[0]), MapSelection::of_extent(MIB, 3 * MIB + 1));
    EXPECT_NE(selection_of(segments[0]), MapSelection::none());
    EXPECT_EQ(MapSelection::none(), MapSelection{});
}

TEST(FindRecords, FirstRecordWithTheNumber) {
    Inventory inventory;
    inventory.disks = {disk_of(1, {at(1, 0, 0)}), disk_of(2, {at(2, 0, 0)})};
    inventory.disks[1].number = 7;
    inventory.disks[1].partitions.push_back(at(2, 5, 5));
    EXPECT_EQ(find_disk(inventory, 3), &inventory.disks[0]);
    EXPECT_EQ(find_disk(inventory, 7), &inventory.disks[1]);
    EXPECT_EQ(find_disk(inventory, 4), nullptr);
    EXPECT_EQ(find_partition(inventory, 7, 2), &inventory.disks[1].partitions[0]);
    EXPECT_EQ(find_partition(inventory, 3, 2), nullptr);
    EXPECT_EQ(find_partition(inventory, 9, 1), nullptr);
}

}  // namespace
}  // namespace qm
