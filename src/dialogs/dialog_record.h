#pragma once
// The open dialog of the Manage-disks page: one record per kind, holding what the dialog shows
// and what the user has set so far. The page opens a dialog by storing the record that the
// open_* functions below make with the values a dialog starts with; the window draws it every
// frame until it closes itself. Beside its disk and partition numbers each record keeps what the
// user saw of them (`seen`): after a listing the dialog finds them again by that
// (dialog_follow.h), and its job checks that the numbers still name them.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "backend/channel.h"
#include "common/result.h"
#include "engine/drive_letter.h"
#include "engine/size_query.h"
#include "model/disk.h"
#include "model/choice.h"

namespace qm {

struct DiskInfoDialog {
    std::uint32_t disk = 0;
    DiskSeen seen;
};

struct PartitionInfoDialog {
    std::uint32_t disk = 0;
    std::uint32_t partition = 0;
    PartitionSeen seen;
};

struct EraseDiskDialog {
    std::uint32_t disk = 0;
    std::string disk_label;  // device_name: the confirmation names the disk in full
    bool zero_fill = false;
    bool initialize = true;
    bool gpt = true;  // off: MBR
    DiskSeen seen;
};

struct CreatePartitionDialog {
    std::uint32_t disk = 0;
    bool gpt_disk = true;
    std::uint64_t offset = 0;        // start of the unallocated extent, bytes
    std::uint64_t extent_size = 0;   // bytes, for the "In {} of unallocated space" line
    std::uint64_t size_mb = 0;
    std::uint64_t largest_mb = 0;
    bool use_all = true;
    bool format = true;
    bool assign_letter = true;
    bool large_frs = false;
    bool hidden = false;
    bool active = false;
    std::size_t type_index = 0;         // GPT_TYPE_CHOICES
    std::size_t file_system_index = 0;  // FORMAT_FILE_SYSTEMS
    std::string label = "New Volume";
    char letter = 'Z';
    std::vector<char> free_letters;
    DiskSeen seen;
};

struct FormatPartitionDialog {
    std::uint32_t disk = 0;
    std::uint32_t partition = 0;
    bool quick = true;
    bool large_frs = false;
    bool assign_letter = false;
    char letter = 'Z';
    std::size_t file_system_index = 0;      // FORMAT_FILE_SYSTEMS
    std::size_t allocation_unit_index = 0;  // ALLOCATION_UNITS
    std::string partition_name;             // display_name
    std::string disk_name;                  // device_name of its disk, for the title
    std::string label;
    std::vector<char> free_letters;
    bool windows_disk = false;  // on the disk the running Windows starts from
    PartitionSeen seen;
};

using SizeQueryReceiver = Receiver<Result<SupportedSize>>;

struct ResizePartitionDialog {
    std::uint32_t disk = 0;
    std::uint32_t partition = 0;
    std::uint64_t new_size_mb = 0;
    std::uint64_t current_size_mb = 0;
    std::uint64_t free_after_mb = 0;
    std::optional<SupportedSize> supported;  // not known until the query answers
    std::optional<std::string> error;
    std::optional<SizeQueryReceiver> size_query;  // the pending query, drained each frame
    std::string partition_name;
    std::string file_system;  // the volume's, empty without one: it decides what Windows resizes
    PartitionSeen seen;
};

struct LabelLetterDialog {
    std::uint32_t disk = 0;
    std::uint32_t partition = 0;
    std::optional<char> current_letter;
    std::optional<char> chosen_letter;
    std::string initial_label;
    std::string label;
    std::string file_system;  // of the volume: how long its label may be
    bool remove_letter = false;
    std::vector<char> free_letters;       // sorted
    std::vector<std::string> access_paths;  // without \\?\ volume paths
    bool windows_disk = false;  // on the disk the running Windows starts from
    PartitionSeen seen;
};

struct AdvancedOptionsDialog {
    std::uint32_t disk = 0;
    std::uint32_t partition = 0;
    bool mbr_disk = false;
    bool windows_disk = false;       // the disk the running Windows starts from
    bool critical_partition = false; // its boot or system partition
    bool initial_active = false, active = false;
    bool initial_hidden = false, hidden = false;
    bool initial_no_default_letter = false, no_default_letter = false;
    bool initial_read_only = false, read_only = false;
    PartitionSeen seen;
};

struct ScanRepairDialog {
    char letter = 'C';
    std::size_t mode = 0;  // REPAIR_MODES
};

using DialogRecord =
    std::variant<DiskInfoDialog, PartitionInfoDialog, EraseDiskDialog, CreatePartitionDialog,
                 FormatPartitionDialog, ResizePartitionDialog, LabelLetterDialog,
                 AdvancedOptionsDialog, ScanRepairDialog>;

// The letters D to Z that no partition of any listed disk uses and no other drive holds, in this
// order.
std::vector<char> free_drive_letters(const Inventory& inventory);

// Free space after a partition in whole MiB: up to the nearest start of another partition beyond
// this one's start, or to 1 MiB before the disk's end when there is none; never below 0.
std::uint64_t free_mb_after(const Disk& disk, const Partition& partition);

// The access paths a user can see and change: every path except the \\?\ volume paths.
std::vector<std::string> user_access_paths(const Partition& partition);

// Records with their starting values, from the current listing; what they keep as seen is what the
// listing shows, which the page replaces with what the user saw when choosing.
DiskInfoDialog open_disk_info(const Disk& disk);
PartitionInfoDialog open_partition_info(const Disk& disk, const Partition& partition);
EraseDiskDialog open_erase_disk(const Disk& disk);
CreatePartitionDialog open_create_partition(const Inventory& inventory, const Disk& disk,
                                            std::uint64_t offset, std::uint64_t size);
FormatPartitionDialog open_format_partition(const Inventory& inventory, const Partition& partition);
// The size query is started by the caller and handed in (none when it could not start: the
// dialog then shows SIZE_QUERY_NOT_STARTED as its error).
inline constexpr const char* SIZE_QUERY_NOT_STARTED =
    "Windows could not be asked for the possible sizes.";
ResizePartitionDialog open_resize_partition(const Disk& disk, const Partition& partition,
                                            std::optional<SizeQueryReceiver> size_query);
LabelLetterDialog open_label_letter(const Inventory& inventory, const Partition& partition);
AdvancedOptionsDialog open_advanced_options(const Disk& disk, const Partition& partition);
ScanRepairDialog open_scan_repair(char letter);

}  // namespace qm
