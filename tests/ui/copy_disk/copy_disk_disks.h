#pragma once
// Disks for the Copy-a-disk page's tests, shaped like a PC's: a GPT Windows disk (EFI, reserved,
// C:, recovery), a GPT data disk, an MBR stick, a new RAW 2 TB disk and an empty card reader.
#include <cstdint>
#include <optional>
#include <string>

#include "engine/partition_choices.h"
#include "model/disk.h"

namespace qm::test {

inline constexpr std::uint64_t MB = 1048576;
inline constexpr std::uint64_t GB = 1024 * MB;

inline Partition partition(std::uint32_t disk, std::uint32_t number, std::uint64_t offset_mb,
                           std::uint64_t size_mb, std::string_view gpt_type, std::string fs = "",
                           std::uint64_t used_mb = 0) {
    Partition p;
    p.disk = disk;
    p.number = number;
    p.offset = offset_mb * MB;
    p.size = size_mb * MB;
    p.gpt_type = std::string(gpt_type);
    p.file_system = std::move(fs);
    if (!p.file_system.empty()) {
        p.volume_size = p.size;
        p.free = p.size - used_mb * MB;
    }
    return p;
}

inline Disk windows_disk() {
    Disk d;
    d.number = 0;
    d.friendly_name = "NVMe System";
    d.size = 488378 * MB;  // 476.9 GB
    d.style = "GPT";
    d.is_boot = d.is_system = true;
    d.sector = 512;
    d.partitions.push_back(partition(0, 1, 1, 260, GPT_TYPE_ESP, "FAT32", 32));
    d.partitions.push_back(partition(0, 2, 261, 16, GPT_TYPE_MSR));
    Partition c = partition(0, 3, 277, 487076, GPT_TYPE_BASIC, "NTFS", 98304);
    c.letter = 'C';
    c.label = "Windows";
    c.is_boot = true;
    c.has_windows = true;
    d.partitions.push_back(c);
    d.partitions.push_back(partition(0, 4, 487353, 1024, GPT_TYPE_RECOVERY, "NTFS", 650));
    return d;
}

inline Disk data_disk() {
    Disk d;
    d.number = 1;
    d.friendly_name = "  Samsung SSD  ";
    d.size = 953869 * MB;
    d.style = "GPT";
    d.sector = 512;
    d.partitions.push_back(partition(1, 1, 1, 16, GPT_TYPE_MSR));
    Partition data = partition(1, 2, 17, 953850, GPT_TYPE_BASIC, "NTFS", 256000);
    data.letter = 'D';
    data.label = "Data";
    d.partitions.push_back(data);
    // A partition Windows cannot read: nothing to copy from it.
    d.partitions.push_back(partition(1, 3, 953867, 1, "{0fc63daf-8483-4772-8e79-3d69d8477de4}"));
    return d;
}

inline Disk mbr_stick() {
    Disk d;
    d.number = 2;
    d.friendly_name = "";
    d.model = "DataTraveler";
    d.size = 29568 * MB;
    d.style = "mbr";  // Windows' case is not to be relied on
    d.sector = 512;
    Partition p;
    p.disk = 2;
    p.number = 1;
    p.offset = MB;
    p.size = 29566 * MB;
    p.mbr_type = 0x0C;
    p.file_system = "FAT32";
    p.label = "STICK";
    p.letter = 'E';
    p.volume_size = p.size;
    p.free = p.size - 1536 * MB;
    d.partitions.push_back(p);
    return d;
}

inline Disk raw_disk(std::uint32_t number = 3, std::uint64_t size = 2000398934016) {
    Disk d;
    d.number = number;
    d.friendly_name = "ST2000DM008";
    d.size = size;
    d.style = "RAW";
    d.sector = 512;
    return d;
}

inline Disk card_reader() {
    Disk d;
    d.number = 4;
    d.friendly_name = "SD/MMC Reader";
    d.style = "RAW";
    return d;
}

inline Inventory pc_inventory(bool admin = true) {
    Inventory inventory;
    inventory.admin = admin;
    inventory.disks = {windows_disk(), data_disk(), mbr_stick(), raw_disk(), card_reader()};
    return inventory;
}

}  // namespace qm::test
