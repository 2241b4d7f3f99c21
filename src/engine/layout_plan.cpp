#include "engine/layout_plan.h"

#include <algorithm>
#include <numeric>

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

std::uint64_t total_mb(const LayoutPlan& plan) {
    return std::accumulate(plan.begin(), plan.end(), std::uint64_t{0},
                           [](std::uint64_t sum, const PlanEntry& e) { return sum + e.size_mb; });
}

// Takes the excess from the main partition first, then from the largest others, each down to
// its minimum. Whatever cannot be taken stays and check_layout reports it.
void shrink_to_fit(LayoutPlan& plan, std::uint64_t excess, int main_index) {
    std::vector<std::size_t> order(plan.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return plan[a].size_mb > plan[b].size_mb;
    });
    if (main_index >= 0) {
        const auto main = static_cast<std::size_t>(main_index);
        order.erase(std::find(order.begin(), order.end(), main));
        order.insert(order.begin(), main);
    }
    for (std::size_t i : order) {
        if (excess == 0) break;
        PlanEntry& e = plan[i];
        const std::uint64_t spare = e.size_mb > e.min_mb ? e.size_mb - e.min_mb : 0;
        const std::uint64_t cut = std::min(excess, spare);
        e.size_mb -= cut;
        excess -= cut;
    }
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

LayoutPlan plan_layout(const Disk& source, const PlanInputs& inputs) {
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
    if (inputs.bootable && !mbr) add_gpt_system_partitions(plan, inputs.target_sector);
    if (inputs.bootable && mbr) mark_mbr_active(plan);
    // A FAT32 source may be larger than Windows would format it; the rest stays unallocated.
    for (PlanEntry& e : plan) {
        if (is_fat32(e)) e.size_mb = std::min(e.size_mb, FAT32_MAX_MB);
    }

    std::uint64_t boot_records_mb = 0;
    for (std::size_t i = 0; i < plan.size(); ++i) {
        if (is_logical_row(i, plan.size(), inputs.style)) ++boot_records_mb;
    }
    const std::uint64_t disk_mb = available_mb(inputs.target_size, inputs.style);
    const std::uint64_t available = disk_mb > boot_records_mb ? disk_mb - boot_records_mb : 0;
    const std::uint64_t sum = total_mb(plan);
    const int main_index = main_partition_index(plan);
    if (sum > available) {
        shrink_to_fit(plan, sum - available, main_index);
    } else if (sum < available && main_index >= 0 && inputs.expand) {
        PlanEntry& main = plan[static_cast<std::size_t>(main_index)];
        std::uint64_t grown = main.size_mb + (available - sum);
        if (is_fat32(main)) grown = std::max(main.size_mb, std::min(grown, FAT32_MAX_MB));
        main.size_mb = grown;
    }

    std::uint64_t offset = 1;
    for (std::size_t i = 0; i < plan.size(); ++i) {
        if (is_logical_row(i, plan.size(), inputs.style)) ++offset;
        plan[i].offset_mb = offset;
        offset += plan[i].size_mb;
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
    }
    if (end >= 2 && end < available && available - end + 1 > LEFTOVER_NOTE_MB) {
        check.notes.push_back(size_text((available - end + 1) * BYTES_PER_MB) +
                              " of the target disk will stay unallocated.");
    }
    return check;
}

}  // namespace qm
