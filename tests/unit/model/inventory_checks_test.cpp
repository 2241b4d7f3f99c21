// Listings that break what a disk can be: left out or cut to the disk, each with a warning.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "model/disk_map.h"
#include "model/inventory_checks.h"

namespace qm {
namespace {

constexpr std::uint64_t MB = 1ULL << 20;
constexpr std::uint64_t MAX = std::numeric_limits<std::uint64_t>::max();

Partition partition(std::uint32_t disk, std::uint32_t number, std::uint64_t offset,
                    std::uint64_t size) {
    Partition p;
    p.disk = disk;
    p.number = number;
    p.offset = offset;
    p.size = size;
    return p;
}

Disk disk(std::uint32_t number, std::uint64_t size, std::vector<Partition> partitions) {
    Disk d;
    d.number = number;
    d.size = size;
    d.friendly_name = "Disk " + std::to_string(number);
    d.partitions = std::move(partitions);
    return d;
}

TEST(TidyInventory, LeavesOutOrCutsWhatCannotBeShownTruthfully) {
    Inventory inventory;
    inventory.disks = {
        disk(0, 1000 * MB, {partition(0, 1, MB, 100 * MB),
                            partition(0, 1, 200 * MB, 100 * MB),    // number again
                            partition(0, 2, 900 * MB, 500 * MB),    // past the end
                            partition(0, 3, 2000 * MB, 10 * MB),    // beyond the end
                            partition(0, 4, 500 * MB, MAX)}),       // absurd size
        disk(1, 500 * MB, {partition(1, 1, MB, 100 * MB)}),
        disk(0, 64 * MB, {}),                                          // number again
        disk(2, 0, {partition(2, 1, MB, 100 * MB)}),                 // no media: nothing to measure
    };
    inventory.disks[0].allocated = MAX;

    const std::vector<std::string> warnings = tidy_inventory(inventory);
    EXPECT_EQ(warnings, (std::vector<std::string>{
                            "Disk 0 lists partition 1 more than once; only its first record is shown.",
                            "Partition 2 of disk 0 runs past the end of the disk; it is shown up to "
                            "the disk's end.",
                            "Partition 3 of disk 0 starts beyond the end of the disk and is left out.",
                            "Partition 4 of disk 0 runs past the end of the disk; it is shown up to "
                            "the disk's end.",
                            "Windows listed disk 0 more than once; only its first record is shown.",
                        }));

    ASSERT_EQ(inventory.disks.size(), 3u);
    const Disk& first = inventory.disks[0];
    EXPECT_EQ(first.size, 1000 * MB);  // the first record of disk 0 stays
    EXPECT_EQ(first.allocated, first.size);
    ASSERT_EQ(first.partitions.size(), 3u);
    EXPECT_EQ(first.partitions[0].offset, MB);
    EXPECT_EQ(first.partitions[1].size, 100 * MB);
    EXPECT_EQ(first.partitions[2].size, 500 * MB);
    // Every block of the map now lies on the disk.
    for (const MapSegment& s : disk_segments(first)) {
        EXPECT_LE(s.offset, first.size);
        EXPECT_LE(s.size, first.size - s.offset);
    }
    EXPECT_EQ(inventory.disks[2].partitions.size(), 1u);
}

TEST(TidyInventory, ASoundListingIsLeftAsItIs) {
    Inventory inventory;
    inventory.disks = {disk(0, 1000 * MB, {partition(0, 1, MB, 999 * MB)}),
                       disk(1, 500 * MB, {})};
    const Inventory before = inventory;
    EXPECT_TRUE(tidy_inventory(inventory).empty());
    ASSERT_EQ(inventory.disks.size(), 2u);
    EXPECT_EQ(inventory.disks[0].partitions[0].size, before.disks[0].partitions[0].size);
}

}  // namespace
}  // namespace qm
