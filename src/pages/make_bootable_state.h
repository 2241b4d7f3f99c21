#pragma once
// What the Make-bootable page keeps between frames and page switches.
#include <cstdint>
#include <optional>
#include <string>

#include "engine/bootable.h"
#include "model/choice.h"

namespace qm {

struct MakeBootableState {
    std::optional<std::uint32_t> disk;
    std::optional<std::uint32_t> windows_partition;
    // What the user saw of the chosen disk and Windows partition: after a listing each is found
    // again by what it is (model/choice.h), not by its number.
    DiskSeen disk_seen;
    PartitionSeen windows_seen;
    BootMode firmware = BootMode::Automatic;
    bool create_efi = true;
    bool fresh_boot_menu = false;
    bool verify = true;
    std::string language;  // empty: "Same as this computer"
};

}  // namespace qm
