#pragma once
// What the Manage-disks page keeps between frames, page switches and listings. The open dialog
// it starts lives next to it in AppState::dialog.
#include <cstdint>
#include <optional>

#include "model/choice.h"
#include "model/disk_map.h"

namespace qm {

struct ManagePageState {
    // The shown disk by number, and what the user saw of it. After a listing it is found again by
    // what it is (model/choice.h); a disk that went away is no longer shown, and the page waits
    // for another tile to be clicked.
    std::optional<std::uint32_t> disk;
    DiskSeen disk_seen;
    bool disk_ever_shown = false;  // the first listed disk is shown only until one was
    MapSelection selection;
    PartitionSeen partition_seen;  // while the selection is a partition
};

}  // namespace qm
