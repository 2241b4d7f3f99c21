#include "pages/manage_actions.h"

namespace qm {

void run_disk_action(DiskAction action, const ManageFacts& facts, ManageTargets targets) {
    if (!facts.disk || !disk_action_view(action, facts).enabled) return;
    const Disk& disk = *facts.disk;
    switch (action) {
        case DiskAction::Information: targets.dialog = open_disk_info(disk); break;
        case DiskAction::Erase: targets.dialog = open_erase_disk(disk); break;
        case DiskAction::Convert: targets.requests.confirmation = convert_confirmation(disk); break;
        case DiskAction::Eject: targets.requests.confirmation = eject_confirmation(disk); break;
    }
}

void run_partition_action(PartitionAction action, const ManageFacts& facts, ManageTargets targets) {
    if (!facts.disk || !partition_action_view(action, facts).enabled) return;
    const Disk& disk = *facts.disk;
    if (action == PartitionAction::Create) {
        targets.dialog = open_create_partition(*facts.inventory, disk, facts.selection.offset,
                                               facts.selection.size);
        return;
    }
    const Partition* p = facts.partition();
    if (!p) return;
    switch (action) {
        case PartitionAction::Information: targets.dialog = open_partition_info(*p); break;
        case PartitionAction::Create: break;
        case PartitionAction::Delete:
            targets.requests.confirmation = delete_confirmation(disk, *p);
            break;
        case PartitionAction::Format:
            targets.dialog = open_format_partition(*facts.inventory, *p);
            break;
        case PartitionAction::Resize: {
            std::optional<SizeQueryReceiver> query;
            if (targets.start_size_query) query = targets.start_size_query(disk.number, p->number);
            targets.dialog = open_resize_partition(disk, *p, std::move(query));
            break;
        }
        case PartitionAction::LabelLetterPaths:
            targets.dialog = open_label_letter(*facts.inventory, *p);
            break;
        case PartitionAction::Advanced: targets.dialog = open_advanced_options(disk, *p); break;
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
