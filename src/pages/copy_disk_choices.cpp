#include "pages/copy_disk_choices.h"

#include <algorithm>
#include <vector>

namespace qm {

void choose_target(CopyDiskState& state, const Disk& disk) {
    state.target = disk.number;
    state.target_seen = seen_disk(disk);
    state.start_over = false;
}

void remember_source(CopyDiskState& state, const Disk& disk) {
    state.source_seen = seen_disk(disk);
    state.source_partitions_seen.clear();
    for (const Partition& p : disk.partitions) {
        state.source_partitions_seen[p.number] = seen_partition(disk, p);
    }
}

void follow_copy_disk_choices(CopyDiskState& state, const Inventory& inventory, ChoiceNotes& notes) {
    const Disk* source = follow_disk(state.source, state.source_seen, inventory, "for the source", notes);
    std::vector<std::uint32_t> selected;
    if (source) {
        for (const std::uint32_t number : state.selected) {
            std::optional<std::uint32_t> chosen = number;
            const auto seen = state.source_partitions_seen.find(number);
            PartitionSeen partition = seen != state.source_partitions_seen.end() ? seen->second
                                                                                  : PartitionSeen{};
            if (follow_partition(source, chosen, partition, "to copy", notes)) {
                selected.push_back(*chosen);
            }
        }
        std::sort(selected.begin(), selected.end());
        remember_source(state, *source);
    } else {
        state.source_partitions_seen.clear();
    }
    state.selected = std::move(selected);
    follow_disk(state.target, state.target_seen, inventory, "for the target", notes);
}

}  // namespace qm
