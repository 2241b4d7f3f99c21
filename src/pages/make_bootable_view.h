#pragma once
// What the Make-bootable page shows and allows, as pure functions of its state and the current
// disk list: the disk rule and the automatic choice, the Windows-partition rows, the readiness
// rows, the firmware tiles and their rule, the languages, the bcdboot preview, the start row and
// the confirmation. The draw function only lays these out.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/palette.h"
#include "engine/bootable.h"
#include "model/choice.h"
#include "model/disk.h"
#include "model/disk_map.h"
#include "pages/make_bootable_state.h"
#include "pages/start_reason.h"
#include "ui/confirmation.h"

namespace qm {

inline constexpr const char* MB_HINT_DISK = "Select the disk that should start Windows";
inline constexpr const char* MB_HINT_PARTITION =
    "Please select the partition you want to boot into, from the partition list!";
inline constexpr const char* MB_HINT_FIRMWARE = "Pick how the computer starts, then hit Make bootable";

inline constexpr const char* MB_STEP_DISK = "Select the disk:";
inline constexpr const char* MB_STEP_PARTITION = "Select the Windows partition:";
inline constexpr const char* MB_STEP_READINESS = "Boot readiness";
inline constexpr const char* MB_STEP_FIRMWARE = "How should the computer start?";
inline constexpr const char* MB_STEP_OPTIONS = "Options";

inline constexpr const char* MB_NO_MEDIA = "No media in this drive.";
inline constexpr const char* MB_NO_PARTITIONS = "This disk has no partitions.";

inline constexpr const char* MB_BOOT_CHECK_LABEL = "Run a full boot check";
inline constexpr const char* MB_BOOT_CHECK_TOOLTIP =
    "Looks inside the EFI or active partition for the Windows Boot Manager and boot menu. Changes "
    "nothing.";

inline constexpr const char* MB_CREATE_EFI_LABEL = "Create an EFI partition if it's missing";
inline constexpr const char* MB_CREATE_EFI_NOTE =
    "Uses free space on the disk, or shrinks the Windows partition by about 100 MB to make room.";
inline constexpr const char* MB_LANGUAGE_LABEL = "Boot menu language:";
inline constexpr const char* MB_FRESH_LABEL =
    "Start with a fresh boot menu (don't carry over old boot entries)";
inline constexpr const char* MB_VERIFY_LABEL = "Check the boot files afterwards";

inline constexpr const char* MB_PREVIEW_CAPTION = "Command that will run";
inline constexpr const char* MB_START_LABEL = "Make bootable";

// Where the disk's boot files go and what it boots, derived from the current listing. Pointers
// refer into the Disk they were taken from.
struct BootDiskFacts {
    bool gpt = false;                        // partition style "gpt", any letter case
    const Partition* efi = nullptr;          // first EFI system partition
    const Partition* active = nullptr;       // first active partition
    const Partition* windows = nullptr;      // the chosen Windows partition, while it is listed
};
BootDiskFacts boot_disk_facts(const Disk& disk, const MakeBootableState& state);

// Why the disk cannot be chosen: no media, or no partitions; nothing when it can.
std::optional<std::string> bootable_disk_reason(const Disk& disk);

// The first partition of the disk that contains Windows.
std::optional<std::uint32_t> first_windows_partition(const Disk& disk);

// Makes the disk the chosen one, with its first Windows partition (or none) as the Windows
// partition. Choosing the disk already chosen changes nothing.
void choose_disk(MakeBootableState& state, const Disk& disk);

// With no disk chosen and exactly one disk listed that can be chosen, chooses it.
void apply_automatic_choice(MakeBootableState& state, const Inventory& inventory);

// The chosen disk while it is listed.
const Disk* chosen_disk(const MakeBootableState& state, const Inventory& inventory);

std::string_view step_hint(const MakeBootableState& state);

// Partitions the map leaves undimmed: those holding Windows, and data partitions without a drive
// letter formatted NTFS or not at all (the listing cannot look inside those; the job will).
bool is_windows_candidate(const Partition& partition);

// The partition of the chosen disk that holds Windows (a radio row, or "Make partition bootable").
void choose_windows_partition(MakeBootableState& state, const Disk& disk, const Partition& partition);

// A click on the map of `disk`: a partition becomes the Windows partition; free space changes
// nothing.
void choose_map_segment(MakeBootableState& state, const Disk& disk, const MapSegment& segment);

// After a new listing: the disk and the Windows partition follow their devices to new numbers or
// are cleared, with a note for the Activity page each.
void follow_make_bootable_choices(MakeBootableState& state, const Inventory& inventory,
                                  ChoiceNotes& notes);

struct PartitionBadge {
    std::string text;
    Rgb color;
};

// One radio row per data partition, in listing order.
struct WindowsPartitionRow {
    std::uint32_t number = 0;
    std::string name;                  // the radio's label: the partition's display name
    std::string detail;                // "{size}  ·  {file system or -}"
    bool selected = false;
    std::vector<PartitionBadge> badges;
};
std::vector<WindowsPartitionRow> windows_partition_rows(const Disk& disk,
                                                        const MakeBootableState& state);

struct ReadinessRow {
    std::string text;
    bool good = false;
};
// Style, system partition and Windows rows, read from the listing alone.
std::vector<ReadinessRow> readiness_rows(const Disk& disk, const MakeBootableState& state);

// The boot check needs administrator rights and no operation in progress.
bool boot_check_enabled(const Inventory* inventory, bool operation_running);

struct FirmwareTile {
    std::string title;
    std::string subtitle;
    BootMode mode = BootMode::Automatic;
    bool enabled = true;
    std::string disabled_tooltip;
};
std::vector<FirmwareTile> firmware_tiles(const Disk& disk);

// A GPT disk cannot start a BIOS computer: BIOS becomes Automatic there.
BootMode allowed_firmware(BootMode mode, const Disk& disk);
// The FAT32 note for UEFI on an MBR disk.
std::optional<std::string> firmware_warning(const Disk& disk, BootMode mode);

// Width of one firmware tile for the available width (four in a row, 8 points apart).
float firmware_tile_width(float available);

struct BootMenuLanguage {
    const char* shown;
    const char* code;
};
inline constexpr BootMenuLanguage BOOT_MENU_LANGUAGES[] = {
    {"Same as this computer", ""}, {"English (US)", "en-us"}, {"English (UK)", "en-gb"},
    {"French", "fr-fr"},           {"German", "de-de"},        {"Spanish", "es-es"},
    {"Italian", "it-it"},          {"Portuguese (Brazil)", "pt-br"}, {"Dutch", "nl-nl"},
    {"Japanese", "ja-jp"},         {"Chinese (Simplified)", "zh-cn"},
};
// The drop-down's closed text: the entry whose code equals the stored one exactly, else the first.
std::string_view language_shown_name(std::string_view code);

// Both on an MBR disk whose active partition (or, with none, the Windows partition) is not FAT:
// UEFI firmware reads only FAT, so Make-Bootable writes BIOS files alone there. The preview, the
// confirmation and the closing message say so.
bool both_writes_bios_only(const Disk& disk, const MakeBootableState& state);
inline constexpr const char* MB_BIOS_ONLY_LINE =
    "The active partition is not FAT32, so only BIOS boot files will be written: UEFI computers "
    "will not start from this disk.";

// "bcdboot D:\Windows /s <EFI partition> /f UEFI /l en-us /c"
std::string bcdboot_preview(const Disk& disk, const MakeBootableState& state);

bool make_bootable_enabled(const Disk& disk, const MakeBootableState& state,
                           const Inventory* inventory, bool operation_running, bool listing_stale);

// Free space below this makes New-EspPartition shrink the Windows partition first: the EFI
// partition's size plus 2 MB. The partition is 260 MB on disks with 4096-byte sectors.
std::uint64_t efi_room_needed(const Disk& disk);

// The engine's parameters for the current choices; the chosen disk and Windows partition must
// be set.
MakeBootableRequest make_bootable_request(const Disk& disk, const MakeBootableState& state);
// The confirmation of Make bootable; the Windows partition must be listed.
Confirmation make_bootable_confirmation(const Disk& disk, const MakeBootableState& state);

}  // namespace qm
