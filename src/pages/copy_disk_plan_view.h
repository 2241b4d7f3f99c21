#pragma once
// The Copy-a-disk page's plan card as pure functions: when the plan is made again, the style and
// option texts, the preview of the target after the copy, the rows of the plan table and the
// checks of the (possibly edited) rows.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/palette.h"
#include "engine/layout_plan.h"
#include "model/disk.h"
#include "pages/copy_disk_state.h"

namespace qm {

inline constexpr const char* STYLE_ROW_LABEL = "Target disk's partition style:";
inline constexpr const char* GPT_TEXT =
    "GPT (GUID Partition Table) supports partitions larger than 2TB but can only be booted in "
    "UEFI systems";
inline constexpr const char* MBR_TEXT =
    "MBR (Master Boot Record) can boot on older systems with BIOS firmware but has more "
    "limitations";
inline constexpr const char* PLAN_TABLE_HEADERS[] = {"Partition", "Offset in MB:", "Size in MB",
                                                     "Smallest size", ""};
inline constexpr const char* EXPAND_LABEL =
    "Expand the main partition to use all the space on the target disk";
inline constexpr const char* RESET_LAYOUT_LABEL = "Reset layout";

inline constexpr const char* BOOTABLE_LABEL = "Make the target disk bootable";
inline constexpr const char* BOOTABLE_GPT_TEXT =
    "Writes UEFI boot files to the EFI partition, so a computer can start the copied Windows.";
inline constexpr const char* BOOTABLE_MBR_TEXT =
    "Marks the Windows partition active and writes BIOS boot files.";
inline constexpr const char* SNAPSHOT_LABEL = "Take a snapshot first, so files in use are copied too";
// The confirmation's warning when the running Windows is copied without a snapshot.
inline constexpr const char* NO_SNAPSHOT_RISK =
    "The snapshot is off: files that Windows holds open, such as the registry of the running "
    "Windows, may be skipped; the copy may not start.";
inline constexpr const char* FULL_FORMAT_LABEL =
    "Full format of the new partitions (checks every sector, much slower)";
inline constexpr const char* SHUTDOWN_LABEL = "Shutdown after copying";

inline constexpr const char* ADDED_BADGE = "added";
inline constexpr Rgb ADDED_BADGE_COLOR{38, 196, 172};
inline constexpr const char* ACTIVE_BADGE = "active";

// What the plan would be made for now; nothing while source or target is not chosen and listed.
std::optional<CopyPlanKey> current_plan_key(const CopyDiskState& state, const Inventory& inventory);
// Makes the plan again when what it was made for changed (or it was forgotten), keeping the
// user's edits that still apply (copy_disk_plan_edits.h). True when it was made again.
bool refresh_plan(CopyDiskState& state, const Inventory& inventory);
// A new listing, the expand and bootable check boxes: the plan is made again on the next frame.
void forget_plan(CopyDiskState& state);

std::string_view style_text(std::string_view style);
std::string_view bootable_text(std::string_view style);

// The target as it will be after the copy: one partition per plan row at its offset and size,
// typed by the row's role, so that the ordinary disk map can draw it.
Disk preview_disk(const Disk& target, std::string_view style, const LayoutPlan& plan);
// "Disk 3 after the copy  ·  1.82 TB"
std::string preview_caption(const Disk& target);

struct PlanBadge {
    const char* text;
    Rgb color;
};

struct PlanRowView {
    Rgb swatch{};
    std::string name;
    std::string file_system;  // "no files" for a row without one
    std::string smallest;     // "{} MB"
    std::vector<PlanBadge> badges;
};
PlanRowView plan_row_view(const PlanEntry& entry);

// The drag fields' upper limit: the target's size in whole MB (at least 1).
std::uint64_t plan_field_max(const Disk& target);
// Probe labels of a row's drag fields (rows counted from 1), for tests.
std::string offset_field_label(std::size_t row);
std::string size_field_label(std::size_t row);

// check_layout on the rows as they stand, for the chosen target and style.
LayoutCheck plan_check(const CopyDiskState& state, const Disk& target);

}  // namespace qm
