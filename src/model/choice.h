#pragma once
// A disk or partition the user chose, found again in every new listing by what it is rather than
// by its number. Windows numbers disks in the order it finds them, so plugging a disk in or out
// can hand a number to another disk (MSFT_Disk.Number: "Disk numbers may not necessarily remain
// the same across restarts."), and it numbers partitions by where they start, so deleting or
// creating one renumbers those after it (MSFT_Partition.PartitionNumber: "Ordering is based on
// the partition's offset, relative to other partitions."). A choice kept by number alone would
// silently move to a device the user never picked.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/disk.h"
#include "model/identity.h"

namespace qm {

// What the user saw of a disk when choosing it.
struct DiskSeen {
    DiskIdentity identity;
    std::string model;  // with the number and size, all there is of a disk Windows says little about
    std::string name;   // device_name at the choice: names the disk once it is gone
};

// What the user saw of a partition when choosing it, and of its disk.
struct PartitionSeen {
    DiskSeen disk;
    std::string guid;          // GPT partitions
    std::uint64_t offset = 0;  // where it starts: what tells apart partitions without a GUID
    std::uint64_t size = 0;
    std::string name;          // partition_device_name at the choice
};

DiskSeen seen_disk(const Disk& disk);
PartitionSeen seen_partition(const Disk& disk, const Partition& partition);
// What a job's guard compares (identity_guard.h): the partition and its disk as the user saw them.
PartitionIdentity identity_of(const PartitionSeen& seen);

// True when the identity holds more than a size: something that tells one disk from another.
bool tells_apart(const DiskIdentity& identity);

struct DiskFound {
    const Disk* disk = nullptr;  // nullptr: not listed
    bool ambiguous = false;      // several listed disks could be it, none of them under its number
};

// The chosen disk in a listing. A disk is the chosen one when every serial number, unique id and
// port Windows gave for it at the choice is still the same, and so is its size; GUID and signature
// only decide between several such disks, or when Windows gave nothing else (they change when a
// disk is erased or initialised). A disk that told nothing apart is kept by number only while its
// number, size and model are unchanged.
DiskFound find_chosen_disk(const Inventory& inventory, std::uint32_t number, const DiskSeen& seen);

// The chosen partition on its disk: the one with the same GUID, or, without a GUID (MBR), the one
// that starts where it started (a resize keeps the start). nullptr when the disk no longer has it.
const Partition* find_chosen_partition(const Disk& disk, const PartitionSeen& seen);

// A line for the Activity page about a choice after a listing.
struct ChoiceNote {
    bool lost = false;  // the choice was cleared; otherwise it followed its device to a new number
    std::string text;
};
using ChoiceNotes = std::vector<ChoiceNote>;

// The notes of one listing with each text once, in order: a disk chosen on several pages moved
// only once.
ChoiceNotes distinct_notes(const ChoiceNotes& notes);

// "Disk 3 is now disk 4."
std::string disk_moved_text(std::uint32_t from, std::uint32_t to);
// "Partition 3 on disk 4 is now partition 2."
std::string partition_moved_text(std::uint32_t disk, std::uint32_t from, std::uint32_t to);
// "The disk you chose for the target (Disk 2  ·  ...) is no longer listed; choose it again."
std::string disk_lost_text(std::string_view role, std::string_view name, bool ambiguous = false);
std::string partition_lost_text(std::string_view role, std::string_view name);

// After a new listing: finds the chosen disk by what the user saw of it. Found under another
// number, the choice follows it and a note says so; not found, the choice is cleared and a note
// says why (`role` is how the note says what it was chosen for: "for the target"). What was seen is
// brought up to date from the listing, as the disk is the same. Returns the disk, or nullptr when
// none is chosen or it went.
const Disk* follow_disk(std::optional<std::uint32_t>& number, DiskSeen& seen,
                        const Inventory& inventory, std::string_view role, ChoiceNotes& notes);

// The same for a partition, on its disk as follow_disk returned it: when the disk went, the
// partition is cleared with it and only the disk's note is written.
const Partition* follow_partition(const Disk* disk, std::optional<std::uint32_t>& number,
                                  PartitionSeen& seen, std::string_view role, ChoiceNotes& notes);

}  // namespace qm
