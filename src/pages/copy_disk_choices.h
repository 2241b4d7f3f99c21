#pragma once
// The Copy-a-disk page's choices as disks come and go: each is taken with what the user saw of
// the disk, and after every listing the source, its ticked partitions and the target are found
// again by that (model/choice.h), never by a number Windows may have given to another disk.
#include "model/choice.h"
#include "model/disk.h"
#include "pages/copy_disk_state.h"

namespace qm {

// A click on a target tile (or --target): the disk, with what the user saw of it.
void choose_target(CopyDiskState& state, const Disk& disk);

// What the user sees of the source and of each of its partitions; choose_source calls it.
void remember_source(CopyDiskState& state, const Disk& disk);

// After a new listing: the source, its ticked partitions and the target follow their devices to
// new numbers or are cleared, with a note for the Activity page each.
void follow_copy_disk_choices(CopyDiskState& state, const Inventory& inventory, ChoiceNotes& notes);

}  // namespace qm
