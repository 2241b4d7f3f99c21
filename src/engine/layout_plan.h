#pragma once
// The target layout of a disk copy: which partitions the target disk gets, where and how large.
// Planning is pure and never fails; a plan that cannot fit is kept and check_layout says why.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/model.h"

namespace qm {

// One partition of the target layout. Sizes are whole MB of 1,048,576 bytes.
struct PlanEntry {
    std::string name;            // source display name, or the name of an added partition
    std::string fs;              // file system to format with; empty for none
    std::string label;
    std::string role;            // "efi", "msr", "recovery" or "data"
    std::uint64_t offset_mb = 0;
    std::uint64_t size_mb = 0;
    std::uint64_t min_mb = 0;    // smallest size that holds the partition's files
    std::uint64_t used_bytes = 0;
    std::uint32_t source_number = 0;  // 0 for a partition the copy creates
    bool active = false;         // MBR only
    bool hidden = false;
    bool copy = false;
    bool has_windows = false;

    bool operator==(const PlanEntry&) const = default;
};

// In target order.
using LayoutPlan = std::vector<PlanEntry>;

inline constexpr std::uint64_t BYTES_PER_MB = 1048576;
// MBR addresses 2^32 sectors of 512 bytes; the last whole MB below 2 TiB.
inline constexpr std::uint64_t MBR_LIMIT_MB = 2097151;

// Windows' formatters make FAT32 volumes of at most 32 GB (Format-Volume and format refuse more),
// so no FAT32 row is planned larger.
inline constexpr std::uint64_t FAT32_MAX_MB = 32768;

// Everything planning needs besides the source disk. `style` is "GPT" or "MBR".
struct PlanInputs {
    std::vector<std::uint32_t> selected;  // source partition numbers
    std::uint64_t target_size = 0;        // bytes
    std::uint32_t target_sector = 512;    // logical sector size in bytes
    std::string style = "GPT";
    bool bootable = true;
    bool expand = true;

    bool operator==(const PlanInputs&) const = default;
};

// What the user set for one row of the plan, kept when the plan is made again. A row is known by
// its source partition, or, for a partition the copy adds, by its role.
struct PlanPin {
    std::uint32_t source_number = 0;
    std::string role;
    std::string name;                        // the row's name, to say which edits were undone
    std::optional<std::uint64_t> offset_mb;  // the earliest start of the row
    std::optional<std::uint64_t> size_mb;    // the row keeps this size

    bool operator==(const PlanPin&) const = default;
};
using PlanPins = std::vector<PlanPin>;

bool pin_is_for(const PlanPin& pin, const PlanEntry& entry);

// The plan for the inputs, around the rows the user set. Every row starts where the row in front
// of it ends (a logical drive one MB later), or at its pinned offset when that is later. Rows
// whose size is not pinned give up space when the rows do not fit, the main partition first,
// and with Expand the main partition takes the space left at the end unless its size is pinned.
LayoutPlan plan_layout(const Disk& source, const PlanInputs& inputs, const PlanPins& pins = {});

// The row of plan_layout's plan that gives up space first and takes the space left over; none
// when the plan has no data partition.
std::optional<std::size_t> expanding_row(const Disk& source, const PlanInputs& inputs);

// The first MB past the last row, and the first MB past the usable space: a plan fits on the
// target when the first is at most the second.
std::uint64_t plan_end_mb(const LayoutPlan& plan);
std::uint64_t plan_limit_mb(std::uint64_t target_size, std::string_view style);

struct LayoutCheck {
    std::vector<std::string> problems;  // any problem blocks starting the copy
    std::vector<std::string> notes;     // information only
};

// Re-run on the current rows every frame, so offsets and sizes the user typed are checked too.
LayoutCheck check_layout(const LayoutPlan& plan, std::uint64_t target_size,
                         std::string_view style);

// MB usable for partitions on a target of `target_size` bytes: the first and last MB stay free,
// and an MBR table cannot address beyond 2 TB.
std::uint64_t available_mb(std::uint64_t target_size, std::string_view style);

// Index of the partition that absorbs a fit or an expansion, or -1 when there is none.
int main_partition_index(const LayoutPlan& plan);

bool is_mbr_style(std::string_view style);

// An MBR table has four entries. A plan with more rows puts the fourth and later ones as logical
// drives into one extended partition that fills the entry left; each logical drive needs the MB
// in front of it for its boot record, so the planner leaves that MB free.
bool is_logical_row(std::size_t index, std::size_t rows, std::string_view style);

}  // namespace qm
