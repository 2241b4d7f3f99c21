#include "engine/layout_plan.h"

#include <algorithm>

#include "common/text.h"

namespace qm {
namespace {

constexpr std::uint64_t ESP_MB_SMALL_SECTORS = 100;
constexpr std::uint64_t ESP_MB_4K_SECTORS = 260;
constexpr std::uint64_t MSR_MB = 16;
constexpr std::uint64_t LEFTOVER_NOTE_MB = 64;

std::string plan_role(PartitionRole role) {
    switch (role) {
        case PartitionRole::EfiSystem: return "efi";
        case PartitionRole::MicrosoftReserved: return "msr";
        case PartitionRole::Recovery: return "recovery";
        default: return "data";
    }
}

bool is_selected(const std::vector<std::uint32_t>& selected, std::uint32_t number) {
    return std::find(selected.begin(), selected.end(), number) != selected.end();
}

// Room for the files plus 5% and 64 MB of slack, never above the source size, never below 32 MB.
std::uint64_t min_size_for_files(std::uint64_t size_mb, std::uint64_t used_bytes) {
    const std::uint64_t used_mb = used_bytes / BYTES_PER_MB;
    return std::max<std::uint64_t>(32, std::min(size_mb, used_mb + used_mb / 20 + 64));
}

PlanEntry entry_from_source(const Partition& p, std::string role, bool mbr) {
    PlanEntry e;
    e.role = std::move(role);
    e.size_mb = (p.size + BYTES_PER_MB - 1) / BYTES_PER_MB;
    e.used_bytes = used_bytes(p);
    e.min_mb = (e.role == "efi" || e.role == "msr") ? e.size_mb
                                                     : min_size_for_files(e.size_mb, e.used_bytes);
    e.fs = effective_file_system(p).value_or("");
    e.label = p.label;
    e.name = display_name(p);
    e.active = mbr && p.is_active;
    e.hidden = p.is_hidden;
    e.copy = e.role != "msr";
    e.has_windows = p.has_windows || p.is_boot;
    e.source_number = p.number;
    return e;
}

PlanEntry added_entry(std::string name, std::string fs, std::string label, std::string role,
                      std::uint64_t size_mb) {
    PlanEntry e;
    e.name = std::move(name);
    e.fs = std::move(fs);
    e.label = std::move(label);
    e.role = std::move(role);
    e.size_mb = size_mb;
    e.min_mb = size_mb;
    return e;
}

bool has_role(const LayoutPlan& plan, std::string_view role) {
    return std::any_of(plan.begin(), plan.end(), [&](const PlanEntry& e) { return e.role == role; });
}

void add_gpt_system_partitions(LayoutPlan& plan, std::uint32_t target_sector) {
    if (!has_role(plan, "efi")) {
        const std::uint64_t esp_mb =
            target_sector >= 4096 ? ESP_MB_4K_SECTORS : ESP_MB_SMALL_SECTORS;
        plan.insert(plan.begin(),
                    added_entry("New EFI system partition", "FAT32", "System", "efi", esp_mb));
    }
    if (!has_role(plan, "msr")) {
        auto efi = std::find_if(plan.begin(), plan.end(),
                                [](const PlanEntry& e) { return e.role == "efi"; });
        auto at = efi == plan.end() ? plan.begin() : efi + 1;
        plan.insert(at, added_entry("New Microsoft reserved", "", "", "msr", MSR_MB));
    }
}

void mark_mbr_active(LayoutPlan& plan) {
    if (std::any_of(plan.begin(), plan.end(), [](const PlanEntry& e) { return e.active; })) return;
    auto pick = std::find_if(plan.begin(), plan.end(),
                             [](const PlanEntry& e) { return e.has_windows; });
    if (pick == plan.end()) {
        pick = std::find_if(plan.begin(), plan.end(),
                            [](const PlanEntry& e) { return e.role == "data"; });
    }
    if (pick != plan.end()) pick->active = true;
}

bool is_fat32(const PlanEntry& e) { return ascii_iequals(e.fs, "FAT32"); }

// Takes the excess from the main partition first, then from the largest others, each down to
// its minimum; only rows from `first` on take part, and never one whose size the user set.
// Returns what was taken: whatever cannot be taken stays and check_layout reports it.
std::uint64_t shrink_to_fit(LayoutPlan& plan, std::uint64_t excess, int main_index,
                            const std::vector<bool>& fixed, std::size_t first) {
    std::vector<std::size_t> order;
    for (std::size_t i = first; i < plan.size(); ++i) {
        if (!fixed[i]) order.push_back(i);
    }
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return plan[a].size_mb > plan[b].size_mb;
    });
    const auto main = std::find(order.begin(), order.end(), static_cast<std::size_t>(main_index));
    if (main_index >= 0 && main != order.end()) std::rotate(order.begin(), main, main + 1);
    std::uint64_t taken = 0;
    for (std::size_t i : order) {
        if (excess == taken) break;
        PlanEntry& e = plan[i];
        const std::uint64_t spare = e.size_mb > e.min_mb ? e.size_mb - e.min_mb : 0;
        const std::uint64_t cut = std::min(excess - taken, spare);
        e.size_mb -= cut;
        taken += cut;
    }
    return taken;
}

struct Placement {
    std::uint64_t end = 1;     // the first MB past the last row
    std::size_t held_from = 0;  // the last row held at its pinned offset; only rows from here on
                                // move the end when their sizes change
};

// Puts every row where the row in front of it ends, a logical drive one MB later for its boot
// record, or at its pinned offset when that is later.
Placement place_rows(LayoutPlan& plan, const std::vector<std::uint64_t>& earliest,
                     std::string_view style) {
    Placement at;
    for (std::size_t i = 0; i < plan.size(); ++i) {
        if (is_logical_row(i, plan.size(), style)) ++at.end;
        if (earliest[i] > at.end) {
            at.end = earliest[i];
            at.held_from = i;
        }
        plan[i].offset_mb = at.end;
        at.end += plan[i].size_mb;
    }
    return at;
}

const PlanPin* pin_of(const PlanPins& pins, const PlanEntry& entry) {
    const auto it = std::find_if(pins.begin(), pins.end(),
                                 [&](const PlanPin& pin) { return pin_is_for(pin, entry); });
    return it == pins.end() ? nullptr : &*it;
}

// The rows before fitting: the selected copyable partitions in source order, the system
// partitions a bootable target needs, FAT32 rows no larger than Windows formats them.
LayoutPlan planned_rows(const Disk& source, const PlanInputs& inputs) {
    const bool mbr = is_mbr_style(inputs.style);
    LayoutPlan plan;
    for (const Partition& p : source.partitions) {
        if (!is_selected(inputs.selected, p.number) || !is_copyable(p)) continue;
        std::string role = plan_role(role_of(p));
        if (mbr && (role == "efi" || role == "msr")) continue;
        plan.push_back(entry_from_source(p, std::move(role), mbr));
    }

    // With nothing to copy there is nothing to boot either: added system partitions alone would
    // hide the "select at least one partition" problem behind a plan that copies nothing.
    if (plan.empty()) return plan;
    // FAT32 needs 65527 clusters, and a cluster is at least one sector: on a disk with 4096-byte
    // sectors an EFI partition under 260 MB cannot be formatted (Microsoft's UEFI/GPT partition
    // guide), so a smaller source EFI partition grows to that size there.
    if (inputs.target_sector >= 4096) {
        for (PlanEntry& e : plan) {
            if (e.role != "efi") continue;
            e.size_mb = std::max(e.size_mb, ESP_MB_4K_SECTORS);
            e.min_mb = std::max(e.min_mb, ESP_MB_4K_SECTORS);
        }
    }
    if (inputs.bootable && !mbr) add_gpt_system_partitions(plan, inputs.target_sector);
    if (inputs.bootable && mbr) mark_mbr_active(plan);
    // A FAT32 source may be larger than Windows would format it; the rest stays unallocated.
    for (PlanEntry& e : plan) {
        if (is_fat32(e)) e.size_mb = std::min(e.size_mb, FAT32_MAX_MB);
    }
    return plan;
}

}  // namespace

bool is_mbr_style(std::string_view style) { return ascii_iequals(style, "MBR"); }

std::uint64_t available_mb(std::uint64_t target_size, std::string_view style) {
    const std::uint64_t target_mb = target_size / BYTES_PER_MB;
    std::uint64_t available = target_mb < 2 ? 0 : target_mb - 2;
    if (is_mbr_style(style)) available = std::min(available, MBR_LIMIT_MB);
    return available;
}

int main_partition_index(const LayoutPlan& plan) {
    const auto largest = [&](bool windows_only) {
        int best = -1;
        for (std::size_t i = 0; i < plan.size(); ++i) {
            const PlanEntry& e = plan[i];
            if (e.role != "data" || (windows_only && !e.has_windows)) continue;
            // ">=" so that among equally large partitions the last one wins.
            if (best < 0 || e.size_mb >= plan[static_cast<std::size_t>(best)].size_mb) {
                best = static_cast<int>(i);
            }
        }
        return best;
    };
    const int windows = largest(true);
    return windows >= 0 ? windows : largest(false);
}

bool is_logical_row(std::size_t index, std::size_t rows, std::string_view style) {
    return is_mbr_style(style) && rows > 4 && index >= 3;
}

bool pin_is_for(const PlanPin& pin, const PlanEntry& entry) {
    if (pin.source_number != entry.source_number) return false;
    return pin.source_number != 0 || pin.role == entry.role;
}

std::uint64_t plan_end_mb(const LayoutPlan& plan) {
    return plan.empty() ? 1 : plan.back().offset_mb + plan.back().size_mb;
}

std::uint64_t plan_limit_mb(std::uint64_t target_size, std::string_view style) {
    return available_mb(target_size, style) + 1;
}

std::optional<std::size_t> expanding_row(const Disk& source, const PlanInputs& inputs) {
    const int main_index = main_partition_index(planned_rows(source, inputs));
    if (main_index < 0) return std::nullopt;
    return static_cast<std::size_t>(main_index);
}

LayoutPlan plan_layout(const Disk& source, const PlanInputs& inputs, const PlanPins& pins) {
    LayoutPlan plan = planned_rows(source, inputs);
    if (plan.empty()) return plan;
    // The main partition is chosen by the sizes the planner gives, whatever the user set.
    const int main_index = main_partition_index(plan);

    std::vector<bool> fixed(plan.size(), false);
    std::vector<std::uint64_t> earliest(plan.size(), 0);
    for (std::size_t i = 0; i < plan.size(); ++i) {
        const PlanPin* pin = pin_of(pins, plan[i]);
        if (!pin) continue;
        if (pin->size_mb) {
            plan[i].size_mb = *pin->size_mb;
            fixed[i] = true;
        }
        earliest[i] = pin->offset_mb.value_or(0);
    }

    // Too large: rows give up space. A row in front of one held at its pinned offset would only
    // widen the gap in front of it, so only rows from the last held one on take part; shrinking
    // can let a later pinned offset hold, hence the rounds.
    const std::uint64_t limit = plan_limit_mb(inputs.target_size, inputs.style);
    Placement at = place_rows(plan, earliest, inputs.style);
    for (std::size_t round = 0; round < plan.size() && at.end > limit; ++round) {
        if (shrink_to_fit(plan, at.end - limit, main_index, fixed, at.held_from) == 0) break;
        at = place_rows(plan, earliest, inputs.style);
    }

    // Room left at the end: the main partition takes it, unless the user sized it or it lies in
    // front of a row held at its offset (growing it would not reach the end).
    if (at.end < limit && main_index >= 0 && inputs.expand) {
        const auto main = static_cast<std::size_t>(main_index);
        PlanEntry& e = plan[main];
        if (!fixed[main] && main >= at.held_from) {
            std::uint64_t grown = e.size_mb + (limit - at.end);
            if (is_fat32(e)) grown = std::max(e.size_mb, std::min(grown, FAT32_MAX_MB));
            e.size_mb = grown;
            place_rows(plan, earliest, inputs.style);
        }
    }
    return plan;
}

LayoutCheck check_layout(const LayoutPlan& plan, std::uint64_t target_size,
                         std::string_view style) {
    LayoutCheck check;
    const bool mbr = is_mbr_style(style);
    const std::uint64_t target_mb = target_size / BYTES_PER_MB;
    const std::uint64_t available = available_mb(target_size, style);

    std::uint64_t end = 1;
    for (std::size_t i = 0; i < plan.size(); ++i) {
        const PlanEntry& e = plan[i];
        // A logical drive's boot record takes the MB in front of it.
        if (is_logical_row(i, plan.size(), style)) ++end;
        if (e.offset_mb < end) {
            check.problems.push_back("\"" + e.name +
                                     "\" starts before the partition in front of it ends (" +
                                     std::to_string(end) + " MB).");
        }
        if (is_fat32(e) && e.size_mb > FAT32_MAX_MB) {
            check.problems.push_back("\"" + e.name + "\" is FAT32, which Windows formats only up to " +
                                     std::to_string(FAT32_MAX_MB) + " MB: make it " +
                                     std::to_string(FAT32_MAX_MB) + " MB or smaller.");
        }
        if (e.size_mb < e.min_mb) {
            check.problems.push_back("\"" + e.name +
                                     "\" is too small to hold its files: it needs at least " +
                                     std::to_string(e.min_mb) + " MB.");
        }
        end = e.offset_mb + e.size_mb;
    }

    if (end > available + 1) {
        if (mbr && target_mb > MBR_LIMIT_MB + 1) {
            check.problems.push_back("Only the first 2 TB are usable on MBR disks.");
        } else {
            check.problems.push_back("The partitions need " + std::to_string(end - 1) +
                                     " MB but the target disk only has " +
                                     std::to_string(available) + " MB.");
        }
    }
    if (mbr && plan.size() >= 5) {
        check.notes.push_back(
            "MBR disks hold at most 4 main partitions; Windows will put the others in an "
            "extended partition.");
    }
    if (plan.empty()) {
        check.problems.push_back("Select at least one partition with a file system to copy.");
    } else if (std::none_of(plan.begin(), plan.end(), [](const PlanEntry& e) {
                   return e.role != "efi" && e.role != "msr";
               })) {
        // The target is erased first: a copy of boot files alone leaves a disk without Windows
        // or anything else of the source's.
        check.problems.push_back(
            "Select at least one partition besides the EFI system and reserved ones to copy.");
    }
    if (end >= 2 && end < available && available - end + 1 > LEFTOVER_NOTE_MB) {
        check.notes.push_back(size_text((available - end + 1) * BYTES_PER_MB) +
                              " of the target disk will stay unallocated.");
    }
    return check;
}

}  // namespace qm
