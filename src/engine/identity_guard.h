#pragma once
// The first lines of a job that changes a disk or a partition: they stop it, before anything
// changes, when the disk or partition behind the number is no longer the one the user chose
// (Windows renumbers disks when one is plugged in or out between the listing and the start).
#include <cstdint>
#include <string>

#include "model/identity.h"

namespace qm {

// "Assert-SameDisk N @{ ... }" with the known fields of `seen`; "" when nothing is known.
std::string disk_guard_line(std::uint32_t disk, const DiskIdentity& seen);

// The disk's guard, then "Assert-SamePartition N P @{ ... }" with the partition's known fields.
std::string partition_guard_lines(std::uint32_t disk, std::uint32_t partition,
                                  const PartitionIdentity& seen);

}  // namespace qm
