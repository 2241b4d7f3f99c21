// The Make-bootable page end to end: the real window driven by pointer events, the program's own
// listing and runner, the engine's Make-Bootable and Test-BootReady on simulated machines, and
// the machines' state afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "pages/make_bootable_view.h"
#include "sim_window.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

constexpr const char* ESP_TYPE = "{c12a7328-f81f-11d2-ba4b-00a0c93ec93b}";

class MakeBootableOnMachine : public test::SimWindow {
protected:
    void open_page(const std::string& machine) {
        start_window(machine, ".", parse_start_options({"--page", "bootable"}));
    }

    std::vector<ReadinessRow> readiness() const {
        const Disk* disk = chosen_disk(state->make_bootable, *state->inventory);
        EXPECT_TRUE(disk) << "the chosen disk is not listed";
        return disk ? readiness_rows(*disk, state->make_bootable) : std::vector<ReadinessRow>{};
    }

    bool logged(EntryKind kind, const std::string& text) const {
        const auto& entries = state->log.entries();
        return std::any_of(entries.begin(), entries.end(), [&](const ActivityEntry& e) {
            return e.kind == kind && e.message == text;
        });
    }
    bool logged_like(EntryKind kind, const std::string& pattern) const {
        const std::regex re(pattern);
        const auto& entries = state->log.entries();
        return std::any_of(entries.begin(), entries.end(), [&](const ActivityEntry& e) {
            return e.kind == kind && std::regex_match(e.message, re);
        });
    }

    nlohmann::json partitions(std::uint32_t disk) const {
        const nlohmann::json machine = machine_state();
        for (const nlohmann::json& d : machine.at("disks")) {
            if (d.at("Number") == disk) return d.at("partitions");
        }
        ADD_FAILURE() << "no disk " << disk;
        return nlohmann::json::array();
    }

    fs::path volume_dir(std::uint32_t disk, std::uint32_t partition) const {
        return fs::path(machine()) / partitions(disk).at(partition - 1).at("volume").at("dir").get<std::string>();
    }

    static std::string read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // The arguments of the last bcdboot call on the machine.
    std::vector<std::string> last_bcdboot() const {
        const nlohmann::json records = machine_state()["records"]["bcdboot"];
        if (!records.is_array() || records.empty()) return {};
        return records.back().at("args").get<std::vector<std::string>>();
    }
};

TEST_F(MakeBootableOnMachine, UefiOnACopyWithoutEfiPartitionThenTheBootCheck) {
    open_page("boot-lab");
    ui.click("Disk 2  \xC2\xB7  GPT without EFI with room");
    ASSERT_EQ(state->make_bootable.disk, 2u);
    EXPECT_EQ(readiness()[1].text, "No EFI system partition yet: one will be created");
    EXPECT_FALSE(readiness()[1].good);
    ui.click("Disk 2 partition 2");  // Windows, without a drive letter
    ui.click("UEFI");
    ASSERT_EQ(state->make_bootable.windows_partition, 2u);
    ASSERT_EQ(state->make_bootable.firmware, BootMode::Uefi);

    ui.click(MB_START_LABEL);
    ASSERT_TRUE(state->confirmation);
    EXPECT_EQ(state->confirmation->body,
              (std::vector<std::string>{
                  "Windows on Windows (disk 2) will get new boot files on the EFI system partition.",
                  "A new EFI system partition will be created first."}));
    EXPECT_EQ(state->confirmation->warning, std::nullopt);  // there is room: nothing shrinks
    ui.click(MB_START_LABEL);
    ASSERT_TRUE(wait_for_operation()) << operation_message();
    EXPECT_EQ(state->operation->title, "Making disk 2 bootable");
    EXPECT_EQ(operation_message(), "Disk 2 is now bootable from partition 2.");
    EXPECT_TRUE(logged(EntryKind::Success, "Created a 100 MB EFI partition (partition 3)"));
    EXPECT_TRUE(logged(EntryKind::Success, "Successfully updated boot information."));
    EXPECT_TRUE(logged_like(EntryKind::Success, R"(Boot files verified on [A-Z]: \(UEFI\))"));

    // The machine: a FAT32 EFI partition with the UEFI boot files, Windows unchanged.
    const nlohmann::json parts = partitions(2);
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[1]["Size"], 34359738368ULL);
    EXPECT_EQ(parts[2]["GptType"], ESP_TYPE);
    EXPECT_EQ(parts[2]["volume"]["FileSystem"], "FAT32");
    const fs::path esp = volume_dir(2, 3);
    EXPECT_TRUE(fs::exists(esp / "EFI/Microsoft/Boot/bootmgfw.efi"));
    EXPECT_TRUE(fs::exists(esp / "EFI/Boot/bootx64.efi"));
    EXPECT_NE(read(esp / "EFI/Microsoft/Boot/BCD").find("firmware=UEFI"), std::string::npos);
    const std::vector<std::string> args = last_bcdboot();
    ASSERT_GE(args.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(args.begin() + 3, args.end()),
              (std::vector<std::string>{"/f", "UEFI"}));

    // The listing that followed shows the new partition on the readiness card.
    EXPECT_EQ(readiness()[1].text, "EFI system partition: partition 3 (100 MB)");
    EXPECT_TRUE(readiness()[1].good);

    ui.click(MB_BOOT_CHECK_LABEL);
    EXPECT_FALSE(state->confirmation);
    ASSERT_TRUE(wait_for_operation()) << operation_message();
    EXPECT_EQ(state->operation->title, "Checking boot files of disk 2");
    EXPECT_EQ(operation_message(), "Disk 2 looks ready to start Windows.");
    EXPECT_TRUE(logged(EntryKind::Success, "Windows found on partition 2"));
    EXPECT_TRUE(logged(EntryKind::Success, "EFI system partition: partition 3 (100 MB)"));
    EXPECT_TRUE(logged(EntryKind::Success, "Windows Boot Manager (UEFI) is present"));
    // The check changed nothing and left no letters behind.
    for (const nlohmann::json& p : partitions(2)) EXPECT_EQ(p["DriveLetter"], "");
}

TEST_F(MakeBootableOnMachine, BootCheckOfADiskWithoutBootMenu) {
    open_page("boot-lab");
    ui.click("Disk 7  \xC2\xB7  GPT boot manager without BCD");
    ui.click(MB_BOOT_CHECK_LABEL);
    ASSERT_TRUE(wait_for_operation()) << operation_message();
    EXPECT_EQ(operation_message(),
              "Disk 7 is not ready to start Windows yet. Use Make bootable to fix it.");
    EXPECT_TRUE(logged(EntryKind::Warning, "The boot menu (BCD) is missing."));
}

TEST_F(MakeBootableOnMachine, BiosOnTheRunningMbrSystemDisk) {
    open_page("bios-mbr");
    ui.click("Disk 0  \xC2\xB7  Microsoft Virtual Disk");
    ASSERT_EQ(state->make_bootable.disk, 0u);
    EXPECT_EQ(state->make_bootable.windows_partition, 2u);  // C: holds Windows
    ui.click("BIOS (legacy)");
    ASSERT_EQ(state->make_bootable.firmware, BootMode::Bios);
    ui.click(MB_LANGUAGE_LABEL);
    ui.click("English (UK)");
    ASSERT_EQ(state->make_bootable.language, "en-gb");

    ui.click(MB_START_LABEL);
    ASSERT_TRUE(state->confirmation);
    EXPECT_EQ(state->confirmation->body,
              std::vector<std::string>{
                  "Windows on C: Partition 2 (disk 0) will get new boot files on the active partition."});
    EXPECT_EQ(state->confirmation->warning,
              "This is the disk Windows runs from: its boot menu will be rewritten.");
    ui.click(MB_START_LABEL);
    ASSERT_TRUE(wait_for_operation()) << operation_message();
    EXPECT_EQ(operation_message(), "Disk 0 is now bootable from partition 2.");
    EXPECT_TRUE(logged(EntryKind::Success, "Marked partition 1 active (MBR boot partition)"));
    EXPECT_TRUE(logged_like(EntryKind::Info, R"(bcdboot [A-Z]:\\Windows /s [A-Z]: /f BIOS /l en-gb)"));
    EXPECT_TRUE(logged_like(EntryKind::Success, R"(Boot files verified on [A-Z]: \(BIOS\))"));

    // New BIOS boot files on System Reserved, nothing for UEFI.
    const fs::path reserved = volume_dir(0, 1);
    EXPECT_TRUE(fs::exists(reserved / "bootmgr"));
    const std::string bcd = read(reserved / "Boot/BCD");
    EXPECT_NE(bcd.find("firmware=BIOS"), std::string::npos) << bcd;
    EXPECT_NE(bcd.find("locale=en-gb"), std::string::npos) << bcd;
    EXPECT_FALSE(fs::exists(reserved / "EFI"));
    EXPECT_TRUE(partitions(0)[0]["IsActive"].get<bool>());
    const std::vector<std::string> args = last_bcdboot();
    ASSERT_EQ(args.size(), 7u);
    EXPECT_EQ(args[4], "BIOS");
    EXPECT_EQ(readiness()[1].text, "Active (boot) partition: System Reserved");
}

}  // namespace
}  // namespace qm
