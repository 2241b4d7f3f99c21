#include "model/inventory_checks.h"

#include <algorithm>
#include <unordered_set>

namespace qm {
namespace {

std::string partition_name(const Disk& disk, const Partition& p) {
    return "Partition " + std::to_string(p.number) + " of disk " + std::to_string(disk.number);
}

void tidy_partitions(Disk& disk, std::vector<std::string>& warnings) {
    std::unordered_set<std::uint32_t> seen;
    std::vector<Partition> kept;
    kept.reserve(disk.partitions.size());
    for (Partition& p : disk.partitions) {
        if (!seen.insert(p.number).second) {
            warnings.push_back("Disk " + std::to_string(disk.number) + " lists partition " +
                               std::to_string(p.number) +
                               " more than once; only its first record is shown.");
            continue;
        }
        // A disk without media reports no size; its partitions cannot be measured against it.
        if (disk.size > 0) {
            if (p.offset >= disk.size) {
                warnings.push_back(partition_name(disk, p) +
                                   " starts beyond the end of the disk and is left out.");
                continue;
            }
            if (p.size > disk.size - p.offset) {
                p.size = disk.size - p.offset;
                warnings.push_back(partition_name(disk, p) +
                                   " runs past the end of the disk; it is shown up to the disk's end.");
            }
        }
        kept.push_back(std::move(p));
    }
    disk.partitions = std::move(kept);
    if (disk.size > 0) disk.allocated = std::min(disk.allocated, disk.size);
}

}  // namespace

std::vector<std::string> tidy_inventory(Inventory& inventory) {
    std::vector<std::string> warnings;
    std::unordered_set<std::uint32_t> seen;
    std::vector<Disk> kept;
    kept.reserve(inventory.disks.size());
    for (Disk& disk : inventory.disks) {
        if (!seen.insert(disk.number).second) {
            warnings.push_back("Windows listed disk " + std::to_string(disk.number) +
                               " more than once; only its first record is shown.");
            continue;
        }
        tidy_partitions(disk, warnings);
        kept.push_back(std::move(disk));
    }
    inventory.disks = std::move(kept);
    return warnings;
}

}  // namespace qm
