#include "engine/bootable.h"

#include "common/powershell_text.h"
#include "engine/identity_guard.h"

namespace qm {

std::string_view boot_mode_text(BootMode mode) {
    switch (mode) {
        case BootMode::Uefi: return "UEFI";
        case BootMode::Bios: return "BIOS";
        case BootMode::Both: return "ALL";
        case BootMode::Automatic: break;
    }
    return "auto";
}

namespace {

// Make-Bootable writes BIOS files alone where Both meets an MBR disk without a FAT active
// partition; the closing message must not promise UEFI then.
std::string both_closing_line(const std::string& disk, const std::string& partition) {
    return "if ($script:BootFirmware -eq 'BIOS') { $script:Done = 'Disk " + disk +
           " is now bootable from partition " + partition +
           " on BIOS computers only: its active partition is not FAT32, so no UEFI boot files "
           "were written.' }\n";
}

}  // namespace

std::string make_bootable_title(std::uint32_t disk) {
    return "Making disk " + std::to_string(disk) + " bootable";
}

std::string make_bootable_body(const MakeBootableRequest& r) {
    const std::string disk = std::to_string(r.disk);
    const std::string partition = std::to_string(r.partition);
    return partition_guard_lines(r.disk, r.partition, r.seen) + "Make-Bootable " + disk + " " + partition + " " +
           quote_for_powershell(boot_mode_text(r.mode)) + " " + powershell_bool(r.create_esp) +
           " " + quote_for_powershell(r.locale) + " " + powershell_bool(r.fresh) + " " +
           powershell_bool(r.verify) + "\n" + "$script:Done = 'Disk " + disk +
           " is now bootable from partition " + partition + ".'\n" +
           (r.mode == BootMode::Both ? both_closing_line(disk, partition) : std::string());
}

std::string boot_check_title(std::uint32_t disk) {
    return "Checking boot files of disk " + std::to_string(disk);
}

std::string boot_check_body(std::uint32_t disk) {
    return "Test-BootReady " + std::to_string(disk) + "\n";
}

}  // namespace qm
