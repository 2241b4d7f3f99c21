#include "pages/manage_actions.h"

#include <type_traits>

namespace qm {
namespace {

// A dialog opened from the page checks the disk and the partition as the user chose them on the
// page's map, not as the listing happens to number them when the button is clicked.
void keep_choice(std::optional<DialogRecord>& dialog, const ManageFacts& facts) {
    if (!dialog) return;
    std::visit(
        [&facts](auto& d) {
            if constexpr (requires { d.seen; }) {
                if constexpr (std::is_same_v<decltype(d.seen), DiskSeen>) {
                    d.seen = facts.disk_seen;
                } else {
                    d.seen = facts.partition_seen;
                }
            }
        },
        *dialog);
}

}  // namespace

void run_disk_action(DiskAction action, const ManageFacts& facts, ManageTargets targets) {
    if (!facts.disk || !disk_action_view(action, facts).enabled) return;
    const Disk& disk = *facts.disk;
    switch (action) {
        case DiskAction::Information:
            targets.dialog = open_disk_info(disk);
            keep_choice(targets.dialog, facts);
            break;
        case DiskAction::Erase:
            targets.dialog = open_erase_disk(disk);
            keep_choice(targets.dialog, facts);
            break;
        case DiskAction::Convert:
            targets.requests.confirmation = convert_confirmation(disk, facts.disk_seen.identity);
            break;
        case DiskAction::Eject:
            targets.requests.confirmation = eject_confirmation(disk, facts.disk_seen.identity);
            break;
    }
}

void run_partition_action(PartitionAction action, const ManageFacts& facts, ManageTargets targets) {
    if (!facts.disk || !partition_action_view(action, facts).enabled) return;
    const Disk& disk = *facts.disk;
    if (action == PartitionAction::Create) {
        targets.dialog = open_create_partition(*facts.inventory, disk, facts.selection.offset,
                                               facts.selection.size);
        keep_choice(targets.dialog, facts);
        return;
    }
    const Partition* p = facts.partition();
    if (!p) return;
    switch (action) {
        case PartitionAction::Information:
            targets.dialog = open_partition_info(disk, *p);
            keep_choice(targets.dialog, facts);
            break;
        case PartitionAction::Create: break;
        case PartitionAction::Delete:
            targets.requests.confirmation =
                delete_confirmation(disk, *p, identity_of(facts.partition_seen));
            break;
        case PartitionAction::Format:
            targets.dialog = open_format_partition(*facts.inventory, *p);
            keep_choice(targets.dialog, facts);
            break;
        case PartitionAction::Resize: {
            std::optional<SizeQueryReceiver> query;
            if (targets.start_size_query) query = targets.start_size_query(disk.number, p->number);
            targets.dialog = open_resize_partition(disk, *p, std::move(query));
            keep_choice(targets.dialog, facts);
            break;
        }
        case PartitionAction::LabelLetterPaths:
            targets.dialog = open_label_letter(*facts.inventory, *p);
            keep_choice(targets.dialog, facts);
            break;
        case PartitionAction::Advanced:
            targets.dialog = open_advanced_options(disk, *p);
            keep_choice(targets.dialog, facts);
            break;
        case PartitionAction::ScanRepair:
            if (auto letter = DriveLetter::from(p->letter)) {
                targets.dialog = open_scan_repair(letter->value());
            }
            break;
        case PartitionAction::Optimize:
            if (auto letter = DriveLetter::from(p->letter)) {
                targets.requests.confirmation = optimize_confirmation(*letter);
            }
            break;
        case PartitionAction::MakeBootable:
            targets.requests.make_bootable_choice = std::make_pair(disk.number, p->number);
            break;
    }
}

}  // namespace qm
