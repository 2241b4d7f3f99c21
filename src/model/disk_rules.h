#pragma once
// Facts about disks and partitions that decide what the pages offer and what operations refuse.
#include <cstdint>
#include <optional>
#include <string>

#include "model/disk.h"

namespace qm {

// The disk holds the running Windows or its boot loader: never erased or converted.
bool is_windows_disk(const Disk& disk);

// The partition holds the running Windows or its boot loader: never deleted, formatted or
// overwritten.
bool is_critical_partition(const Partition& partition);

// Bytes in use on the partition's volume; 0 without a volume, never below 0.
std::uint64_t used_bytes(const Partition& partition);

// The file system, or "FAT32" for an EFI system partition that reports none (it must be FAT32
// to boot); none otherwise.
std::optional<std::string> effective_file_system(const Partition& partition);

// Whether a disk copy can carry the partition: it has a file system, is an EFI system partition,
// or is the Microsoft reserved partition (which holds no files and is created empty).
bool is_copyable(const Partition& partition);

}  // namespace qm
