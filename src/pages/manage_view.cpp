#include "pages/manage_view.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/disk_ops.h"
#include "engine/drive_letter.h"
#include "engine/partition_ops.h"
#include "model/disk_rules.h"
#include "model/disk_text.h"
#include "model/partition_role.h"

namespace qm {
namespace {

bool critical_disk(const Disk& disk) { return disk.is_boot || disk.is_system; }
bool critical_partition(const Partition& p) { return p.is_boot || p.is_system; }
bool is_data(const Partition& p) { return role_of(p) == PartitionRole::Data; }

// Only an empty disk or one holding nothing but the Microsoft reserved partition changes style.
bool only_reserved_partitions(const Disk& disk) {
    return std::all_of(disk.partitions.begin(), disk.partitions.end(), [](const Partition& p) {
        return role_of(p) == PartitionRole::MicrosoftReserved;
    });
}

bool has_any_letter(const Disk& disk) {
    return std::any_of(disk.partitions.begin(), disk.partitions.end(),
                       [](const Partition& p) { return DriveLetter::from(p.letter).has_value(); });
}

// Disabled tooltips that read "reason, else text": the page's reason wins when there is one.
std::optional<std::string> reason_or(const ManageFacts& facts, const char* text) {
    if (auto reason = facts.reason()) return reason;
    return std::string(text);
}

ActionView view(std::string label, bool enabled, std::optional<std::string> tooltip) {
    ActionView v;
    v.label = std::move(label);
    v.enabled = enabled;
    if (!enabled) v.tooltip = std::move(tooltip);
    return v;
}

std::string convert_label(DiskStyle to) { return "Convert to " + std::string(disk_style_text(to)); }

}  // namespace

const Partition* ManageFacts::partition() const {
    if (!disk || selection.kind != MapSelection::Kind::Partition) return nullptr;
    if (selection.disk != disk->number) return nullptr;
    return find_partition(*disk, selection.partition);
}

bool ManageFacts::extent_selected() const {
    if (!disk || selection.kind != MapSelection::Kind::Unallocated) return false;
    // An extent selected before a change may have been used up since: it counts only while the
    // current layout still has it, so Create never works on space that is gone.
    for (const MapSegment& s : disk_segments(*disk)) {
        if (s.is_unallocated() && s.offset == selection.offset && s.size == selection.size) {
            return true;
        }
    }
    return false;
}

bool ManageFacts::allowed() const { return !reason(); }

std::optional<std::string> ManageFacts::reason() const {
    return start_block_reason(operation_running, inventory, listing_stale);
}

ManageFacts manage_facts(const Inventory* inventory, bool operation_running, bool listing_stale,
                         const ManagePageState& page) {
    ManageFacts facts;
    facts.inventory = inventory;
    facts.operation_running = operation_running;
    facts.listing_stale = listing_stale;
    facts.selection = page.selection;
    facts.disk_seen = page.disk_seen;
    facts.partition_seen = page.partition_seen;
    if (inventory && page.disk) facts.disk = find_disk(*inventory, *page.disk);
    return facts;
}

void choose_first_disk(ManagePageState& page, const Inventory* inventory) {
    if (page.disk || page.disk_ever_shown || !inventory || inventory->disks.empty()) return;
    show_disk(page, inventory->disks.front());
}

void show_disk(ManagePageState& page, const Disk& disk) {
    if (page.disk && *page.disk == disk.number) return;
    page.disk = disk.number;
    page.disk_seen = seen_disk(disk);
    page.disk_ever_shown = true;
    page.selection = MapSelection::none();
    page.partition_seen = {};
}

void select_block(ManagePageState& page, const Disk& disk, const MapSegment& segment) {
    page.selection = selection_of(segment);
    page.partition_seen = segment.partition ? seen_partition(disk, *segment.partition) : PartitionSeen{};
}

void follow_manage_choices(ManagePageState& page, const Inventory& inventory, ChoiceNotes& notes) {
    const Disk* disk = follow_disk(page.disk, page.disk_seen, inventory, "to manage", notes);
    if (page.selection.kind == MapSelection::Kind::Partition) {
        std::optional<std::uint32_t> number = page.selection.partition;
        follow_partition(disk, number, page.partition_seen, "to manage", notes);
        page.selection = number ? MapSelection::of_partition(disk->number, *number) : MapSelection::none();
    } else if (!disk) {
        page.selection = MapSelection::none();
    }
}

ActionView disk_action_view(DiskAction action, const ManageFacts& facts) {
    const Disk* disk = facts.disk;
    const bool critical = disk && critical_disk(*disk);
    const bool allowed = facts.allowed() && disk != nullptr;
    switch (action) {
        case DiskAction::Information:
            return view("Disk information", disk != nullptr, std::nullopt);
        case DiskAction::Erase:
            return view("Erase / initialize", allowed && !critical, reason_or(facts, CRITICAL_DISK));
        case DiskAction::Convert: {
            const DiskStyle to = convert_target_style(disk ? disk->style : std::string());
            const bool reserved_only = disk && only_reserved_partitions(*disk);
            return view(convert_label(to), allowed && !critical && reserved_only,
                        reserved_only ? reason_or(facts, CRITICAL_DISK)
                                      : std::optional<std::string>(CANNOT_CONVERT));
        }
        case DiskAction::Eject:
            return view("Eject this disk", allowed && !critical && has_any_letter(*disk),
                        std::nullopt);
    }
    return {};
}

ActionView partition_action_view(PartitionAction action, const ManageFacts& facts) {
    const Partition* p = facts.partition();
    const bool allowed = facts.allowed();
    switch (action) {
        case PartitionAction::Information:
            return view("Partition information", p != nullptr, std::string(SELECT_PARTITION));
        case PartitionAction::Create:
            // Windows creates partitions only on a disk with a partition table; on a RAW disk the
            // job could only fail ("The disk has not been initialized.").
            if (facts.disk && !is_initialized(*facts.disk)) {
                return view("Create partition", false, reason_or(facts, NOT_INITIALIZED_DISK));
            }
            return view("Create partition", allowed && facts.extent_selected(),
                        reason_or(facts, SELECT_UNALLOCATED));
        case PartitionAction::Delete:
            return view("Delete partition", allowed && p && !critical_partition(*p),
                        reason_or(facts, p && critical_partition(*p) ? CRITICAL_PARTITION
                                                                     : SELECT_PARTITION));
        case PartitionAction::Format:
            return view("Format partition", allowed && p && !critical_partition(*p),
                        reason_or(facts, p && critical_partition(*p) ? CRITICAL_PARTITION
                                                                     : SELECT_PARTITION));
        case PartitionAction::Resize:
            return view("Resize partition", allowed && p && is_data(*p),
                        reason_or(facts, DATA_ONLY_RESIZE));
        case PartitionAction::LabelLetterPaths:
            return view("Set label, letter and paths", allowed && p && !p->file_system.empty(),
                        reason_or(facts, SELECT_PARTITION));
        case PartitionAction::Advanced:
            return view("Advanced options", allowed && p, reason_or(facts, SELECT_PARTITION));
        case PartitionAction::ScanRepair:
            return view("Scan and repair", allowed && p && DriveLetter::from(p->letter),
                        reason_or(facts, NEEDS_LETTER));
        case PartitionAction::Optimize:
            return view("Optimize", allowed && p && DriveLetter::from(p->letter),
                        reason_or(facts, NEEDS_LETTER));
        case PartitionAction::MakeBootable:
            return view("Make partition bootable", p && is_data(*p), std::nullopt);
    }
    return {};
}

std::string partition_flags_text(const Partition& p) {
    const std::pair<bool, const char*> flags[] = {{p.is_boot, "boot"},
                                                  {p.is_system, "system"},
                                                  {p.is_active, "active"},
                                                  {p.is_hidden, "hidden"},
                                                  {p.is_read_only, "read only"}};
    std::string text;
    for (const auto& [set, name] : flags) {
        if (!set) continue;
        if (!text.empty()) text += ", ";
        text += name;
    }
    return text;
}

std::string whole_mb_text(std::uint64_t bytes) { return std::to_string(bytes / MIB) + " MB"; }

PropertyGridRows selected_partition_rows(const Partition& p) {
    return {
        {"Partition", display_name(p) + "  (number " + std::to_string(p.number) + ")"},
        {"Type", std::string(role_name(role_of(p)))},
        {"File system", p.file_system.empty() ? "-" : p.file_system},
        {"Size", size_text(p.size)},
        {"Free space", p.volume_size == 0 ? "-" : size_text(p.free)},
        {"Starts at", whole_mb_text(p.offset)},
        {"Flags", partition_flags_text(p)},
    };
}

std::string unallocated_line(const MapSelection& extent) {
    return "Unallocated space (" + size_text(extent.size) + ") starting at " +
           whole_mb_text(extent.offset);
}

Confirmation convert_confirmation(const Disk& disk, const DiskIdentity& seen) {
    const DiskStyle to = convert_target_style(disk.style);
    const std::string style(disk_style_text(to));
    Confirmation c;
    c.title = "Convert disk " + std::to_string(disk.number) + " to " + style + "?";
    c.body = {to == DiskStyle::Gpt
                  ? "GPT supports partitions larger than 2TB but can only be booted in UEFI systems"
                  : "MBR can boot on older systems with BIOS firmware but has more limitations"};
    c.confirm_label = convert_label(to);
    c.operation_title = convert_disk_title(disk.number, to);
    c.script = convert_disk_script(disk.number, to, seen);
    return c;
}

Confirmation eject_confirmation(const Disk& disk, const DiskIdentity& seen) {
    std::vector<DriveLetter> letters;
    for (const Partition& p : disk.partitions) {
        if (auto letter = DriveLetter::from(p.letter)) letters.push_back(*letter);
    }
    Confirmation c;
    c.title = "Eject disk " + std::to_string(disk.number) + "?";
    c.body = {"Close any files that are open on it first."};
    c.confirm_label = "Eject";
    c.operation_title = eject_disk_title(disk.number);
    c.script = eject_disk_script(disk.number, letters, seen);
    return c;
}

Confirmation delete_confirmation(const Disk& disk, const Partition& partition,
                                 const PartitionIdentity& seen) {
    Confirmation c;
    c.title = "Delete partition?";
    // Named with its disk in full: two sticks of one make differ only in their serial numbers.
    c.body = {"Are you sure you want to delete " + partition_device_name(disk, partition) + "?"};
    c.warning = "Every file on it will be lost.";
    if (is_windows_disk(disk)) add_warning(c, WINDOWS_DISK_WARNING);
    c.danger = true;
    c.typed_word = "DELETE";
    c.confirm_label = "Delete partition";
    c.operation_title = delete_partition_title(disk.number, partition.number);
    c.script = delete_partition_script(disk.number, partition.number, seen);
    return c;
}

Confirmation optimize_confirmation(DriveLetter l) {
    const std::string text(1, l.value());
    Confirmation c;
    c.title = "Optimize " + text + ":?";
    c.body = {"This will optimize the storage volume associated with the selected partition. "
              "Volumes located in SSD disks are trimmed, and the ones located in spinning hard "
              "drives are defragged."};
    c.confirm_label = "Optimize";
    c.operation_title = optimize_volume_title(l);
    c.script = optimize_volume_script(l);
    return c;
}

}  // namespace qm
