#include "model/disk.h"

namespace qm {

const Disk* find_disk(const Inventory& inventory, std::uint32_t number) {
    for (const Disk& disk : inventory.disks) {
        if (disk.number == number) return &disk;
    }
    return nullptr;
}

const Partition* find_partition(const Disk& disk, std::uint32_t number) {
    for (const Partition& partition : disk.partitions) {
        if (partition.number == number) return &partition;
    }
    return nullptr;
}

const Partition* find_partition(const Inventory& inventory, std::uint32_t disk,
                                std::uint32_t number) {
    const Disk* found = find_disk(inventory, disk);
    return found ? find_partition(*found, number) : nullptr;
}

}  // namespace qm
