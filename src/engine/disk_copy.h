#pragma once
// The whole-disk copy as an operation: its title and the body that hands the plan to
// Invoke-Quillmoor.
#include <cstdint>
#include <string>

#include "engine/layout_plan.h"
#include "model/identity.h"

namespace qm {

struct DiskCopyRequest {
    std::uint32_t source_disk = 0;
    std::uint32_t target_disk = 0;
    std::string style = "GPT";  // "GPT" or "MBR"
    LayoutPlan plan;
    bool bootable = true;
    bool shutdown = false;
    bool snap = true;
    bool full = false;
    // Both disks as the user chose them (identity_guard.h); checked before the target is erased.
    DiskIdentity source_seen;
    DiskIdentity target_seen;
};

// "Copying disk 1 to disk 3"
std::string disk_copy_title(std::uint32_t source_disk, std::uint32_t target_disk);

// One plan row as a PowerShell object literal (two leading blanks, no line feed).
std::string plan_row_text(const PlanEntry& entry);

// "$Plan = @(", one row per entry, ")", then the Invoke-Quillmoor call.
std::string disk_copy_body(const DiskCopyRequest& request);

}  // namespace qm
