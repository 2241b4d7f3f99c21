#pragma once
// The Copy-a-partition page's choices as disks come and go: after every listing both disks and
// both partitions are found again by what the user saw of them (model/choice.h).
#include "model/choice.h"
#include "model/disk.h"
#include "pages/copy_partition_state.h"

namespace qm {

// After a new listing: both disks and both partitions follow their devices to new numbers or are
// cleared, with a note for the Activity page each.
void follow_copy_partition_choices(CopyPartitionState& state, const Inventory& inventory,
                                   ChoiceNotes& notes);

}  // namespace qm
