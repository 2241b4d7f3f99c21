#include <gtest/gtest.h>

#include "model/disk_rules.h"

namespace qm {
namespace {

const std::string EFI = "{c12a7328-f81f-11d2-ba4b-00a0c93ec93b}";
const std::string MSR = "{e3c9e316-0b5c-4db8-817d-f92df00215ae}";
const std::string DATA = "{ebd0a0a2-b9e5-4433-87c0-68b6b72699c7}";
const std::string RECOVERY = "{de94bba4-06d1-4d40-a16a-bfd50179d6ac}";

TEST(UsedBytes, VolumeSizeMinusFreeNeverBelowZero) {
    struct Case {
        std::uint64_t volume_size, free, used;
    };
    const Case cases[] = {
        {0, 0, 0},
        {0, 500, 0},          // no volume, whatever free says
        {1000, 400, 600},
        {1000, 1000, 0},
        {1000, 1001, 0},      // more free than size
        {UINT64_MAX, 0, UINT64_MAX},
    };
    for (const Case& c : cases) {
        Partition p;
        p.volume_size = c.volume_size;
        p.free = c.free;
        EXPECT_EQ(used_bytes(p), c.used) << c.volume_size << " " << c.free;
    }
}

TEST(FileSystemAndCopyable, EfiAndReservedAreCopyableWithoutAFileSystem) {
    struct Case {
        std::string gpt_type;
        std::uint32_t mbr_type;
        std::string file_system;
        std::optional<std::string> effective;
        bool copyable;
    };
    const Case cases[] = {
        {DATA, 0, "NTFS", "NTFS", true},
        {DATA, 0, "", std::nullopt, false},            // unformatted data partition
        {EFI, 0, "", "FAT32", true},                   // EFI without a volume reads as FAT32
        {EFI, 0, "FAT", "FAT", true},                  // a reported file system wins
        {MSR, 0, "", std::nullopt, true},              // reserved: copied without files
        {RECOVERY, 0, "", std::nullopt, false},
        {RECOVERY, 0, "NTFS", "NTFS", true},
        {"", 0xEF, "", "FAT32", true},                 // MBR EFI code
        {"", 0x07, "exFAT", "exFAT", true},
        {"", 0x05, "", std::nullopt, false},
    };
    for (const Case& c : cases) {
        Partition p;
        p.gpt_type = c.gpt_type;
        p.mbr_type = c.mbr_type;
        p.file_system = c.file_system;
        EXPECT_EQ(effective_file_system(p), c.effective) << c.gpt_type << c.mbr_type;
        EXPECT_EQ(is_copyable(p), c.copyable) << c.gpt_type << c.mbr_type;
    }
}

TEST(CriticalFlags, BootOrSystemMakesDiskAndPartitionCritical) {
    for (int bits = 0; bits < 4; ++bits) {
        const bool boot = bits & 1, system = bits & 2;
        Disk disk;
        disk.is_boot = boot;
        disk.is_system = system;
        Partition partition;
        partition.is_boot = boot;
        partition.is_system = system;
        EXPECT_EQ(is_windows_disk(disk), boot || system);
        EXPECT_EQ(is_critical_partition(partition), boot || system);
    }
    // Other flags do not count.
    Partition windows;
    windows.has_windows = true;
    windows.is_active = true;
    EXPECT_FALSE(is_critical_partition(windows));
}

}  // namespace
}  // namespace qm
