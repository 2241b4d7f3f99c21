#pragma once
// What the Manage-disks page keeps between frames, page switches and listings. The open dialog
// it starts lives next to it in AppState::dialog.
#include <cstdint>
#include <optional>

#include "model/disk_map.h"

namespace qm {

struct ManagePageState {
    // The shown disk by number. A listing never clears it: while the disk is missing from the
    // list, the page waits for it to come back or for another tile to be clicked.
    std::optional<std::uint32_t> disk;
    MapSelection selection;
};

}  // namespace qm
