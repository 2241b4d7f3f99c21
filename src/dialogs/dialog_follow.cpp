#include "dialogs/dialog_follow.h"

#include <optional>
#include <type_traits>

#include "model/disk_text.h"

namespace qm {
namespace {

constexpr const char* ROLE = "for the open dialog";

// What a record names besides its numbers, brought up to date from the listing.
void rename(DialogRecord& dialog, const Disk& disk, const Partition* partition) {
    if (auto* erase = std::get_if<EraseDiskDialog>(&dialog)) erase->disk_label = device_name(disk);
    if (!partition) return;
    if (auto* format = std::get_if<FormatPartitionDialog>(&dialog)) {
        format->partition_name = display_name(*partition);
        format->disk_name = device_name(disk);
    }
    if (auto* resize = std::get_if<ResizePartitionDialog>(&dialog)) {
        resize->partition_name = display_name(*partition);
    }
}

template <class Record>
bool follow_record(Record& d, const Inventory& inventory, ChoiceNotes& notes, DialogRecord& dialog) {
    std::optional<std::uint32_t> disk_number = d.disk;
    if constexpr (std::is_same_v<decltype(d.seen), DiskSeen>) {
        const Disk* disk = follow_disk(disk_number, d.seen, inventory, ROLE, notes);
        if (!disk) return false;
        d.disk = *disk_number;
        rename(dialog, *disk, nullptr);
    } else {
        const Disk* disk = follow_disk(disk_number, d.seen.disk, inventory, ROLE, notes);
        std::optional<std::uint32_t> partition_number = d.partition;
        const Partition* partition = follow_partition(disk, partition_number, d.seen, ROLE, notes);
        if (!partition) return false;
        d.disk = *disk_number;
        d.partition = *partition_number;
        rename(dialog, *disk, partition);
    }
    return true;
}

}  // namespace

bool follow_dialog(DialogRecord& dialog, const Inventory& inventory, ChoiceNotes& notes) {
    return std::visit(
        [&](auto& d) {
            if constexpr (std::is_same_v<std::decay_t<decltype(d)>, ScanRepairDialog>) {
                return true;
            } else {
                return follow_record(d, inventory, notes, dialog);
            }
        },
        dialog);
}

}  // namespace qm
