#pragma once
// Make bootable and the boot check as operations: titles and bodies.
#include <cstdint>
#include <string>
#include <string_view>

#include "model/identity.h"

namespace qm {

// How the computer should start. The texts are what Make-Bootable takes as its mode.
enum class BootMode { Automatic, Uefi, Bios, Both };

// "auto", "UEFI", "BIOS" or "ALL".
std::string_view boot_mode_text(BootMode mode);

struct MakeBootableRequest {
    std::uint32_t disk = 0;
    std::uint32_t partition = 0;  // the Windows partition
    BootMode mode = BootMode::Automatic;
    bool create_esp = true;
    std::string locale;           // boot menu language code; empty for the computer's own
    bool fresh = false;
    bool verify = true;
    PartitionIdentity seen;       // the Windows partition as the user chose it (identity_guard.h)
};

// "Making disk 2 bootable"
std::string make_bootable_title(std::uint32_t disk);
std::string make_bootable_body(const MakeBootableRequest& request);

// "Checking boot files of disk 2"; the check changes nothing, so it starts without confirmation.
std::string boot_check_title(std::uint32_t disk);
std::string boot_check_body(std::uint32_t disk);

}  // namespace qm
