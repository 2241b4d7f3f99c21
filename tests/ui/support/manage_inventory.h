#pragma once
// A listing for the Manage-disks page's tests: a Windows disk, a data disk with a partition that
// has neither letter nor file system and free space at its end, a disk holding only the Microsoft
// reserved partition, an empty RAW disk and a USB stick.
#include <cstdint>
#include <optional>
#include <string>

#include "model/disk.h"

namespace qm::test {

inline constexpr std::uint64_t MB = 1048576;
inline constexpr std::uint64_t GB = 1024 * MB;

inline constexpr const char* EFI_GUID = "{c12a7328-f81f-11d2-ba4b-00a0c93ec93b}";
inline constexpr const char* MSR_GUID = "{e3c9e316-0b5c-4db8-817d-f92df00215ae}";
inline constexpr const char* RECOVERY_GUID = "{de94bba4-06d1-4d40-a16a-bfd50179d6ac}";
inline constexpr const char* DATA_GUID = "{ebd0a0a2-b9e5-4433-87c0-68b6b72699c7}";

inline Partition gpt_partition(std::uint32_t disk, std::uint32_t number, std::uint64_t offset,
                               std::uint64_t size, const char* type) {
    Partition p;
    p.disk = disk;
    p.number = number;
    p.offset = offset;
    p.size = size;
    p.gpt_type = type;
    return p;
}

inline Partition& with_volume(Partition& p, std::optional<char> letter, const char* fs,
                              const char* label, std::uint64_t free) {
    p.letter = letter;
    p.file_system = fs;
    p.label = label;
    p.volume_size = p.size;
    p.free = free;
    return p;
}

// The free extent at the end of disk 1.
inline constexpr std::uint64_t DISK1_SIZE = 1000 * GB;
inline constexpr std::uint64_t DISK1_FREE_OFFSET = 17 * MB + 500 * GB;
inline constexpr std::uint64_t DISK1_FREE_SIZE = DISK1_SIZE - MB - DISK1_FREE_OFFSET;

inline Inventory manage_inventory(bool admin = true) {
    Inventory inv;
    inv.admin = admin;
    inv.system_drive = "C";

    Disk d0;
    d0.number = 0;
    d0.friendly_name = "System NVMe";
    d0.size = 512 * GB;
    d0.style = "GPT";
    d0.is_boot = d0.is_system = true;
    Partition efi = gpt_partition(0, 1, MB, 260 * MB, EFI_GUID);
    with_volume(efi, std::nullopt, "FAT32", "", 200 * MB).is_system = true;
    Partition msr0 = gpt_partition(0, 2, 261 * MB, 16 * MB, MSR_GUID);
    Partition c = gpt_partition(0, 3, 277 * MB, 510 * GB, DATA_GUID);
    with_volume(c, 'C', "NTFS", "Windows", 300 * GB).is_boot = true;
    c.has_windows = true;
    Partition rec = gpt_partition(0, 4, 277 * MB + 510 * GB, GB, RECOVERY_GUID);
    with_volume(rec, std::nullopt, "NTFS", "", 300 * MB).is_hidden = true;
    d0.partitions = {efi, msr0, c, rec};

    Disk d1;
    d1.number = 1;
    d1.friendly_name = "Data SSD";
    d1.size = DISK1_SIZE;
    d1.style = "GPT";
    Partition msr1 = gpt_partition(1, 1, MB, 16 * MB, MSR_GUID);
    Partition data = gpt_partition(1, 2, 17 * MB, 400 * GB, DATA_GUID);
    with_volume(data, 'D', "NTFS", "Data", 150 * GB);
    Partition blank = gpt_partition(1, 3, 17 * MB + 400 * GB, 100 * GB, DATA_GUID);
    d1.partitions = {msr1, data, blank};

    Disk d2;
    d2.number = 2;
    d2.friendly_name = "Reserved only";
    d2.size = 64 * GB;
    d2.style = "gpt";
    d2.partitions = {gpt_partition(2, 1, MB, 16 * MB, MSR_GUID)};

    Disk d3;
    d3.number = 3;
    d3.friendly_name = "New 2 TB";
    d3.size = 2000 * GB;
    d3.style = "RAW";

    Disk d4;
    d4.number = 4;
    d4.friendly_name = "USB stick";
    d4.size = 32 * GB;
    d4.style = "MBR";
    Partition stick;
    stick.disk = 4;
    stick.number = 1;
    stick.offset = MB;
    stick.size = 32 * GB - 2 * MB;
    stick.mbr_type = 0x0C;
    with_volume(stick, 'E', "FAT32", "STICK", 10 * GB).is_active = true;
    d4.partitions = {stick};

    inv.disks = {d0, d1, d2, d3, d4};
    return inv;
}

}  // namespace qm::test
