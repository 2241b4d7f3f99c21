#pragma once
// The Manage-disks page's rules, as pure functions of the listing, the running operation and the
// page state: which actions are enabled, the tooltips of disabled ones, the texts of the selected
// item and the confirmations the page starts by itself.
#include <cstdint>
#include <optional>
#include <string>

#include "engine/drive_letter.h"
#include "model/choice.h"
#include "model/disk.h"
#include "model/disk_map.h"
#include "pages/manage_state.h"
#include "pages/start_reason.h"
#include "ui/confirmation.h"
#include "ui/property_grid.h"

namespace qm {

inline constexpr const char* MANAGE_DISK_STEP = "Select the desired disk:";
inline constexpr const char* MANAGE_PARTITION_STEP = "Select the desired partition:";
inline constexpr const char* MANAGE_DISK_ROW = "Disk";
inline constexpr const char* MANAGE_PARTITION_ROW = "Partition";
inline constexpr const char* SELECTED_PARTITION_GRID = "sel_part";

inline constexpr const char* CRITICAL_DISK = "Operation not supported on a critical disk.";
inline constexpr const char* CANNOT_CONVERT =
    "Cannot convert the style of a disk with data or other known partitions on it.";
inline constexpr const char* SELECT_PARTITION =
    "Please select a partition in the list before using this feature!";
inline constexpr const char* SELECT_UNALLOCATED =
    "Please select an extent of unallocated space in the partition list before using this "
    "feature!";
inline constexpr const char* DATA_ONLY_RESIZE =
    "Partition resizing is only supported on data partitions.";
inline constexpr const char* NEEDS_LETTER = "Needs a partition with a drive letter.";
inline constexpr const char* CRITICAL_PARTITION =
    "Windows needs this partition to start, so it can't be deleted or formatted.";
inline constexpr const char* NOT_INITIALIZED_DISK =
    "This disk is not initialized yet: use \"Erase / initialize\" to give it a partition table first.";

enum class DiskAction { Information, Erase, Convert, Eject };
inline constexpr DiskAction DISK_ACTIONS[] = {DiskAction::Information, DiskAction::Erase,
                                              DiskAction::Convert, DiskAction::Eject};

enum class PartitionAction {
    Information,
    Create,
    Delete,
    Format,
    Resize,
    LabelLetterPaths,
    Advanced,
    ScanRepair,
    Optimize,
    MakeBootable,
};
inline constexpr PartitionAction PARTITION_ACTIONS[] = {
    PartitionAction::Information, PartitionAction::Create,     PartitionAction::Delete,
    PartitionAction::Format,      PartitionAction::Resize,     PartitionAction::LabelLetterPaths,
    PartitionAction::Advanced,    PartitionAction::ScanRepair, PartitionAction::Optimize,
    PartitionAction::MakeBootable,
};

// What the page looks at in one frame. The pointers live as long as the listing they came from.
struct ManageFacts {
    const Inventory* inventory = nullptr;  // none before the first good listing
    bool operation_running = false;        // an operation runs and has no result yet
    bool listing_stale = false;            // an operation ended; the listing after it is awaited
    const Disk* disk = nullptr;            // the shown disk, when it is listed
    MapSelection selection;
    DiskSeen disk_seen;                    // the shown disk and the selected partition as the
    PartitionSeen partition_seen;          // user chose them: what the jobs check

    // The selected partition, looked up by number on the shown disk; none when the selection is
    // not a partition of that disk or no longer matches a listed one.
    const Partition* partition() const;
    // The selected unallocated extent, when one is selected on a listed disk.
    bool extent_selected() const;
    // No operation runs, the listing is not older than the last operation's end and it says the
    // program has administrator rights.
    bool allowed() const;
    // Why disk-changing actions are off: a running operation, else a listing from before the last
    // operation ended, else missing rights; else none.
    std::optional<std::string> reason() const;
};

// The facts for this frame: the shown disk looked up in the listing.
ManageFacts manage_facts(const Inventory* inventory, bool operation_running, bool listing_stale,
                         const ManagePageState& page);

// Before drawing: with no disk ever shown, the first listed disk becomes the shown one.
void choose_first_disk(ManagePageState& page, const Inventory* inventory);
// The picker chose a disk: show it; a different disk drops the selection.
void show_disk(ManagePageState& page, const Disk& disk);
// A click on a block of the shown disk's map: it becomes the selection.
void select_block(ManagePageState& page, const Disk& disk, const MapSegment& segment);

// After a new listing: the shown disk and the selected partition follow their devices to new
// numbers or are cleared, with a note for the Activity page each. A selected extent stays with its
// disk; the page offers it only while the disk still has it.
void follow_manage_choices(ManagePageState& page, const Inventory& inventory, ChoiceNotes& notes);

struct ActionView {
    std::string label;
    bool enabled = false;
    std::optional<std::string> tooltip;  // shown on hover while disabled
};

ActionView disk_action_view(DiskAction action, const ManageFacts& facts);
ActionView partition_action_view(PartitionAction action, const ManageFacts& facts);

// The rows of the "sel_part" grid, key then value.
PropertyGridRows selected_partition_rows(const Partition& partition);
// "boot, system, active, hidden, read only" for the set ones; empty when none is set.
std::string partition_flags_text(const Partition& partition);
// "{} MB" with whole MiB, rounded down.
std::string whole_mb_text(std::uint64_t bytes);
// "Unallocated space (1.00 GB) starting at 512 MB".
std::string unallocated_line(const MapSelection& extent);

// The confirmations the page starts without a dialog. `seen`: the disk or partition as the user
// chose it, which the job checks before it changes anything.
Confirmation convert_confirmation(const Disk& disk, const DiskIdentity& seen);
Confirmation eject_confirmation(const Disk& disk, const DiskIdentity& seen);
Confirmation delete_confirmation(const Disk& disk, const Partition& partition,
                                 const PartitionIdentity& seen);
Confirmation optimize_confirmation(DriveLetter letter);

}  // namespace qm
