#pragma once
// The texts every page shows for disks and partitions, so that one partition has one name and one
// size text everywhere.
#include <cstdint>
#include <string>

#include "model/disk.h"

namespace qm {

// "D: Data", "D: Partition 2", "EFI system", ...
std::string display_name(const Partition& partition);

// Bytes in powers of 1024: "1023 B", "2 KB", "512 MB", "1.5 GB", "1.00 TB". Rounding is to the
// nearest shown digit, ties to even, of the 64-bit float value.
std::string size_text(std::uint64_t bytes);

// "Disk 3  ·  SanDisk Ultra": the number and the friendly name, or the model when the name is empty.
std::string disk_label(const Disk& disk);

// The disk named in full, so that two sticks of the same make can be told apart where something
// is about to be erased: "Disk 3  ·  SanDisk Ultra  ·  57.3 GB  ·  serial ending 7A2F". The serial
// part is left out when Windows gives no serial number; a drive without media says "No media".
std::string device_name(const Disk& disk);

// A partition named with its disk: "Partition 2 (E: USB, FAT32, 14.9 GB) on Disk 3  ·  ...". The
// display name is left out where it only repeats "Partition 2", the file system where there is none.
std::string partition_device_name(const Disk& disk, const Partition& partition);

// The partition style, or "Not initialized" for a disk without a partition table.
std::string style_label(const Disk& disk);
// Whether Windows reports a partition table on the disk (GPT or MBR, or another known style):
// partitions can be created only on such a disk; a RAW one must be initialized first.
bool is_initialized(const Disk& disk);

inline constexpr const char* NOT_INITIALIZED = "Not initialized";

}  // namespace qm
