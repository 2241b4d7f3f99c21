#include "pages/make_bootable_view.h"

#include <algorithm>

#include "common/text.h"
#include "model/disk_text.h"
#include "model/partition_role.h"

namespace qm {

namespace {

constexpr const char* MIDDLE_DOT = "  \xC2\xB7  ";

std::string windows_letter(const Partition* windows) {
    if (windows && windows->letter) return std::string(1, *windows->letter) + ":";
    return "<Windows>";
}

// The firmware value bcdboot gets: Automatic is UEFI on GPT and BIOS elsewhere.
std::string_view firmware_value(BootMode mode, bool gpt) {
    switch (mode) {
        case BootMode::Uefi: return "UEFI";
        case BootMode::Bios: return "BIOS";
        case BootMode::Both: return "ALL";
        case BootMode::Automatic: break;
    }
    return gpt ? "UEFI" : "BIOS";
}

}  // namespace

bool both_writes_bios_only(const Disk& disk, const MakeBootableState& state) {
    const BootDiskFacts facts = boot_disk_facts(disk, state);
    if (facts.gpt || allowed_firmware(state.firmware, disk) != BootMode::Both) return false;
    // Make-Bootable's system partition on MBR: the active one, else Windows' own.
    const Partition* system = facts.active ? facts.active : facts.windows;
    return system && ascii_lower(system->file_system).find("fat") == std::string::npos;
}

BootDiskFacts boot_disk_facts(const Disk& disk, const MakeBootableState& state) {
    BootDiskFacts facts;
    facts.gpt = ascii_iequals(disk.style, "gpt");
    for (const Partition& p : disk.partitions) {
        if (!facts.efi && role_of(p) == PartitionRole::EfiSystem) facts.efi = &p;
        if (!facts.active && p.is_active) facts.active = &p;
    }
    if (state.windows_partition) facts.windows = find_partition(disk, *state.windows_partition);
    return facts;
}

std::optional<std::string> bootable_disk_reason(const Disk& disk) {
    if (disk.size == 0) return std::string(MB_NO_MEDIA);
    if (disk.partitions.empty()) return std::string(MB_NO_PARTITIONS);
    return std::nullopt;
}

std::optional<std::uint32_t> first_windows_partition(const Disk& disk) {
    for (const Partition& p : disk.partitions) {
        if (p.has_windows) return p.number;
    }
    return std::nullopt;
}

void choose_disk(MakeBootableState& state, const Disk& disk) {
    if (state.disk && *state.disk == disk.number) return;
    state.disk = disk.number;
    state.disk_seen = seen_disk(disk);
    state.windows_partition.reset();
    state.windows_seen = {};
    if (const std::optional<std::uint32_t> windows = first_windows_partition(disk)) {
        choose_windows_partition(state, disk, *find_partition(disk, *windows));
    }
}

void choose_windows_partition(MakeBootableState& state, const Disk& disk, const Partition& partition) {
    state.windows_partition = partition.number;
    state.windows_seen = seen_partition(disk, partition);
}

void follow_make_bootable_choices(MakeBootableState& state, const Inventory& inventory,
                                  ChoiceNotes& notes) {
    const Disk* disk = follow_disk(state.disk, state.disk_seen, inventory, "to make bootable", notes);
    follow_partition(disk, state.windows_partition, state.windows_seen, "for Windows", notes);
}

void apply_automatic_choice(MakeBootableState& state, const Inventory& inventory) {
    // A disk the picker would refuse is not chosen behind the user's back either.
    if (state.disk || inventory.disks.size() != 1) return;
    const Disk& only = inventory.disks.front();
    if (bootable_disk_reason(only)) return;
    choose_disk(state, only);
}

const Disk* chosen_disk(const MakeBootableState& state, const Inventory& inventory) {
    return state.disk ? find_disk(inventory, *state.disk) : nullptr;
}

std::string_view step_hint(const MakeBootableState& state) {
    if (!state.disk) return MB_HINT_DISK;
    if (!state.windows_partition) return MB_HINT_PARTITION;
    return MB_HINT_FIRMWARE;
}

bool is_windows_candidate(const Partition& p) {
    if (p.has_windows) return true;
    return !p.letter && role_of(p) == PartitionRole::Data &&
           (p.file_system.empty() || ascii_iequals(p.file_system, "NTFS"));
}

void choose_map_segment(MakeBootableState& state, const Disk& disk, const MapSegment& segment) {
    if (segment.is_unallocated()) return;
    choose_windows_partition(state, disk, *segment.partition);
}

std::vector<WindowsPartitionRow> windows_partition_rows(const Disk& disk,
                                                        const MakeBootableState& state) {
    std::vector<WindowsPartitionRow> rows;
    for (const Partition& p : disk.partitions) {
        if (role_of(p) != PartitionRole::Data) continue;
        WindowsPartitionRow row;
        row.number = p.number;
        row.name = display_name(p);
        row.detail = size_text(p.size) + MIDDLE_DOT + (p.file_system.empty() ? "-" : p.file_system);
        row.selected = state.windows_partition && *state.windows_partition == p.number;
        if (p.has_windows) {
            row.badges.push_back({"Windows found", palette::SuccessGreen});
        } else if (!p.letter) {
            row.badges.push_back({"No drive letter: checked when you start", palette::TextDim});
        } else {
            row.badges.push_back({"No Windows here", palette::TextDim});
        }
        if (p.is_boot) row.badges.push_back({"running now", palette::WarningAmber});
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<ReadinessRow> readiness_rows(const Disk& disk, const MakeBootableState& state) {
    const BootDiskFacts facts = boot_disk_facts(disk, state);
    std::vector<ReadinessRow> rows;
    const std::string style = style_label(disk);
    rows.push_back({"Partition style: " + style, style != NOT_INITIALIZED});
    if (facts.gpt) {
        if (facts.efi) {
            rows.push_back({"EFI system partition: partition " + std::to_string(facts.efi->number) +
                                " (" + size_text(facts.efi->size) + ")",
                            true});
        } else if (state.create_efi) {
            rows.push_back({"No EFI system partition yet: one will be created", false});
        } else {
            rows.push_back({"This GPT disk does not have an EFI partition", false});
        }
    } else if (facts.active) {
        rows.push_back({"Active (boot) partition: " + display_name(*facts.active), true});
    } else {
        rows.push_back({"No active partition yet: the Windows partition will be marked active", false});
    }
    std::string found;
    for (const Partition& p : disk.partitions) {
        if (!p.has_windows) continue;
        if (!found.empty()) found += ", ";
        found += display_name(p);
    }
    if (found.empty()) {
        rows.push_back({"No Windows found on partitions with a drive letter", false});
    } else {
        rows.push_back({"Windows found on " + found, true});
    }
    return rows;
}

bool boot_check_enabled(const Inventory* inventory, bool operation_running) {
    return inventory && inventory->admin && !operation_running;
}

std::vector<FirmwareTile> firmware_tiles(const Disk& disk) {
    const bool gpt = ascii_iequals(disk.style, "gpt");
    return {
        {"Automatic (recommended)",
         gpt ? "UEFI, because this is a GPT disk" : "BIOS, because this is an MBR disk",
         BootMode::Automatic, true, ""},
        {"UEFI", "Computers from about 2012 on", BootMode::Uefi, true, ""},
        {"BIOS (legacy)", "Older computers, MBR disks", BootMode::Bios, !gpt,
         "GPT disks can only be booted in UEFI systems"},
        {"Both", "Writes UEFI and BIOS boot files", BootMode::Both, true, ""},
    };
}

BootMode allowed_firmware(BootMode mode, const Disk& disk) {
    if (mode == BootMode::Bios && ascii_iequals(disk.style, "gpt")) return BootMode::Automatic;
    return mode;
}

std::optional<std::string> firmware_warning(const Disk& disk, BootMode mode) {
    if (mode != BootMode::Uefi || ascii_iequals(disk.style, "gpt")) return std::nullopt;
    return std::string(
        "UEFI on an MBR disk needs a FAT32 active partition. If there isn't one, choose BIOS or "
        "Automatic.");
}

float firmware_tile_width(float available) {
    return std::max((available - 24.0f) * 0.25f, 150.0f);
}

std::string_view language_shown_name(std::string_view code) {
    for (const BootMenuLanguage& language : BOOT_MENU_LANGUAGES) {
        if (code == language.code) return language.shown;
    }
    return BOOT_MENU_LANGUAGES[0].shown;
}

std::string bcdboot_preview(const Disk& disk, const MakeBootableState& state) {
    const BootDiskFacts facts = boot_disk_facts(disk, state);
    const std::string_view fw = both_writes_bios_only(disk, state)
                                    ? "BIOS"
                                    : firmware_value(allowed_firmware(state.firmware, disk), facts.gpt);
    std::string command = "bcdboot " + windows_letter(facts.windows) + "\\Windows /s ";
    command += facts.gpt && fw != "BIOS" ? "<EFI partition>" : "<active partition>";
    command += " /f ";
    command += fw;
    if (!state.language.empty()) command += " /l " + state.language;
    if (state.fresh_boot_menu) command += " /c";
    return command;
}

bool make_bootable_enabled(const Disk& disk, const MakeBootableState& state,
                           const Inventory* inventory, bool operation_running, bool listing_stale) {
    return !start_block_reason(operation_running, inventory, listing_stale) &&
           boot_disk_facts(disk, state).windows != nullptr;
}

std::uint64_t efi_room_needed(const Disk& disk) {
    const std::uint64_t mb = disk.sector >= 4096 ? 260 : 100;
    return (mb + 2) * MIB;
}

MakeBootableRequest make_bootable_request(const Disk& disk, const MakeBootableState& state) {
    MakeBootableRequest request;
    request.disk = disk.number;
    request.partition = state.windows_partition.value_or(0);
    request.mode = allowed_firmware(state.firmware, disk);
    request.create_esp = state.create_efi;
    request.locale = state.language;
    request.fresh = state.fresh_boot_menu;
    request.verify = state.verify;
    // The partition as the user chose it: the job stops if its number now names another.
    request.seen = identity_of(state.windows_seen);
    return request;
}

Confirmation make_bootable_confirmation(const Disk& disk, const MakeBootableState& state) {
    const BootDiskFacts facts = boot_disk_facts(disk, state);
    const std::string number = std::to_string(disk.number);
    const bool new_efi = facts.gpt && !facts.efi && state.create_efi;
    Confirmation c;
    c.title = "Make disk " + number + " bootable?";
    c.body.push_back("Windows on " + (facts.windows ? display_name(*facts.windows) : std::string()) +
                     " (disk " + number + ") will get new boot files on " +
                     (facts.gpt ? "the EFI system partition" : "the active partition") + ".");
    if (new_efi) c.body.push_back("A new EFI system partition will be created first.");
    if (both_writes_bios_only(disk, state)) c.body.push_back(MB_BIOS_ONLY_LINE);
    // Both warnings show when both apply: shrinking a partition of the running disk is the one
    // the user most needs to read.
    std::vector<std::string> warnings;
    if (disk.is_boot || disk.is_system) {
        warnings.push_back("This is the disk Windows runs from: its boot menu will be rewritten.");
    }
    if (new_efi && disk.largest_free < efi_room_needed(disk)) {
        // The engine shrinks by the EFI partition's size plus 4 MB: 104 MB, or 264 MB on disks
        // with 4096-byte sectors, whose EFI partition is 260 MB.
        const std::uint64_t shrink_mb = efi_room_needed(disk) / MIB + 2;
        warnings.push_back("There's no free space, so the Windows partition will be shrunk by about " +
                           std::to_string(shrink_mb) + " MB.");
    }
    for (const std::string& w : warnings) c.warning = c.warning ? *c.warning + "\n" + w : w;
    c.confirm_label = MB_START_LABEL;
    c.operation_title = make_bootable_title(disk.number);
    c.script = make_bootable_body(make_bootable_request(disk, state));
    return c;
}

}  // namespace qm
