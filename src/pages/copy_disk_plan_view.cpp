#include "pages/copy_disk_plan_view.h"

#include <algorithm>

#include "engine/partition_choices.h"
#include "pages/copy_disk_plan_edits.h"
#include "model/disk_text.h"
#include "ui/disk_map_layout.h"

namespace qm {

std::optional<CopyPlanKey> current_plan_key(const CopyDiskState& state, const Inventory& inventory) {
    if (!state.source || !state.target) return std::nullopt;
    const Disk* target = find_disk(inventory, *state.target);
    if (!find_disk(inventory, *state.source) || !target) return std::nullopt;
    CopyPlanKey key;
    key.source = *state.source;
    key.target = *state.target;
    key.inputs.selected = state.selected;
    key.inputs.target_size = target->size;
    // A disk that does not report its sector size is taken to have 512-byte sectors.
    key.inputs.target_sector = target->sector != 0 ? target->sector : 512;
    key.inputs.style = state.style;
    key.inputs.bootable = state.bootable;
    key.inputs.expand = state.expand;
    return key;
}

bool refresh_plan(CopyDiskState& state, const Inventory& inventory) {
    std::optional<CopyPlanKey> key = current_plan_key(state, inventory);
    if (!key) {
        // Without both disks there is nothing to plan, and rows left from other disks must not
        // be shown or started.
        state.plan.clear();
        state.plan_key.reset();
        return false;
    }
    if (key == state.plan_key) return false;
    Replanned replanned =
        replan(*find_disk(inventory, key->source), state.pins_made_for, *key, state.plan_pins);
    state.plan = std::move(replanned.plan);
    state.plan_pins = std::move(replanned.pins);
    state.plan_note = undone_edits_note(replanned.undone);
    state.pins_made_for = key;
    state.plan_key = std::move(key);
    return true;
}

void forget_plan(CopyDiskState& state) { state.plan_key.reset(); }

std::string_view style_text(std::string_view style) {
    return is_mbr_style(style) ? MBR_TEXT : GPT_TEXT;
}

std::string_view bootable_text(std::string_view style) {
    return is_mbr_style(style) ? BOOTABLE_MBR_TEXT : BOOTABLE_GPT_TEXT;
}

namespace {

void type_partition(Partition& p, const PlanEntry& e, bool mbr) {
    if (mbr) {
        // The codes the copy gives them: FAT file systems get the FAT32 (LBA) code, the rest IFS;
        // recovery partitions are retyped after their copy.
        if (e.role == "recovery") {
            p.mbr_type = 0x27;
        } else {
            p.mbr_type = e.fs.rfind("FAT", 0) == 0 ? 0x0C : 0x07;
        }
        return;
    }
    if (e.role == "efi") {
        p.gpt_type = GPT_TYPE_ESP;
    } else if (e.role == "msr") {
        p.gpt_type = GPT_TYPE_MSR;
    } else if (e.role == "recovery") {
        p.gpt_type = GPT_TYPE_RECOVERY;
    } else {
        p.gpt_type = GPT_TYPE_BASIC;
    }
}

}  // namespace

Disk preview_disk(const Disk& target, std::string_view style, const LayoutPlan& plan) {
    Disk disk;
    disk.number = target.number;
    disk.friendly_name = target.friendly_name;
    disk.model = target.model;
    disk.size = target.size;
    disk.style = std::string(style);
    disk.sector = target.sector;
    const bool mbr = is_mbr_style(style);
    std::uint32_t number = 0;
    for (const PlanEntry& e : plan) {
        Partition p;
        p.disk = target.number;
        p.number = ++number;
        p.offset = e.offset_mb * BYTES_PER_MB;
        p.size = e.size_mb * BYTES_PER_MB;
        type_partition(p, e, mbr);
        p.label = e.label;
        p.is_active = e.active;
        p.has_windows = e.has_windows;
        if (!e.fs.empty()) {
            // The new volume fills its partition and will hold what the source's held.
            p.file_system = e.fs;
            p.volume_size = p.size;
            const std::uint64_t used = e.copy ? std::min(e.used_bytes, p.size) : 0;
            p.free = p.size - used;
        }
        disk.partitions.push_back(std::move(p));
    }
    return disk;
}

std::string preview_caption(const Disk& target) {
    return "Disk " + std::to_string(target.number) + " after the copy  \xC2\xB7  " +
           size_text(target.size);
}

namespace {

Rgb legend_color(std::string_view label) {
    for (const LegendEntry& entry : LEGEND) {
        if (label == entry.label) return entry.color;
    }
    return palette::Accent;
}

// The legend's colours, so that a row's swatch matches its block in every map.
Rgb plan_swatch(const std::string& role) {
    if (role == "recovery") return legend_color("Recovery");
    if (role == "efi") return legend_color("EFI system");
    if (role == "msr") return legend_color("Reserved");
    return palette::Accent;
}

}  // namespace

PlanRowView plan_row_view(const PlanEntry& entry) {
    PlanRowView row;
    row.swatch = plan_swatch(entry.role);
    row.name = entry.name;
    row.file_system = entry.fs.empty() ? std::string("no files") : entry.fs;
    row.smallest = std::to_string(entry.min_mb) + " MB";
    if (entry.source_number == 0) row.badges.push_back({ADDED_BADGE, ADDED_BADGE_COLOR});
    if (entry.active) row.badges.push_back({ACTIVE_BADGE, palette::WarningAmber});
    return row;
}

std::uint64_t plan_field_max(const Disk& target) {
    return std::max<std::uint64_t>(1, target.size / BYTES_PER_MB);
}

std::string offset_field_label(std::size_t row) {
    return "Offset in MB, row " + std::to_string(row);
}

std::string size_field_label(std::size_t row) { return "Size in MB, row " + std::to_string(row); }

LayoutCheck plan_check(const CopyDiskState& state, const Disk& target) {
    return check_layout(state.plan, target.size, state.style);
}

}  // namespace qm
