#pragma once
// What the user saw of a disk or partition when they chose it. Windows renumbers disks when one
// is plugged in or out, so a job that changes "disk 3" first makes sure disk 3 is still the disk
// of the listing. An empty text or a zero means "not known" and is never compared, so a listing
// that lacked a field (an older one, or a disk Windows reports less about) still works.
#include <cstdint>
#include <string>

#include "model/disk.h"

namespace qm {

struct DiskIdentity {
    std::string guid;       // GPT disks
    std::string signature;  // MBR disks, decimal as Windows gives it
    std::string serial;
    std::string unique_id;
    std::string location;   // only when there is no unique_id
    std::uint64_t size = 0;

    bool operator==(const DiskIdentity&) const = default;
};

struct PartitionIdentity {
    DiskIdentity disk;      // the disk it was on
    std::string guid;       // GPT partitions
    std::uint64_t offset = 0;
    std::uint64_t size = 0;

    bool operator==(const PartitionIdentity&) const = default;
};

// True when nothing at all is known, so there is nothing to compare.
bool is_empty(const DiskIdentity& identity);
bool is_empty(const PartitionIdentity& identity);

DiskIdentity disk_identity(const Disk& disk);
PartitionIdentity partition_identity(const Disk& disk, const Partition& partition);

}  // namespace qm
