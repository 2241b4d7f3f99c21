#pragma once
// Scenes of the Make-bootable page for screenshots: a disk, its Windows partition and a firmware
// chosen as a user would, optionally the boot check run to its end, and the page scrolled so that
// everything from the Windows-partition step down is in view.
#include <cstdint>
#include <optional>
#include <string>

#include "app/app_state.h"
#include "engine/bootable.h"

namespace qm::scene {

class BootableScene {
public:
    // "bootable-uefi", "bootable-bios", "bootable-no-efi", "bootable-check" or
    // "bootable-picker"; any other name leaves the scene inactive.
    explicit BootableScene(const std::string& name);

    bool active() const { return setup_.has_value(); }
    // Called every frame once disks are listed.
    void stage(AppState& state);
    // True while the picture is not ready to be taken.
    bool hold(const AppState& state) const;

private:
    struct Setup {
        std::uint32_t disk;
        std::uint32_t partition;
        BootMode mode;
        bool boot_check;
        bool as_opened = false;
    };
    std::optional<Setup> setup_;
    bool chosen_ = false;
    bool scrolled_ = false;
};

}  // namespace qm::scene
