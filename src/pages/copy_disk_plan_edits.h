#pragma once
// The user's edits of the Copy-a-disk plan table as pure functions: an offset or a size set in a
// row, what a new plan keeps of them when the choices or the listing change, "Reset layout", the
// drag speed of the fields and the line that says which edits a change undid.
//
// The rules, in the order they apply when the plan is made again:
// - another source or another target (a re-listed target of another size counts) undoes every
//   edit: megabytes set for one disk mean nothing on another;
// - a row that is no longer planned (unticked, or an added partition no longer needed) takes its
//   edits with it;
// - turning Expand on undoes the size set for the main partition, which Expand now sizes;
// - a size below the row's smallest size (its files grew) or above what Windows formats as FAT32
//   is undone;
// - when the rows no longer fit with the edits but would without them, every edit is undone;
// - everything else (ticking another partition, Bootable, the style, the same disks listed
//   again) keeps the edits.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/layout_plan.h"
#include "model/disk.h"
#include "pages/copy_disk_state.h"

namespace qm {

inline constexpr const char* PLAN_TYPING_HINT = "Click a number to type it, or drag it sideways.";

enum class PlanField { Offset, Size };

// MB per pixel of drag in the offset and size fields: a thousandth of the target, at least 1, so
// that a drag across the window covers the disk, small or large.
float plan_drag_speed(const Disk& target);

// The user set a row's offset or size: the row keeps it, rows behind it move along, and the rows
// the user did not size give or take the space (plan_layout). Nothing happens without a plan or
// for a row it does not have.
void edit_plan_row(CopyDiskState& state, const Disk& source, std::size_t row, PlanField field,
                   std::uint64_t value);

// "Reset layout": every edit goes, and the plan is made anew on the next frame.
void reset_layout(CopyDiskState& state);

struct Replanned {
    LayoutPlan plan;
    PlanPins pins;                    // the edits that still apply
    std::vector<std::string> undone;  // names of the rows whose edits were undone, in plan order
};
// The plan for `now`, keeping the edits made for `before` by the rules above.
Replanned replan(const Disk& source, const std::optional<CopyPlanKey>& before,
                 const CopyPlanKey& now, const PlanPins& pins);

// The line under the plan table after a change undid edits: "Your offsets and sizes for
// "Recovery" were reset to the automatic plan."; nothing when none were.
std::optional<std::string> undone_edits_note(const std::vector<std::string>& names);

}  // namespace qm
