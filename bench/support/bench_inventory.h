#pragma once
// A machine's listing for the benchmarks: disk 0 the Windows disk (EFI, reserved, C:), then GPT
// data disks split into equal NTFS partitions, the first ones lettered as far as letters go.
#include <cstdint>
#include <string>

#include "model/disk.h"

namespace qm::bench {

inline Inventory bench_inventory(int disks, int partitions_per_disk) {
    constexpr std::uint64_t MIB = 1048576;
    Inventory inventory;
    inventory.admin = true;
    inventory.system_drive = "C:";
    char next_letter = 'D';
    for (int d = 0; d < disks; ++d) {
        Disk disk;
        disk.number = static_cast<std::uint32_t>(d);
        disk.friendly_name = "Bench disk " + std::to_string(d);
        disk.model = disk.friendly_name;
        disk.serial = "SN" + std::to_string(100000 + d);
        disk.size = 2000398934016ULL;
        disk.style = "GPT";
        disk.bus = d == 0 ? "NVMe" : "SATA";
        disk.health = "Healthy";
        disk.status = "Online";
        disk.sector = 512;
        disk.physical_sector = 4096;
        disk.location = "Integrated : Adapter 0 : Port " + std::to_string(d);
        const auto add = [&disk](std::uint64_t offset, std::uint64_t size, const char* type,
                                 const char* fs, std::optional<char> letter,
                                 const std::string& label) {
            Partition p;
            p.disk = disk.number;
            p.number = static_cast<std::uint32_t>(disk.partitions.size() + 1);
            p.offset = offset;
            p.size = size;
            p.type_text = "Basic";
            p.gpt_type = type;
            p.letter = letter;
            p.file_system = fs;
            p.label = label;
            if (*fs) {
                p.volume_size = size;
                p.free = size / 3;
                p.volume_health = "Healthy";
            }
            disk.partitions.push_back(p);
            disk.allocated += size;
        };
        if (d == 0) {
            disk.is_boot = disk.is_system = true;
            add(MIB, 260 * MIB, "{c12a7328-f81f-11d2-ba4b-00a0c93ec93b}", "FAT32", std::nullopt, "");
            disk.partitions.back().is_system = true;
            add(261 * MIB, 16 * MIB, "{e3c9e316-0b5c-4db8-817d-f92df00215ae}", "", std::nullopt, "");
            add(277 * MIB, 500000 * MIB, "{ebd0a0a2-b9e5-4433-87c0-68b6b72699c7}", "NTFS", 'C',
                "Windows");
            disk.partitions.back().is_boot = true;
            disk.partitions.back().has_windows = true;
        } else {
            const std::uint64_t each = (disk.size - 2 * MIB) / partitions_per_disk / MIB * MIB;
            for (int i = 0; i < partitions_per_disk; ++i) {
                std::optional<char> letter;
                if (next_letter <= 'Z') letter = next_letter++;
                add(MIB + each * static_cast<std::uint64_t>(i), each,
                    "{ebd0a0a2-b9e5-4433-87c0-68b6b72699c7}", "NTFS", letter,
                    "Data " + std::to_string(d) + "-" + std::to_string(i + 1));
            }
        }
        disk.largest_free = disk.size - MIB - disk.allocated;
        inventory.disks.push_back(std::move(disk));
    }
    return inventory;
}

}  // namespace qm::bench
