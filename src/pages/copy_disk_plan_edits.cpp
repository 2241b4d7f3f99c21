#include "pages/copy_disk_plan_edits.h"

#include <algorithm>

#include "common/text.h"

namespace qm {
namespace {

// The disks a plan was made for, whatever was ticked or chosen for them.
bool same_disks(CopyPlanKey a, const CopyPlanKey& b) {
    a.inputs.selected = b.inputs.selected;
    a.inputs.style = b.inputs.style;
    a.inputs.bootable = b.inputs.bootable;
    a.inputs.expand = b.inputs.expand;
    return a == b;
}

PlanPin* pin_of(PlanPins& pins, const PlanEntry& entry) {
    const auto it = std::find_if(pins.begin(), pins.end(),
                                 [&](const PlanPin& pin) { return pin_is_for(pin, entry); });
    return it == pins.end() ? nullptr : &*it;
}

void note_undone(std::vector<std::string>& undone, const std::string& name) {
    if (std::find(undone.begin(), undone.end(), name) == undone.end()) undone.push_back(name);
}

bool sets_nothing(const PlanPin& pin) { return !pin.offset_mb && !pin.size_mb; }

// A size the row cannot have: smaller than its files need, or a FAT32 volume larger than
// Windows formats.
bool size_no_longer_fits(const PlanEntry& row, std::uint64_t size_mb) {
    return size_mb < row.min_mb || (ascii_iequals(row.fs, "FAT32") && size_mb > FAT32_MAX_MB);
}

bool fits(const LayoutPlan& plan, const PlanInputs& inputs) {
    return plan_end_mb(plan) <= plan_limit_mb(inputs.target_size, inputs.style);
}

// Names in plan order, so that the note reads like the table.
void sort_by_plan(std::vector<std::string>& names, const LayoutPlan& before) {
    const auto rank = [&](const std::string& name) {
        const auto it = std::find_if(before.begin(), before.end(),
                                     [&](const PlanEntry& e) { return e.name == name; });
        return it - before.begin();
    };
    std::stable_sort(names.begin(), names.end(),
                     [&](const std::string& a, const std::string& b) { return rank(a) < rank(b); });
}

}  // namespace

float plan_drag_speed(const Disk& target) {
    return std::max(1.0f, static_cast<float>(target.size / BYTES_PER_MB / 1000));
}

void edit_plan_row(CopyDiskState& state, const Disk& source, std::size_t row, PlanField field,
                   std::uint64_t value) {
    if (!state.plan_key || row >= state.plan.size()) return;
    const PlanEntry& entry = state.plan[row];
    PlanPin* pin = pin_of(state.plan_pins, entry);
    if (!pin) {
        state.plan_pins.push_back(PlanPin{entry.source_number, entry.role, entry.name, {}, {}});
        pin = &state.plan_pins.back();
    }
    (field == PlanField::Offset ? pin->offset_mb : pin->size_mb) = value;
    state.plan = plan_layout(source, state.plan_key->inputs, state.plan_pins);
    state.pins_made_for = state.plan_key;
    state.plan_note.reset();
}

void reset_layout(CopyDiskState& state) {
    state.plan_pins.clear();
    state.pins_made_for.reset();
    state.plan_note.reset();
    state.plan_key.reset();
}

Replanned replan(const Disk& source, const std::optional<CopyPlanKey>& before,
                 const CopyPlanKey& now, const PlanPins& pins) {
    Replanned out;
    out.pins = pins;
    const auto undo_all = [&out] {
        for (const PlanPin& pin : out.pins) note_undone(out.undone, pin.name);
        out.pins.clear();
    };

    if (!before || !same_disks(*before, now)) undo_all();

    if (before && !before->inputs.expand && now.inputs.expand) {
        if (const std::optional<std::size_t> main = expanding_row(source, now.inputs)) {
            const LayoutPlan rows = plan_layout(source, now.inputs);
            PlanPin* pin = pin_of(out.pins, rows[*main]);
            if (pin && pin->size_mb) {
                pin->size_mb.reset();
                note_undone(out.undone, pin->name);
            }
        }
    }

    out.plan = plan_layout(source, now.inputs, out.pins);
    // Edits of rows no longer planned go quietly: the user took the row away.
    std::erase_if(out.pins, [&out](const PlanPin& pin) {
        return std::none_of(out.plan.begin(), out.plan.end(),
                            [&pin](const PlanEntry& e) { return pin_is_for(pin, e); });
    });

    bool dropped = false;
    for (const PlanEntry& row : out.plan) {
        PlanPin* pin = pin_of(out.pins, row);
        if (pin && pin->size_mb && size_no_longer_fits(row, *pin->size_mb)) {
            pin->size_mb.reset();
            note_undone(out.undone, pin->name);
            dropped = true;
        }
    }
    std::erase_if(out.pins, sets_nothing);
    if (dropped) out.plan = plan_layout(source, now.inputs, out.pins);

    if (!out.pins.empty() && !fits(out.plan, now.inputs)) {
        LayoutPlan automatic = plan_layout(source, now.inputs);
        if (fits(automatic, now.inputs)) {
            undo_all();
            out.plan = std::move(automatic);
        }
    }
    sort_by_plan(out.undone, out.plan);
    return out;
}

std::optional<std::string> undone_edits_note(const std::vector<std::string>& names) {
    if (names.empty()) return std::nullopt;
    std::string list;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) list += i + 1 == names.size() ? " and " : ", ";
        list += "\"" + names[i] + "\"";
    }
    return "Your offsets and sizes for " + list + " were reset to the automatic plan.";
}

}  // namespace qm
