// What the Make-bootable page shows and allows, without a window: the disk rule and the automatic
// choice, the partition rows, the readiness card, the firmware rule, the bcdboot preview, the
// start row and the confirmation.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/bootable.h"
#include "engine/identity_guard.h"
#include "pages/make_bootable_view.h"
#include "support/boot_disks.h"

namespace qm {
namespace {

using namespace test;

// Builds a state as if the user had already chosen. It records what was seen of the disk, and of
// the partition only when that number exists on the disk. A number that isn't listed, such as 7 or
// 9 below, leaves windows_seen empty.
MakeBootableState chosen(const Disk& disk, std::optional<std::uint32_t> partition) {
    MakeBootableState s;
    s.disk = disk.number;
    s.disk_seen = seen_disk(disk);
    s.windows_partition = partition;
    if (const Partition* p = partition ? find_partition(disk, *partition) : nullptr) {
        s.windows_seen = seen_partition(disk, *p);
    }
    return s;
}

// Appends the tone to each text so that one comparison checks both the text and the colour.
std::vector<std::string> texts(const std::vector<ReadinessRow>& rows) {
    std::vector<std::string> out;
    for (const ReadinessRow& r : rows) out.push_back(r.text + (r.good ? " [good]" : " [amber]"));
    return out;
}

// Size 0 wins over a partition table that is still listed. A disk that has media but no partitions
// is refused for the second reason.
TEST(MakeBootableDiskChoice, RuleRefusesDisksWithoutMediaOrPartitions) {
    EXPECT_EQ(bootable_disk_reason(no_media_disk(4)), "No media in this drive.");
    Disk no_media_with_stale_partitions = mbr_windows_disk(4, false);
    no_media_with_stale_partitions.size = 0;
    EXPECT_EQ(bootable_disk_reason(no_media_with_stale_partitions), "No media in this drive.");
    EXPECT_EQ(bootable_disk_reason(raw_disk(3)), "This disk has no partitions.");
    EXPECT_EQ(bootable_disk_reason(copied_gpt_disk(1, 0)), std::nullopt);
}

// The step hint follows the state. It asks for a disk, then for the firmware once both the disk
// and the partition are set.
TEST(MakeBootableDiskChoice, OneListedDiskIsChosenWithItsWindowsPartition) {
    Inventory one;
    one.disks = {running_gpt_disk(0)};
    MakeBootableState s;
    EXPECT_EQ(step_hint(s), "Select the disk that should start Windows");
    apply_automatic_choice(s, one);
    EXPECT_EQ(s.disk, 0u);
    EXPECT_EQ(s.windows_partition, 3u);
    EXPECT_EQ(step_hint(s), "Pick how the computer starts, then hit Make bootable");

    // Without a Windows partition found, the disk is chosen and the partition is asked for.
    Inventory copy_only;
    copy_only.disks = {copied_gpt_disk(2, 0)};
    MakeBootableState t;
    apply_automatic_choice(t, copy_only);
    EXPECT_EQ(t.disk, 2u);
    EXPECT_EQ(t.windows_partition, std::nullopt);
    EXPECT_EQ(step_hint(t), "Please select the partition you want to boot into, from the partition list!");
}

TEST(MakeBootableDiskChoice, NoAutomaticChoiceOtherwise) {
    struct Case {
        const char* what;
        std::vector<Disk> disks;
        std::optional<std::uint32_t> already;
    };
    // The automatic choice happens only for exactly one listed disk that has media and partitions,
    // with nothing chosen yet. In the last case the choice of 7 is kept even though no disk 7 is
    // listed.
    const Case cases[] = {
        {"two disks", {running_gpt_disk(0), copied_gpt_disk(1, 0)}, std::nullopt},
        {"no disk", {}, std::nullopt},
        {"the only disk has no media", {no_media_disk(0)}, std::nullopt},
        {"the only disk has no partitions", {raw_disk(0)}, std::nullopt},
        {"a disk was chosen before", {running_gpt_disk(0)}, 7u},
    };
    for (const Case& c : cases) {
        Inventory inventory;
        inventory.disks = c.disks;
        MakeBootableState s;
        s.disk = c.already;
        apply_automatic_choice(s, inventory);
        EXPECT_EQ(s.disk, c.already) << c.what;
        EXPECT_EQ(s.windows_partition, std::nullopt) << c.what;
    }
}

// Switching to another disk replaces the partition with that disk's Windows partition, or clears
// it when there is none. Choosing the disk already chosen leaves the user's pick as it is.
TEST(MakeBootableDiskChoice, ChoosingAnotherDiskTakesItsWindowsPartitionOrNone) {
    MakeBootableState s = chosen(running_gpt_disk(0), 3);
    choose_disk(s, mbr_windows_disk(5, true));
    EXPECT_EQ(s.disk, 5u);
    EXPECT_EQ(s.windows_partition, 2u);
    s.windows_partition = 1;
    choose_disk(s, mbr_windows_disk(5, true));  // the same disk again keeps the user's choice
    EXPECT_EQ(s.windows_partition, 1u);
    choose_disk(s, copied_gpt_disk(2, 0));
    EXPECT_EQ(s.windows_partition, std::nullopt);
}

TEST(MakeBootableWindowsPartition, MapClicksAndHighlight) {
    const Disk disk = copied_gpt_disk(2, 0);
    MakeBootableState s = chosen(disk, std::nullopt);
    // A click on free space leaves the partition unchosen. A click on a partition's segment takes
    // that partition's number.
    choose_map_segment(s, disk, MapSegment{nullptr, 40 * MIB, 2 * MIB});
    EXPECT_EQ(s.windows_partition, std::nullopt);  // free space is not a partition
    choose_map_segment(s, disk, MapSegment{&disk.partitions[1], disk.partitions[1].offset, disk.partitions[1].size});
    EXPECT_EQ(s.windows_partition, 2u);

    Partition lettered_data = disk.partitions[1];
    lettered_data.letter = 'E';
    Partition fat_data = disk.partitions[1];
    fat_data.file_system = "FAT32";
    Partition unformatted = disk.partitions[1];
    unformatted.file_system.clear();
    const Disk running = running_gpt_disk(0);
    struct Case {
        const char* what;
        const Partition& partition;
        bool undimmed;
    };
    // A partition is undimmed as a Windows candidate when it is an unlettered data partition that
    // is NTFS or unformatted, or a lettered partition with Windows on it. FAT32 data, lettered
    // data without Windows, EFI and reserved partitions are dimmed.
    const Case cases[] = {
        {"NTFS data without letter", disk.partitions[1], true},
        {"unformatted data without letter", unformatted, true},
        {"FAT32 data without letter", fat_data, false},
        {"lettered data without Windows", lettered_data, false},
        {"lettered Windows", running.partitions[2], true},
        {"EFI system", running.partitions[0], false},
        {"reserved", disk.partitions[0], false},
    };
    for (const Case& c : cases) EXPECT_EQ(is_windows_candidate(c.partition), c.undimmed) << c.what;
}

TEST(MakeBootableWindowsPartition, RowsForDataPartitionsWithBadges) {
    Disk disk = running_gpt_disk(0);
    Partition data = boot_part(0, 5, 401000, 2048, GPT_DATA_TYPE);
    data.letter = 'E';
    disk.partitions.push_back(data);  // unformatted, lettered, no Windows
    Partition hidden = boot_part(0, 6, 404000, 2048, GPT_DATA_TYPE);
    add_volume(hidden, "NTFS");
    disk.partitions.push_back(hidden);
    // Only data partitions get a row, in disk order. The Windows volume C: comes first, then E:,
    // then the selected partition 6.
    const std::vector<WindowsPartitionRow> rows = windows_partition_rows(disk, chosen(disk, 6));
    ASSERT_EQ(rows.size(), 3u);  // EFI, reserved and recovery have no row
    EXPECT_EQ(rows[0].name, "C: Windows");
    EXPECT_EQ(rows[0].detail, "390.6 GB  \xC2\xB7  NTFS");
    EXPECT_FALSE(rows[0].selected);
    ASSERT_EQ(rows[0].badges.size(), 2u);
    EXPECT_EQ(rows[0].badges[0].text, "Windows found");
    EXPECT_EQ(rows[0].badges[1].text, "running now");
    // A partition without a file system shows a dash in its detail.
    EXPECT_EQ(rows[1].detail, "2.0 GB  \xC2\xB7  -");
    ASSERT_EQ(rows[1].badges.size(), 1u);
    EXPECT_EQ(rows[1].badges[0].text, "No Windows here");
    // A partition with no letter is named by its number. Its badge says it will be checked at
    // start and not that it lacks Windows.
    EXPECT_EQ(rows[2].name, "Partition 6");
    EXPECT_TRUE(rows[2].selected);
    ASSERT_EQ(rows[2].badges.size(), 1u);
    EXPECT_EQ(rows[2].badges[0].text, "No drive letter: checked when you start");
}

// Each row's tone is part of the text being compared: the style, then the boot partition, then the
// Windows partitions found.
TEST(MakeBootableReadiness, GptDisks) {
    const Disk running = running_gpt_disk(0);
    EXPECT_EQ(texts(readiness_rows(running, chosen(running, 3))),
              (std::vector<std::string>{"Partition style: GPT [good]",
                                        "EFI system partition: partition 1 (100 MB) [good]",
                                        "Windows found on C: Windows [good]"}));

    const Disk copy = copied_gpt_disk(2, 0);
    MakeBootableState s = chosen(copy, 2);
    EXPECT_EQ(texts(readiness_rows(copy, s)),
              (std::vector<std::string>{"Partition style: GPT [good]",
                                        "No EFI system partition yet: one will be created [amber]",
                                        "No Windows found on partitions with a drive letter [amber]"}));
    // With EFI creation turned off, the second row no longer promises a new partition. It says the
    // disk has none.
    s.create_efi = false;
    EXPECT_EQ(texts(readiness_rows(copy, s))[1],
              "This GPT disk does not have an EFI partition [amber]");
}

TEST(MakeBootableReadiness, MbrDisksAndUninitialisedStyle) {
    const Disk with_active = mbr_windows_disk(5, true);
    EXPECT_EQ(texts(readiness_rows(with_active, chosen(with_active, 2))),
              (std::vector<std::string>{"Partition style: MBR [good]",
                                        "Active (boot) partition: SYSTEM [good]",
                                        "Windows found on D: Windows [good]"}));
    const Disk without = mbr_windows_disk(4, false);
    EXPECT_EQ(texts(readiness_rows(without, chosen(without, 1)))[1],
              "No active partition yet: the Windows partition will be marked active [amber]");

    // A RAW style shows as not initialized, in amber. Every lettered Windows partition is listed
    // in disk order, joined by commas.
    Disk two_windows = mbr_windows_disk(4, true);
    two_windows.partitions[0].has_windows = true;
    two_windows.partitions[0].letter = 'F';
    two_windows.style = "RAW";
    const auto rows = texts(readiness_rows(two_windows, chosen(two_windows, 2)));
    EXPECT_EQ(rows[0], "Partition style: Not initialized [amber]");
    EXPECT_EQ(rows[2], "Windows found on F: SYSTEM, D: Windows [good]");
}

TEST(MakeBootableFirmware, BiosIsRefusedOnGptAndFallsBackToAutomatic) {
    const Disk gpt = copied_gpt_disk(2, 0);
    const Disk mbr = mbr_windows_disk(4, false);
    Disk lower_case = gpt;
    lower_case.style = "gpt";
    // Every mode other than BIOS is allowed on both styles. BIOS falls back to Automatic on GPT,
    // in any letter case.
    for (BootMode mode : {BootMode::Automatic, BootMode::Uefi, BootMode::Both}) {
        EXPECT_EQ(allowed_firmware(mode, gpt), mode);
        EXPECT_EQ(allowed_firmware(mode, mbr), mode);
    }
    EXPECT_EQ(allowed_firmware(BootMode::Bios, mbr), BootMode::Bios);
    EXPECT_EQ(allowed_firmware(BootMode::Bios, gpt), BootMode::Automatic);
    EXPECT_EQ(allowed_firmware(BootMode::Bios, lower_case), BootMode::Automatic);

    // There are four tiles, and the BIOS tile at index 2 is disabled on GPT with a tooltip. The
    // automatic tile's subtitle names the firmware that the style implies.
    const std::vector<FirmwareTile> on_gpt = firmware_tiles(gpt);
    ASSERT_EQ(on_gpt.size(), 4u);
    EXPECT_EQ(on_gpt[0].subtitle, "UEFI, because this is a GPT disk");
    EXPECT_EQ(on_gpt[2].title, "BIOS (legacy)");
    EXPECT_FALSE(on_gpt[2].enabled);
    EXPECT_EQ(on_gpt[2].disabled_tooltip, "GPT disks can only be booted in UEFI systems");
    const std::vector<FirmwareTile> on_mbr = firmware_tiles(mbr);
    EXPECT_EQ(on_mbr[0].subtitle, "BIOS, because this is an MBR disk");
    for (const FirmwareTile& t : on_mbr) EXPECT_TRUE(t.enabled) << t.title;

    // BIOS picked on an MBR disk, then a GPT disk: the engine is asked for auto, not BIOS.
    MakeBootableState s = chosen(gpt, 2);
    s.firmware = BootMode::Bios;
    EXPECT_EQ(make_bootable_request(gpt, s).mode, BootMode::Automatic);
    EXPECT_NE(bcdboot_preview(gpt, s).find("/f UEFI"), std::string::npos);
}

TEST(MakeBootableFirmware, UefiOnMbrWarnsAboutFat32) {
    const Disk mbr = mbr_windows_disk(4, false);
    EXPECT_EQ(firmware_warning(mbr, BootMode::Uefi),
              "UEFI on an MBR disk needs a FAT32 active partition. If there isn't one, choose "
              "BIOS or Automatic.");
    for (BootMode mode : {BootMode::Automatic, BootMode::Bios, BootMode::Both}) {
        EXPECT_EQ(firmware_warning(mbr, mode), std::nullopt);
    }
    EXPECT_EQ(firmware_warning(copied_gpt_disk(2, 0), BootMode::Uefi), std::nullopt);
    // Tile widths depend on the width available: 1000 px gives 244 and 500 px gives 150.
    EXPECT_FLOAT_EQ(firmware_tile_width(1000), 244);
    EXPECT_FLOAT_EQ(firmware_tile_width(500), 150);
}

// UEFI firmware reads only FAT: Both on an MBR disk whose active partition (or, with none, the
// Windows partition that becomes active) is not FAT writes BIOS files alone, and says so first.
TEST(MakeBootableFirmware, BothOnMbrWithoutAFatActivePartitionPromisesBiosOnly) {
    const Disk fat_active = mbr_windows_disk(5, true);
    const Disk no_active = mbr_windows_disk(4, false);
    Disk ntfs_active = mbr_windows_disk(4, false);
    // The last partition, the Windows one in this case, is marked active, so the active partition
    // is not FAT.
    ntfs_active.partitions.back().is_active = true;
    const Disk gpt = running_gpt_disk(0);
    struct Case {
        const char* name;
        const Disk& disk;
        std::uint32_t partition;
        BootMode mode;
        const char* command;
        bool bios_only;
    };
    const Case cases[] = {
        {"FAT32 active", fat_active, 2, BootMode::Both,
         "bcdboot D:\\Windows /s <active partition> /f ALL", false},
        {"nothing active", no_active, 1, BootMode::Both,
         "bcdboot D:\\Windows /s <active partition> /f BIOS", true},
        {"NTFS active", ntfs_active, 1, BootMode::Both,
         "bcdboot D:\\Windows /s <active partition> /f BIOS", true},
        {"automatic is BIOS anyway", no_active, 1, BootMode::Automatic,
         "bcdboot D:\\Windows /s <active partition> /f BIOS", false},
        {"GPT", gpt, 3, BootMode::Both, "bcdboot C:\\Windows /s <EFI partition> /f ALL", false},
    };
    // The preview switches Both to /f BIOS exactly when both_writes_bios_only holds, and the
    // confirmation then adds the BIOS-only line. Automatic on MBR already means BIOS, so it is not
    // flagged. The script checks BootFirmware only for Both.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeBootableState s = chosen(c.disk, c.partition);
        s.firmware = c.mode;
        EXPECT_EQ(bcdboot_preview(c.disk, s), c.command);
        EXPECT_EQ(both_writes_bios_only(c.disk, s), c.bios_only);
        const Confirmation confirm = make_bootable_confirmation(c.disk, s);
        const bool says_bios_only =
            std::find(confirm.body.begin(), confirm.body.end(),
                      "The active partition is not FAT32, so only BIOS boot files will be written: "
                      "UEFI computers will not start from this disk.") != confirm.body.end();
        EXPECT_EQ(says_bios_only, c.bios_only);
        // The engine decides for itself once it sees the disk; the closing message follows it.
        EXPECT_EQ(confirm.script.find("$script:BootFirmware -eq 'BIOS'") != std::string::npos,
                  c.mode == BootMode::Both);
    }
}

TEST(MakeBootablePreview, ExactCommands) {
    const Disk running = running_gpt_disk(0);
    const Disk copy = copied_gpt_disk(2, 0);
    const Disk mbr = mbr_windows_disk(5, true);
    struct Case {
        const Disk& disk;
        std::optional<std::uint32_t> partition;
        BootMode mode;
        const char* language;
        bool fresh;
        const char* command;
    };
    // Arguments come in the order /f, /l for a language, /c for a fresh boot menu. A Windows
    // partition that has no letter, or a number no longer listed, is written as <Windows>. GPT
    // targets <EFI partition> and MBR targets <active partition>. BIOS on GPT is written as UEFI.
    const Case cases[] = {
        {running, 3, BootMode::Uefi, "", false, "bcdboot C:\\Windows /s <EFI partition> /f UEFI"},
        {running, 3, BootMode::Automatic, "", false, "bcdboot C:\\Windows /s <EFI partition> /f UEFI"},
        {running, 3, BootMode::Both, "", false, "bcdboot C:\\Windows /s <EFI partition> /f ALL"},
        {running, 3, BootMode::Bios, "", false, "bcdboot C:\\Windows /s <EFI partition> /f UEFI"},
        {copy, 2, BootMode::Uefi, "en-us", true,
         "bcdboot <Windows>\\Windows /s <EFI partition> /f UEFI /l en-us /c"},
        {copy, std::nullopt, BootMode::Uefi, "", false,
         "bcdboot <Windows>\\Windows /s <EFI partition> /f UEFI"},
        {copy, 9, BootMode::Uefi, "", false,  // no longer listed
         "bcdboot <Windows>\\Windows /s <EFI partition> /f UEFI"},
        {mbr, 2, BootMode::Bios, "", false, "bcdboot D:\\Windows /s <active partition> /f BIOS"},
        {mbr, 2, BootMode::Automatic, "", false, "bcdboot D:\\Windows /s <active partition> /f BIOS"},
        {mbr, 2, BootMode::Uefi, "", false, "bcdboot D:\\Windows /s <active partition> /f UEFI"},
        {mbr, 2, BootMode::Both, "de-de", false,
         "bcdboot D:\\Windows /s <active partition> /f ALL /l de-de"},
        {mbr, 2, BootMode::Bios, "", true, "bcdboot D:\\Windows /s <active partition> /f BIOS /c"},
    };
    for (const Case& c : cases) {
        MakeBootableState s = chosen(c.disk, c.partition);
        s.firmware = c.mode;
        s.language = c.language;
        s.fresh_boot_menu = c.fresh;
        EXPECT_EQ(bcdboot_preview(c.disk, s), c.command);
    }
}

// Only an exact lower-case code from the list has a name. Upper case, or a code with no region,
// falls back to "Same as this computer", as the empty code does.
TEST(MakeBootableOptions, LanguageDropDownShowsOnlyExactCodes) {
    EXPECT_EQ(language_shown_name(""), "Same as this computer");
    EXPECT_EQ(language_shown_name("pt-br"), "Portuguese (Brazil)");
    EXPECT_EQ(language_shown_name("zh-cn"), "Chinese (Simplified)");
    EXPECT_EQ(language_shown_name("EN-US"), "Same as this computer");
    EXPECT_EQ(language_shown_name("en"), "Same as this computer");
    EXPECT_EQ(std::size(BOOT_MENU_LANGUAGES), 11u);
}

TEST(MakeBootableStart, ReasonsAndEnabledFlag) {
    Inventory admin;
    admin.admin = true;
    Inventory viewer;
    const Disk disk = mbr_windows_disk(5, true);
    // A running operation is named before missing rights. No inventory counts as no administrator
    // rights.
    EXPECT_EQ(start_block_reason(true, &admin, false), "Wait for the current operation to finish.");
    EXPECT_EQ(start_block_reason(true, &viewer, false), "Wait for the current operation to finish.");
    EXPECT_EQ(start_block_reason(false, &viewer, false),
              "Needs administrator rights: use \"Restart as administrator\" at the top.");
    EXPECT_EQ(start_block_reason(false, nullptr, false),
              "Needs administrator rights: use \"Restart as administrator\" at the top.");
    EXPECT_EQ(start_block_reason(false, &admin, false), std::nullopt);

    // Starting needs administrator rights, no running operation, and a chosen partition that is
    // still on the disk.
    EXPECT_TRUE(make_bootable_enabled(disk, chosen(disk, 2), &admin, false, false));
    EXPECT_FALSE(make_bootable_enabled(disk, chosen(disk, 2), &viewer, false, false));
    EXPECT_FALSE(make_bootable_enabled(disk, chosen(disk, 2), &admin, true, false));
    EXPECT_FALSE(make_bootable_enabled(disk, chosen(disk, std::nullopt), &admin, false, false));
    EXPECT_FALSE(make_bootable_enabled(disk, chosen(disk, 7), &admin, false, false));  // gone from the list

    EXPECT_TRUE(boot_check_enabled(&admin, false));
    EXPECT_FALSE(boot_check_enabled(&admin, true));
    EXPECT_FALSE(boot_check_enabled(&viewer, false));
    EXPECT_FALSE(boot_check_enabled(nullptr, false));
}

TEST(MakeBootableConfirmation, CarriesTheEngineBodyWithEveryChoice) {
    const Disk disk = mbr_windows_disk(5, true);
    MakeBootableState s = chosen(disk, 2);
    s.firmware = BootMode::Both;
    s.create_efi = false;
    s.language = "fr-fr";
    s.fresh_boot_menu = true;
    s.verify = false;
    // With create_efi off there is a single body line. No warning or typed word is asked for on
    // this MBR disk that has a FAT32 active partition.
    const Confirmation c = make_bootable_confirmation(disk, s);
    EXPECT_EQ(c.title, "Make disk 5 bootable?");
    EXPECT_EQ(c.body, std::vector<std::string>{
                          "Windows on D: Windows (disk 5) will get new boot files on the active partition."});
    EXPECT_EQ(c.warning, std::nullopt);
    EXPECT_FALSE(c.danger);
    EXPECT_EQ(c.typed_word, std::nullopt);
    EXPECT_EQ(c.confirm_label, "Make bootable");
    EXPECT_EQ(c.operation_title, "Making disk 5 bootable");
    // The Windows partition is checked against the listing first, then the boot files written.
    EXPECT_EQ(c.script, partition_guard_lines(5, 2, partition_identity(disk, *find_partition(disk, 2))) +
                            "Make-Bootable 5 2 'ALL' $false 'fr-fr' $true $false\n"
                            "$script:Done = 'Disk 5 is now bootable from partition 2.'\n"
                            "if ($script:BootFirmware -eq 'BIOS') { $script:Done = 'Disk 5 is now "
                            "bootable from partition 2 on BIOS computers only: its active partition "
                            "is not FAT32, so no UEFI boot files were written.' }\n");
    // rfind from position 0 asks whether the script begins with the disk guard, so nothing can run
    // before the identity check.
    EXPECT_EQ(c.script.rfind("Assert-SameDisk 5 @{", 0), 0u) << c.script;
}

TEST(MakeBootableConfirmation, NewEfiPartitionAndTheShrinkWarningBoundary) {
    constexpr std::uint64_t ROOM = 106954752;  // 102 MiB: a 100 MB EFI partition and 2 MB spare
    const char* shrink = "There's no free space, so the Windows partition will be shrunk by about 104 MB.";
    struct Case {
        std::uint64_t free;
        bool create;
        std::size_t lines;
        const char* warning;  // nullptr: none
    };
    // The shrink warning starts one byte below ROOM. With creation off there is no second line and
    // no warning, whatever the free space.
    const Case cases[] = {
        {ROOM, true, 2, nullptr},
        {ROOM - 1, true, 2, shrink},
        {0, true, 2, shrink},
        {ROOM - 1, false, 1, nullptr},  // nothing is created, so nothing shrinks
        {50ULL << 30, true, 2, nullptr},
    };
    for (const Case& c : cases) {
        const Disk disk = copied_gpt_disk(2, c.free);
        MakeBootableState s = chosen(disk, 2);
        s.create_efi = c.create;
        const Confirmation conf = make_bootable_confirmation(disk, s);
        ASSERT_EQ(conf.body.size(), c.lines) << c.free;
        // The copied Windows partition has no letter, so it is named only by its label.
        EXPECT_EQ(conf.body[0],
                  "Windows on Windows (disk 2) will get new boot files on the EFI system partition.");
        if (c.lines == 2) {
            EXPECT_EQ(conf.body[1], "A new EFI system partition will be created first.");
        }
        EXPECT_EQ(conf.warning, c.warning ? std::optional<std::string>(c.warning) : std::nullopt)
            << c.free << (c.create ? " create" : " keep");
    }
}

// With 4096-byte sectors the threshold is 262 MiB: exactly 262 MiB gives no warning and one byte
// less gives the 264 MB shrink warning. 150 MiB would be enough with 512-byte sectors but still
// warns here.
TEST(MakeBootableConfirmation, FourKiloByteSectorDisksNeedRoomForA260MbPartition) {
    // New-EspPartition makes a 260 MB partition there and shrinks Windows by 264 MB when less
    // than 262 MB is free: the warning has to say so, not promise 104 MB.
    Disk disk = copied_gpt_disk(2, 262 * MIB);
    disk.sector = 4096;
    MakeBootableState s = chosen(disk, 2);
    EXPECT_EQ(make_bootable_confirmation(disk, s).warning, std::nullopt);
    disk.largest_free = 262 * MIB - 1;
    EXPECT_EQ(make_bootable_confirmation(disk, s).warning,
              "There's no free space, so the Windows partition will be shrunk by about 264 MB.");
    disk.largest_free = 150 * MIB;  // enough for 100 MB, not for 260 MB
    EXPECT_TRUE(make_bootable_confirmation(disk, s).warning);
}

TEST(MakeBootableConfirmation, RunningSystemDiskWarnsOfTheBootMenuAndOfTheShrink) {
    const std::string running = "This is the disk Windows runs from: its boot menu will be rewritten.";
    const std::string shrink =
        "There's no free space, so the Windows partition will be shrunk by about 104 MB.";
    Disk disk = running_gpt_disk(0);
    // Removing the first partition, the EFI one, leaves a running disk that needs a new EFI
    // partition and has no free space.
    disk.partitions.erase(disk.partitions.begin());  // no EFI partition, no free space
    MakeBootableState s = chosen(disk, 3);
    const Confirmation c = make_bootable_confirmation(disk, s);
    // The shrink of the running Windows must not hide behind the boot menu warning.
    EXPECT_EQ(c.warning, running + "\n" + shrink);
    EXPECT_EQ(c.body.size(), 2u);
    s.create_efi = false;  // nothing is created, so nothing shrinks
    EXPECT_EQ(make_bootable_confirmation(disk, s).warning, running);
    // is_system alone is enough for the running-disk warning, even on the copied disk.
    Disk system_only = copied_gpt_disk(2, 0);
    system_only.is_system = true;
    EXPECT_EQ(make_bootable_confirmation(system_only, chosen(system_only, 2)).warning,
              running + "\n" + shrink);
}

}  // namespace
}  // namespace qm
