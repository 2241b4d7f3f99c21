#pragma once
// Small disks and partitions for the dialog tests, built field by field so each test shows the
// facts it depends on.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/partition_choices.h"
#include "model/disk.h"

namespace qm::test {

inline constexpr std::uint64_t MIB = 1048576;
inline constexpr std::uint64_t GIB = MIB * 1024;

inline Partition data_partition(std::uint32_t disk, std::uint32_t number, std::uint64_t offset,
                                std::uint64_t size, std::optional<char> letter = std::nullopt,
                                std::string fs = "NTFS", std::string label = "") {
    Partition p;
    p.disk = disk;
    p.number = number;
    p.offset = offset;
    p.size = size;
    p.gpt_type = std::string(GPT_TYPE_BASIC);
    p.letter = letter;
    p.file_system = std::move(fs);
    p.label = std::move(label);
    p.volume_size = p.file_system.empty() ? 0 : size;
    return p;
}

inline Disk gpt_disk(std::uint32_t number, std::uint64_t size, std::vector<Partition> parts = {}) {
    Disk d;
    d.number = number;
    d.friendly_name = "Disk model " + std::to_string(number);
    d.size = size;
    d.style = "GPT";
    d.partitions = std::move(parts);
    return d;
}

// An inventory whose partitions use these letters (one partition per letter on disk 0).
inline Inventory inventory_using(const std::string& letters) {
    Inventory inv;
    inv.admin = true;
    Disk d = gpt_disk(0, 4096 * GIB);
    std::uint32_t n = 1;
    for (char c : letters) {
        d.partitions.push_back(data_partition(0, n, n * GIB, GIB, c));
        ++n;
    }
    inv.disks.push_back(d);
    return inv;
}

}  // namespace qm::test
