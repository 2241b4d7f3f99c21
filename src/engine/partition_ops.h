#pragma once
// Operations on one partition or volume, as values: each request gives its title (shown in the
// status bar and the activity log) and its body (run inside the engine's job frame). Building
// them has no side effects. Indices refer to the tables of partition_choices.h.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/drive_letter.h"
#include "model/identity.h"

namespace qm {

struct CreatePartitionRequest {
    std::uint32_t disk = 0;
    bool gpt = true;                 // the disk's style is not MBR
    std::uint64_t offset = 0;        // start of the unallocated stretch, bytes
    bool use_all_space = true;
    std::uint64_t size_mb = 0;       // when not using all space
    std::size_t type_index = 0;      // GPT_TYPE_CHOICES; GPT disks only
    bool active = false;             // MBR disks only
    bool format = true;
    std::size_t file_system_index = 0;  // FORMAT_FILE_SYSTEMS
    std::string label;
    bool large_frs = false;
    std::optional<DriveLetter> letter;
    bool hidden = false;
    DiskIdentity seen;               // the disk as the user chose it (identity_guard.h)
};
std::string create_partition_title(const CreatePartitionRequest& request);
std::string create_partition_script(const CreatePartitionRequest& request);

std::string delete_partition_title(std::uint32_t disk, std::uint32_t partition);
// `seen`: the partition as the user chose it (identity_guard.h); empty: not checked.
std::string delete_partition_script(std::uint32_t disk, std::uint32_t partition,
                                    const PartitionIdentity& seen = {});

struct FormatPartitionRequest {
    std::uint32_t disk = 0;
    std::uint32_t partition = 0;
    std::size_t file_system_index = 0;  // FORMAT_FILE_SYSTEMS
    std::string label;
    bool quick = true;
    bool large_frs = false;             // offered for NTFS only; Format-Part ignores it otherwise
    std::size_t allocation_unit_index = 0;  // ALLOCATION_UNITS
    std::optional<DriveLetter> letter;  // to assign afterwards
    PartitionIdentity seen;             // the partition as the user chose it (identity_guard.h)
};
std::string format_partition_title(const FormatPartitionRequest& request);
std::string format_partition_script(const FormatPartitionRequest& request);

struct ResizePartitionRequest {
    std::uint32_t disk = 0;
    std::uint32_t partition = 0;
    std::uint64_t size_mb = 0;
    PartitionIdentity seen;
};
std::string resize_partition_title(const ResizePartitionRequest& request);
std::string resize_partition_script(const ResizePartitionRequest& request);

struct UpdatePartitionRequest {
    std::uint32_t disk = 0;
    std::uint32_t partition = 0;
    std::optional<std::string> new_label;       // none when unchanged
    std::optional<DriveLetter> current_letter;  // the letter the partition has now
    bool remove_letter = false;                 // remove the current letter
    std::optional<DriveLetter> new_letter;      // ignored when removing or when it is the current one
    PartitionIdentity seen;
};
std::string update_partition_title(const UpdatePartitionRequest& request);
std::string update_partition_script(const UpdatePartitionRequest& request);

// An attribute as the dialog found it and as the user left it; only changes are written.
struct AttributeChoice {
    bool current = false;
    bool chosen = false;
};
struct PartitionOptionsRequest {
    std::uint32_t disk = 0;
    std::uint32_t partition = 0;
    AttributeChoice read_only;
    AttributeChoice no_default_drive_letter;
    AttributeChoice active;
    AttributeChoice hidden;
    PartitionIdentity seen;
};
std::string partition_options_title(const PartitionOptionsRequest& request);
std::string partition_options_script(const PartitionOptionsRequest& request);

// mode_index: REPAIR_MODES.
std::string repair_volume_title(DriveLetter letter);
std::string repair_volume_script(DriveLetter letter, std::size_t mode_index);

std::string optimize_volume_title(DriveLetter letter);
std::string optimize_volume_script(DriveLetter letter);

}  // namespace qm
