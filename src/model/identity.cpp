#include "model/identity.h"

namespace qm {

bool is_empty(const DiskIdentity& i) {
    return i.guid.empty() && i.signature.empty() && i.serial.empty() && i.unique_id.empty() &&
           i.location.empty() && i.size == 0;
}

bool is_empty(const PartitionIdentity& i) {
    return is_empty(i.disk) && i.guid.empty() && i.offset == 0 && i.size == 0;
}

DiskIdentity disk_identity(const Disk& disk) {
    DiskIdentity i;
    i.guid = disk.guid;
    i.signature = disk.signature;
    i.serial = disk.serial;
    i.unique_id = disk.unique_id;
    // Where the disk is plugged in says who it is only when nothing better does: the same stick
    // in another port is still the disk the user chose.
    if (disk.unique_id.empty()) i.location = disk.location;
    i.size = disk.size;
    return i;
}

PartitionIdentity partition_identity(const Disk& disk, const Partition& partition) {
    PartitionIdentity i;
    i.disk = disk_identity(disk);
    i.guid = partition.guid;
    i.offset = partition.offset;
    i.size = partition.size;
    return i;
}

}  // namespace qm
