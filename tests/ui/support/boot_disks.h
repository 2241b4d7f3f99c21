#pragma once
// Disks in the boot situations the Make-bootable page tells apart, built as the listing would
// give them: a running GPT system disk, a GPT copy of Windows without an EFI partition, an MBR
// disk with or without an active partition, and disks that cannot be chosen.
#include <cstdint>
#include <optional>
#include <string>

#include "model/disk.h"
#include "model/disk_map.h"

namespace qm::test {

inline constexpr const char* GPT_ESP_TYPE = "{c12a7328-f81f-11d2-ba4b-00a0c93ec93b}";
inline constexpr const char* GPT_MSR_TYPE = "{e3c9e316-0b5c-4db8-817d-f92df00215ae}";
inline constexpr const char* GPT_DATA_TYPE = "{ebd0a0a2-b9e5-4433-87c0-68b6b72699c7}";
inline constexpr const char* GPT_RECOVERY_TYPE = "{de94bba4-06d1-4d40-a16a-bfd50179d6ac}";

inline Partition boot_part(std::uint32_t disk, std::uint32_t number, std::uint64_t offset_mb,
                           std::uint64_t size_mb, const std::string& gpt_type,
                           std::uint32_t mbr_type = 0) {
    Partition p;
    p.disk = disk;
    p.number = number;
    p.offset = offset_mb * MIB;
    p.size = size_mb * MIB;
    p.gpt_type = gpt_type;
    p.mbr_type = mbr_type;
    return p;
}

inline void add_volume(Partition& p, const std::string& fs, const std::string& label = "") {
    p.file_system = fs;
    p.label = label;
    p.volume_size = p.size;
    p.free = p.size / 2;
}

inline Disk boot_disk(std::uint32_t number, const std::string& name, const std::string& style,
                      std::uint64_t size_gb = 64) {
    Disk d;
    d.number = number;
    d.friendly_name = name;
    d.model = name;
    d.size = size_gb << 30;
    d.style = style;
    d.bus = "SATA";
    d.health = "Healthy";
    d.sector = 512;
    return d;
}

// The running system: EFI 1, reserved 2, C: Windows 3, recovery 4.
inline Disk running_gpt_disk(std::uint32_t number) {
    Disk d = boot_disk(number, "System NVMe", "GPT", 512);
    d.is_boot = d.is_system = true;
    d.partitions.push_back(boot_part(number, 1, 1, 100, GPT_ESP_TYPE));
    add_volume(d.partitions.back(), "FAT32");
    d.partitions.back().is_system = true;
    d.partitions.push_back(boot_part(number, 2, 101, 16, GPT_MSR_TYPE));
    d.partitions.push_back(boot_part(number, 3, 117, 400000, GPT_DATA_TYPE));
    add_volume(d.partitions.back(), "NTFS", "Windows");
    d.partitions.back().letter = 'C';
    d.partitions.back().is_boot = true;
    d.partitions.back().has_windows = true;
    d.partitions.push_back(boot_part(number, 4, 400117, 600, GPT_RECOVERY_TYPE));
    add_volume(d.partitions.back(), "NTFS");
    d.largest_free = 0;
    return d;
}

// Windows copied to a GPT disk without an EFI partition: reserved 1, Windows 2 (no letter), and
// `free_bytes` of free space.
inline Disk copied_gpt_disk(std::uint32_t number, std::uint64_t free_bytes) {
    Disk d = boot_disk(number, "Copy SSD", "GPT");
    d.partitions.push_back(boot_part(number, 1, 1, 16, GPT_MSR_TYPE));
    d.partitions.push_back(boot_part(number, 2, 17, 32768, GPT_DATA_TYPE));
    add_volume(d.partitions.back(), "NTFS", "Windows");
    d.largest_free = free_bytes;
    return d;
}

// An MBR disk: Windows on D: (1), optionally a FAT32 active partition before it.
inline Disk mbr_windows_disk(std::uint32_t number, bool with_active) {
    Disk d = boot_disk(number, "Old HDD", "MBR");
    std::uint32_t n = 1;
    if (with_active) {
        d.partitions.push_back(boot_part(number, n++, 1, 500, "", 0x0C));
        add_volume(d.partitions.back(), "FAT32", "SYSTEM");
        d.partitions.back().is_active = true;
    }
    d.partitions.push_back(boot_part(number, n, 501, 32768, "", 0x07));
    add_volume(d.partitions.back(), "NTFS", "Windows");
    d.partitions.back().letter = 'D';
    d.partitions.back().has_windows = true;
    return d;
}

inline Disk no_media_disk(std::uint32_t number) {
    Disk d = boot_disk(number, "Card reader", "");
    d.size = 0;
    return d;
}

inline Disk raw_disk(std::uint32_t number) { return boot_disk(number, "New disk", "RAW"); }

}  // namespace qm::test
