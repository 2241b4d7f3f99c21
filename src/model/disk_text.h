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

// The partition style, or "Not initialized" for a disk without a partition table.
std::string style_label(const Disk& disk);

inline constexpr const char* NOT_INITIALIZED = "Not initialized";

}  // namespace qm
