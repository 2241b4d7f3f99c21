#pragma once
// What the Copy-a-disk page keeps between frames, page switches and listings.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/layout_plan.h"
#include "model/choice.h"
#include "pages/copy_disk_schedule.h"

namespace qm {

// Everything the plan was made for. A plan is only kept while all of it stays the same; the
// target's size and sector size are in `inputs` so that a re-listed target of another size
// cannot keep a plan made for the old one.
struct CopyPlanKey {
    std::uint32_t source = 0;
    std::uint32_t target = 0;
    PlanInputs inputs;

    bool operator==(const CopyPlanKey&) const = default;
};

struct CopyDiskState {
    std::optional<std::uint32_t> source;
    std::optional<std::uint32_t> target;
    // What the user saw of each chosen disk, and of the source's partitions by number: after each
    // listing the choices are found again by these (copy_disk_choices.h), not by number.
    DiskSeen source_seen;
    DiskSeen target_seen;
    std::map<std::uint32_t, PartitionSeen> source_partitions_seen;
    std::vector<std::uint32_t> selected;  // source partition numbers, ascending
    std::string style = "GPT";            // the target's partition style: "GPT" or "MBR"
    bool bootable = true;
    bool snapshot = true;
    bool full_format = false;
    bool shutdown = false;
    bool expand = true;
    // The target holds a copy of the source that could be updated, and the user chose to make it
    // again from the start instead. Choosing either disk goes back to the update.
    bool start_over = false;

    // The plan as the user sees and edits it, and what it was made for; no key means the plan is
    // forgotten and is made again on the next frame that has a source and a target.
    LayoutPlan plan;
    std::optional<CopyPlanKey> plan_key;

    // The offsets and sizes the user set in the plan table and what the plan was last laid out
    // for with them: a new plan keeps those that still apply (copy_disk_plan_edits.h). The note
    // names the rows whose edits a change undid, until the next change.
    PlanPins plan_pins;
    std::optional<CopyPlanKey> pins_made_for;
    std::optional<std::string> plan_note;

    // "Keep this copy up to date", for the chosen pair once a copy of it has finished.
    CopyScheduleCard schedule;
};

}  // namespace qm
