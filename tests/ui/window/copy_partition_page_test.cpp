// The Copy-a-partition page in the whole window, headless: disks chosen in the drop-downs,
// partitions clicked in the maps (the same disk on both sides told apart by the sides' scopes),
// options ticked, Start, the confirmation, and the body the window starts.
#include <gtest/gtest.h>

#include <memory>

#include "engine/partition_copy.h"
#include "model/disk_map.h"
#include "pages/copy_partition_view.h"
#include "pages/disk_dropdown.h"
#include "support/fake_host.h"
#include "support/headless_window.h"

namespace qm {
namespace {

using test::FakeHost;
using test::fake_services;

constexpr std::uint64_t MB = 1048576;
constexpr std::uint64_t GB = 1024 * MB;
constexpr const char* BASIC = "{ebd0a0a2-b9e5-4433-87c0-68b6b72699c7}";

Partition volume(std::uint32_t disk, std::uint32_t number, std::uint64_t offset,
                 std::uint64_t size, char letter, const char* label, const char* fs,
                 std::uint64_t used) {
    Partition p;
    p.disk = disk;
    p.number = number;
    p.offset = offset;
    p.size = size;
    p.gpt_type = disk == 2 ? "" : BASIC;
    p.letter = letter;
    p.label = label;
    p.file_system = fs;
    p.volume_size = size;
    p.free = size - used;
    return p;
}

// Disk 0: C: (boot) and free space after it. Disk 1: D: (another Windows) and F:. Disk 2: the stick E:.
Inventory machine(bool admin = true) {
    Inventory inventory;
    inventory.admin = admin;
    Disk system;
    system.number = 0;
    system.friendly_name = "NVMe System";
    system.size = 256 * GB;
    system.style = "GPT";
    Partition windows = volume(0, 1, MB, 120 * GB, 'C', "Windows", "NTFS", 60 * GB);
    windows.is_boot = true;
    system.partitions = {windows};
    Disk data;
    data.number = 1;
    data.friendly_name = "Data SSD";
    data.size = 200 * GB;
    data.style = "GPT";
    // D: holds a second Windows, so a bootable copy of it may start.
    Partition second_windows = volume(1, 1, MB, 100 * GB, 'D', "Data", "NTFS", 20 * GB);
    second_windows.has_windows = true;
    data.partitions = {second_windows,
                       volume(1, 2, MB + 100 * GB, 90 * GB, 'F', "Backup", "NTFS", 5 * GB)};
    Disk stick;
    stick.number = 2;
    stick.friendly_name = "USB Stick";
    stick.size = 60 * GB;
    stick.style = "MBR";
    stick.partitions = {volume(2, 1, MB, 58 * GB, 'E', "Stick", "exFAT", 2 * GB)};
    inventory.disks = {system, data, stick};
    return inventory;
}

std::string entry(const char* side, const Inventory& inventory, std::uint32_t disk) {
    return std::string(side) + "/" + disk_dropdown_entry(*find_disk(inventory, disk));
}

std::string block(const char* side, std::uint32_t disk, std::uint32_t partition) {
    return std::string(side) + "/" + map_block_probe_label(disk, partition, 0);
}

class CopyPartitionPage : public ::testing::Test {
protected:
    void open_page(Inventory listed = machine()) {
        inventory = listed;
        StartOptions options;
        options.page = "partition";
        state = std::make_unique<AppState>(create_app_state(options, fake_services(host)));
        ui.state = state.get();
        ui.frame();
        host.finish_listing(inventory);
        ui.frame();
        ui.frame();
    }

    void choose_disk(const char* side, std::uint32_t disk) {
        ui.click(side);
        ui.click(entry(side, inventory, disk));
    }

    bool start_asks_for_confirmation() {
        ui.click(START_PARTITION_COPY_LABEL);
        return state->confirmation.has_value();
    }

    FakeHost host;
    test::HeadlessDriver ui;
    std::unique_ptr<AppState> state;
    Inventory inventory;
};

TEST_F(CopyPartitionPage, FirstDisplayShowsTheFirstDiskOnBothSides) {
    open_page();
    EXPECT_EQ(state->page, Page::CopyPartition);
    EXPECT_EQ(state->copy_partition.source_disk, 0u);
    EXPECT_EQ(state->copy_partition.dest_disk, 0u);
    // The same disk's blocks are there twice, once per side.
    EXPECT_TRUE(ui.shows(block(SOURCE_SIDE_ID, 0, 1)));
    EXPECT_TRUE(ui.shows(block(DEST_SIDE_ID, 0, 1)));
    EXPECT_FALSE(ui.shows(START_PARTITION_COPY_LABEL));
}

TEST_F(CopyPartitionPage, ClickedPartitionsOptionsStartAndTypedConfirmationStartTheCopy) {
    open_page();
    choose_disk(SOURCE_SIDE_ID, 1);
    EXPECT_EQ(state->copy_partition.source_disk, 1u);
    EXPECT_EQ(state->copy_partition.dest_disk, 0u);  // the destination keeps its own disk
    ui.click(block(SOURCE_SIDE_ID, 1, 1));
    EXPECT_EQ(state->copy_partition.source_partition, 1u);

    choose_disk(DEST_SIDE_ID, 2);
    EXPECT_EQ(state->copy_partition.dest_disk, 2u);
    ui.click(block(DEST_SIDE_ID, 2, 1));
    EXPECT_EQ(state->copy_partition.dest_partition, 1u);

    ui.click(BOOTABLE_LABEL);
    ui.click(SNAP_LABEL);
    EXPECT_TRUE(state->copy_partition.bootable);
    EXPECT_FALSE(state->copy_partition.snap);
    EXPECT_TRUE(state->copy_partition.format_first);

    ASSERT_TRUE(start_asks_for_confirmation());
    EXPECT_EQ(state->confirmation->typed_word, "ERASE");
    ui.click("Copy now");  // disabled until the word is typed
    EXPECT_TRUE(host.started.empty());
    ui.click("##typed_word");
    ui.type("erase ");
    ui.click("Copy now");
    ASSERT_EQ(host.started.size(), 1u);

    PartitionCopyRequest expected;
    expected.source_disk = 1;
    expected.source_partition = 1;
    expected.dest_disk = 2;
    expected.dest_partition = 1;
    expected.format_first = true;
    expected.fs = "NTFS";
    expected.label = "Data";
    expected.bootable = true;
    expected.snap = false;
    const Inventory listed = machine();
    expected.source_seen = partition_identity(*find_disk(listed, 1), *find_partition(listed, 1, 1));
    expected.dest_seen = partition_identity(*find_disk(listed, 2), *find_partition(listed, 2, 1));
    EXPECT_EQ(host.started[0].title, partition_copy_title(expected));
    EXPECT_EQ(host.started[0].body, partition_copy_body(expected));
    EXPECT_FALSE(state->confirmation);

    // While it runs, Start waits for it; the choices stay.
    EXPECT_FALSE(start_asks_for_confirmation());
    EXPECT_EQ(state->copy_partition.source_partition, 1u);
    EXPECT_EQ(state->copy_partition.dest_partition, 1u);
}

TEST_F(CopyPartitionPage, SameDiskOnBothSidesAndClicksOnFreeSpace) {
    open_page();
    // The free space after C: on disk 0.
    const std::vector<MapSegment> segments = disk_segments(inventory.disks[0]);
    ASSERT_TRUE(segments.back().is_unallocated());
    const std::string free_block = std::string(SOURCE_SIDE_ID) + "/" +
                                   map_block_probe_label(0, std::nullopt, segments.back().offset);
    ui.click(free_block);
    EXPECT_FALSE(state->copy_partition.source_partition);

    choose_disk(SOURCE_SIDE_ID, 1);
    choose_disk(DEST_SIDE_ID, 1);
    ui.click(block(SOURCE_SIDE_ID, 1, 2));
    ui.click(block(DEST_SIDE_ID, 1, 2));
    EXPECT_EQ(state->copy_partition.source_partition, 2u);
    EXPECT_EQ(state->copy_partition.dest_partition, 2u);
    EXPECT_FALSE(start_asks_for_confirmation());  // the same partition

    ui.click(block(DEST_SIDE_ID, 1, 1));
    EXPECT_EQ(state->copy_partition.source_partition, 2u);
    ASSERT_TRUE(start_asks_for_confirmation());
    EXPECT_EQ(state->confirmation->operation_title, "Copying partition 2 to disk 1 partition 1");

    // Another disk in a drop-down clears that side's partition only.
    ui.click("Cancel");
    choose_disk(DEST_SIDE_ID, 2);
    EXPECT_FALSE(state->copy_partition.dest_partition);
    EXPECT_EQ(state->copy_partition.source_partition, 2u);
}

TEST_F(CopyPartitionPage, WithoutFormattingTheConfirmationNeedsNoWord) {
    open_page();
    choose_disk(SOURCE_SIDE_ID, 1);
    ui.click(block(SOURCE_SIDE_ID, 1, 1));
    ui.click(block(DEST_SIDE_ID, 0, 1));  // onto C:, the boot partition
    EXPECT_FALSE(start_asks_for_confirmation());
    choose_disk(DEST_SIDE_ID, 2);
    ui.click(block(DEST_SIDE_ID, 2, 1));
    ui.click(FORMAT_FIRST_LABEL);
    EXPECT_FALSE(state->copy_partition.format_first);
    ASSERT_TRUE(start_asks_for_confirmation());
    EXPECT_FALSE(state->confirmation->typed_word);
    EXPECT_FALSE(state->confirmation->danger);
    ui.click("Copy now");
    ASSERT_EQ(host.started.size(), 1u);
    // Both partitions are checked first, the destination before the source.
    EXPECT_EQ(host.started[0].body.rfind("Assert-SameDisk 2 @{", 0), 0u) << host.started[0].body;
    EXPECT_TRUE(host.started[0].body.ends_with(
        "\nInvoke-PartitionCopy 1 1 2 1 $false 'NTFS' 'Data' $false $true\n"))
        << host.started[0].body;
}

TEST_F(CopyPartitionPage, WithoutAdministratorRightsStartStaysDisabled) {
    open_page(machine(false));
    choose_disk(SOURCE_SIDE_ID, 1);
    ui.click(block(SOURCE_SIDE_ID, 1, 1));
    choose_disk(DEST_SIDE_ID, 2);
    ui.click(block(DEST_SIDE_ID, 2, 1));
    EXPECT_FALSE(start_asks_for_confirmation());
    EXPECT_TRUE(host.started.empty());
}

}  // namespace
}  // namespace qm
