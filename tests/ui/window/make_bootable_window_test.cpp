// The Make-bootable page in the whole window, driven headless by pointer events against fake
// services: choosing the disk, the Windows partition, the firmware and the options, starting
// through the confirmation, and the boot check that starts at once.
#include <gtest/gtest.h>

#include "engine/bootable.h"
#include "engine/identity_guard.h"
#include "pages/make_bootable_view.h"
#include "support/boot_disks.h"
#include "support/fake_host.h"
#include "support/headless_window.h"

namespace qm {
namespace {

using namespace test;

// Disk 0 runs Windows (GPT), disk 1 is a GPT copy without EFI partition and without free space,
// disk 2 an MBR disk with Windows on D: and nothing active, disk 3 a card reader without media.
Inventory boot_inventory(bool admin = true) {
    Inventory inventory;
    inventory.admin = admin;
    inventory.disks = {running_gpt_disk(0), copied_gpt_disk(1, 0), mbr_windows_disk(2, false),
                       no_media_disk(3)};
    return inventory;
}

class MakeBootableWindow : public ::testing::Test {
protected:
    void open(Inventory inventory) {
        state = std::make_unique<AppState>(
            create_app_state(parse_start_options({"--page", "bootable"}), fake_services(host)));
        ui.state = state.get();
        ui.frame();
        host.finish_listing(std::move(inventory));
        ui.frame();
        ui.frame();
    }

    MakeBootableState& page() { return state->make_bootable; }

    FakeHost host;
    HeadlessDriver ui;
    std::unique_ptr<AppState> state;
};

TEST_F(MakeBootableWindow, ChooseDiskPartitionAndFirmwareThenConfirmStartsTheEngineBody) {
    open(boot_inventory());
    EXPECT_FALSE(page().disk);
    EXPECT_FALSE(ui.shows("Disk 3  \xC2\xB7  Card reader"));  // no media: not clickable

    ui.click("Disk 1  \xC2\xB7  Copy SSD");
    EXPECT_EQ(page().disk, 1u);
    EXPECT_EQ(page().windows_partition, std::nullopt);  // no Windows seen without a letter
    ui.click("Disk 1 partition 2");                     // the Windows copy on the map
    EXPECT_EQ(page().windows_partition, 2u);

    ui.click("BIOS (legacy)");  // disabled on GPT
    EXPECT_EQ(page().firmware, BootMode::Automatic);
    ui.click("UEFI");
    EXPECT_EQ(page().firmware, BootMode::Uefi);
    ui.click(MB_VERIFY_LABEL);
    EXPECT_FALSE(page().verify);

    ui.click(MB_START_LABEL);
    ASSERT_TRUE(state->confirmation);
    EXPECT_EQ(state->confirmation->title, "Make disk 1 bootable?");
    EXPECT_EQ(state->confirmation->warning,
              "There's no free space, so the Windows partition will be shrunk by about 104 MB.");
    EXPECT_TRUE(host.started.empty());

    ui.click(MB_START_LABEL);  // the modal's confirm button, drawn over the page
    EXPECT_FALSE(state->confirmation);
    ASSERT_EQ(host.started.size(), 1u);
    MakeBootableRequest expected;
    expected.disk = 1;
    expected.partition = 2;
    expected.mode = BootMode::Uefi;
    expected.verify = false;
    const Inventory listed = boot_inventory();
    expected.seen = partition_identity(*find_disk(listed, 1), *find_partition(listed, 1, 2));
    EXPECT_EQ(host.started[0].title, make_bootable_title(1));
    EXPECT_EQ(host.started[0].body, make_bootable_body(expected));

    // While it runs, neither Make bootable nor the boot check starts anything.
    ui.click(MB_START_LABEL);
    ui.click(MB_BOOT_CHECK_LABEL);
    EXPECT_FALSE(state->confirmation);
    EXPECT_EQ(host.started.size(), 1u);
}

TEST_F(MakeBootableWindow, BiosChosenOnMbrFallsBackToAutomaticOnAGptDisk) {
    open(boot_inventory());
    ui.click("Disk 2  \xC2\xB7  Old HDD");
    EXPECT_EQ(page().windows_partition, 1u);  // D: holds Windows: chosen with the disk
    ui.click("BIOS (legacy)");
    EXPECT_EQ(page().firmware, BootMode::Bios);
    ui.click("Disk 0  \xC2\xB7  System NVMe");
    EXPECT_EQ(page().firmware, BootMode::Automatic);
    EXPECT_EQ(page().windows_partition, 3u);
    ui.click("Disk 2  \xC2\xB7  Old HDD");
    EXPECT_EQ(page().firmware, BootMode::Automatic);  // stays: the reset is not undone
}

TEST_F(MakeBootableWindow, RadioRowsAndOptions) {
    open(boot_inventory());
    ui.click("Disk 1  \xC2\xB7  Copy SSD");
    ui.click("Windows");  // the radio row of the unlettered Windows copy
    EXPECT_EQ(page().windows_partition, 2u);
    ui.click(MB_CREATE_EFI_LABEL);
    EXPECT_FALSE(page().create_efi);
    ui.click(MB_FRESH_LABEL);
    EXPECT_TRUE(page().fresh_boot_menu);
    ui.click(MB_LANGUAGE_LABEL);
    ui.click("German");
    EXPECT_EQ(page().language, "de-de");
    ui.click(MB_LANGUAGE_LABEL);
    ui.click("Same as this computer");
    EXPECT_EQ(page().language, "");

    ui.click(MB_START_LABEL);
    ASSERT_TRUE(state->confirmation);
    EXPECT_EQ(state->confirmation->body.size(), 1u);  // no EFI partition will be created
    EXPECT_EQ(state->confirmation->warning, std::nullopt);
    ui.click(CONFIRM_CANCEL_LABEL);
    EXPECT_FALSE(state->confirmation);
    EXPECT_TRUE(host.started.empty());
}

TEST_F(MakeBootableWindow, BootCheckStartsAtOnceAndWaitsForTheRunningOperation) {
    open(boot_inventory());
    ui.click("Disk 2  \xC2\xB7  Old HDD");
    ui.click(MB_BOOT_CHECK_LABEL);
    EXPECT_FALSE(state->confirmation);
    ASSERT_EQ(host.started.size(), 1u);
    EXPECT_EQ(host.started[0].title, "Checking boot files of disk 2");
    EXPECT_EQ(host.started[0].body, boot_check_body(2));
    ui.click(MB_BOOT_CHECK_LABEL);
    EXPECT_EQ(host.started.size(), 1u);

    // Once it has finished, the check can run again (a finished operation does not block).
    host.send(Finished{true, "Disk 2 is not ready to start Windows yet. Use Make bootable to fix it."});
    ui.frame();
    ui.click(MB_BOOT_CHECK_LABEL);
    EXPECT_EQ(host.started.size(), 2u);
}

TEST_F(MakeBootableWindow, AnOperationRequestedWhileAnotherRunsIsNotStarted) {
    open(boot_inventory());
    state->requests.start_operation = OperationRequest{boot_check_title(0), boot_check_body(0)};
    end_frame(*state);
    ASSERT_EQ(host.started.size(), 1u);
    state->requests.start_operation = OperationRequest{boot_check_title(1), boot_check_body(1)};
    end_frame(*state);
    EXPECT_EQ(host.started.size(), 1u);
    EXPECT_EQ(state->operation->title, "Checking boot files of disk 0");
}

TEST_F(MakeBootableWindow, OneDiskIsChosenAtOnce) {
    Inventory one;
    one.admin = true;
    one.disks = {mbr_windows_disk(0, true)};
    open(one);
    EXPECT_EQ(page().disk, 0u);
    EXPECT_EQ(page().windows_partition, 2u);
    ui.click("Both");
    ui.click(MB_START_LABEL);
    ASSERT_TRUE(state->confirmation);
    ui.click(MB_START_LABEL);
    ASSERT_EQ(host.started.size(), 1u);
    EXPECT_EQ(host.started[0].body,
              partition_guard_lines(0, 2, partition_identity(one.disks[0], *find_partition(one.disks[0], 2))) +
                  "Make-Bootable 0 2 'ALL' $true '' $false $true\n"
                  "$script:Done = 'Disk 0 is now bootable from partition 2.'\n"
                  "if ($script:BootFirmware -eq 'BIOS') { $script:Done = 'Disk 0 is now bootable "
                  "from partition 2 on BIOS computers only: its active partition is not FAT32, so "
                  "no UEFI boot files were written.' }\n");
}

TEST_F(MakeBootableWindow, WithoutAdministratorRightsNothingStarts) {
    open(boot_inventory(false));
    ui.click("Disk 0  \xC2\xB7  System NVMe");
    ui.click(MB_BOOT_CHECK_LABEL);
    ui.click(MB_START_LABEL);
    EXPECT_FALSE(state->confirmation);
    EXPECT_TRUE(host.started.empty());
}

TEST_F(MakeBootableWindow, ChoiceFromAnotherPageSelectsDiskAndPartition) {
    open(boot_inventory());
    state->page = Page::ManageDisks;
    state->requests.make_bootable_choice = std::make_pair(2u, 1u);
    end_frame(*state);
    ui.frame();
    EXPECT_EQ(state->page, Page::MakeBootable);
    EXPECT_EQ(page().disk, 2u);
    EXPECT_EQ(page().windows_partition, 1u);
    ui.click(MB_START_LABEL);
    ASSERT_TRUE(state->confirmation);
    EXPECT_EQ(state->confirmation->title, "Make disk 2 bootable?");
}

}  // namespace
}  // namespace qm
