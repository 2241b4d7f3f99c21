#include "pages/copy_partition_choices.h"

namespace qm {

void follow_copy_partition_choices(CopyPartitionState& state, const Inventory& inventory,
                                   ChoiceNotes& notes) {
    const Disk* source =
        follow_disk(state.source_disk, state.source_disk_seen, inventory, "for the source", notes);
    follow_partition(source, state.source_partition, state.source_partition_seen, "to copy", notes);
    const Disk* dest = follow_disk(state.dest_disk, state.dest_disk_seen, inventory,
                                   "for the destination", notes);
    follow_partition(dest, state.dest_partition, state.dest_partition_seen, "for the destination",
                     notes);
}

}  // namespace qm
