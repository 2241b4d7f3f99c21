// The Manage-disks page in the whole window, driven headless by the pointer and the keyboard
// with fake services: selecting blocks on the map changes what the actions do.
#include <gtest/gtest.h>

#include <variant>

#include "dialogs/dialog_record.h"
#include "engine/partition_ops.h"
#include "pages/manage_view.h"
#include "support/fake_host.h"
#include "support/headless_window.h"
#include "support/manage_inventory.h"
#include "ui/item_probe.h"

namespace qm {
namespace {

using test::DISK1_FREE_OFFSET;
using test::DISK1_FREE_SIZE;
using test::MB;

class ManagePageWindow : public ::testing::Test {
protected:
    void SetUp() override {
        StartOptions options;
        options.page = "manage";
        state = std::make_unique<AppState>(create_app_state(options, test::fake_services(host)));
        ui.state = state.get();
        ui.frame();
    }

    void list(Inventory inventory) {
        host.finish_listing(std::move(inventory));
        ui.frame();
        ui.frame();
    }

    const std::string free_block = map_block_probe_label(1, std::nullopt, DISK1_FREE_OFFSET);
    test::HeadlessDriver ui;
    test::FakeHost host;
    std::unique_ptr<AppState> state;
};

TEST_F(ManagePageWindow, ShowsThePlaceholderThenTheFirstDisk) {
    EXPECT_FALSE(ui.shows("Disk information"));
    list(test::manage_inventory());
    EXPECT_EQ(state->manage.disk, std::optional<std::uint32_t>(0));
    EXPECT_TRUE(ui.shows("Disk 0 partition 3"));
    EXPECT_TRUE(ui.shows("Erase / initialize"));
}

TEST_F(ManagePageWindow, PartitionThenUnallocatedBlockChangesTheActions) {
    list(test::manage_inventory());
    ui.click("Disk 1  \xC2\xB7  Data SSD");
    EXPECT_EQ(state->manage.disk, std::optional<std::uint32_t>(1));

    ui.click("Disk 1 partition 2");
    EXPECT_EQ(state->manage.selection, MapSelection::of_partition(1, 2));
    EXPECT_TRUE(ui.shows(SELECTED_PARTITION_GRID));
    // With a partition selected, Create is off: the click opens nothing.
    ui.click("Create partition");
    EXPECT_FALSE(state->dialog);
    ui.click("Format partition");
    ASSERT_TRUE(state->dialog);
    EXPECT_TRUE(std::holds_alternative<FormatPartitionDialog>(*state->dialog));
    state->dialog.reset();  // the dialogs draw themselves elsewhere; close this one

    ui.click(free_block);
    EXPECT_EQ(state->manage.selection, MapSelection::of_extent(DISK1_FREE_OFFSET, DISK1_FREE_SIZE));
    EXPECT_FALSE(ui.shows(SELECTED_PARTITION_GRID));
    // Now the partition actions are off and Create is on.
    ui.click("Format partition");
    EXPECT_FALSE(state->dialog);
    ui.click("Delete partition");
    EXPECT_FALSE(state->confirmation);
    ui.click("Create partition");
    ASSERT_TRUE(state->dialog);
    ASSERT_TRUE(std::holds_alternative<CreatePartitionDialog>(*state->dialog));
    EXPECT_EQ(std::get<CreatePartitionDialog>(*state->dialog).offset, DISK1_FREE_OFFSET);
}

TEST_F(ManagePageWindow, DeleteNeedsTheTypedWord) {
    list(test::manage_inventory());
    ui.click("Disk 1  \xC2\xB7  Data SSD");
    ui.click("Disk 1 partition 2");
    ui.click("Delete partition");
    ASSERT_TRUE(state->confirmation);
    EXPECT_EQ(state->confirmation->title, "Delete partition?");

    // The modal's confirm button has the action's label; it stays off until the word is typed.
    ui.click("Delete partition");
    EXPECT_TRUE(host.started.empty());
    ui.click("##typed_word");
    ui.type("delet");
    ui.click("Delete partition");
    EXPECT_TRUE(host.started.empty()) << "an incomplete word does not confirm";
    ui.click("##typed_word");  // the click on the button took the focus away
    ui.type("e ");
    EXPECT_EQ(state->confirmation->typed, "delete ");
    ui.click("Delete partition");
    ASSERT_EQ(host.started.size(), 1u);
    EXPECT_EQ(host.started[0].title, "Deleting partition 2 of disk 1");
    const Inventory listed = test::manage_inventory();
    EXPECT_EQ(host.started[0].body,
              delete_partition_script(1, 2, partition_identity(listed.disks[1], listed.disks[1].partitions[1])));
    EXPECT_FALSE(state->confirmation);
    // The selection stays while the operation runs; the actions wait for it.
    EXPECT_EQ(state->manage.selection, MapSelection::of_partition(1, 2));
    ui.click("Format partition");
    EXPECT_FALSE(state->dialog);
}

TEST_F(ManagePageWindow, ResizeStartsTheSizeQueryAndOpensTheDialog) {
    list(test::manage_inventory());
    ui.click("Disk 1  \xC2\xB7  Data SSD");
    ui.click("Disk 1 partition 2");
    ui.click("Resize partition");
    ASSERT_TRUE(state->dialog);
    ASSERT_TRUE(std::holds_alternative<ResizePartitionDialog>(*state->dialog));
    EXPECT_EQ(host.size_queries, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{1, 2}}));
    EXPECT_TRUE(std::get<ResizePartitionDialog>(*state->dialog).size_query);
}

TEST_F(ManagePageWindow, MakeBootableLeadsToItsPageWithoutRights) {
    list(test::manage_inventory(false));
    ui.click("Disk 1  \xC2\xB7  Data SSD");
    ui.click("Disk 1 partition 2");
    ui.click("Make partition bootable");
    EXPECT_EQ(state->page, Page::MakeBootable);
    EXPECT_EQ(state->make_bootable.disk, std::optional<std::uint32_t>(1));
    EXPECT_EQ(state->make_bootable.windows_partition, std::optional<std::uint32_t>(2));
}

TEST_F(ManagePageWindow, StateSurvivesPageSwitchesAndAListingWithoutTheDiskClearsIt) {
    list(test::manage_inventory());
    ui.click("Disk 1  \xC2\xB7  Data SSD");
    ui.click("Disk 1 partition 2");
    ui.click("Activity");
    ui.click("Manage disks");
    EXPECT_EQ(state->manage.selection, MapSelection::of_partition(1, 2));
    EXPECT_TRUE(ui.shows(SELECTED_PARTITION_GRID));

    // A listing without disk 1 clears the choice and says why; the page shows only the picker,
    // with no tile chosen, rather than another disk the user never clicked.
    Inventory without = test::manage_inventory();
    without.disks.erase(without.disks.begin() + 1);
    start_listing(*state);
    list(without);
    EXPECT_EQ(state->manage.disk, std::nullopt);
    EXPECT_TRUE(state->manage.selection.is_none());
    EXPECT_EQ(state->log.entries().back().message,
              "The disk you chose to manage (Disk 1  \xC2\xB7  Data SSD  \xC2\xB7  1000.0 GB) is no "
              "longer listed; choose it again.");
    EXPECT_EQ(state->log.entries().back().kind, EntryKind::Warning);
    EXPECT_FALSE(ui.shows("Disk information"));
    EXPECT_FALSE(ui.shows("Disk 0 partition 3"));

    // When it comes back nothing is chosen behind the user's back.
    start_listing(*state);
    list(test::manage_inventory());
    EXPECT_EQ(state->manage.disk, std::nullopt);
    EXPECT_FALSE(ui.shows(SELECTED_PARTITION_GRID));

    ui.click("Disk 3  \xC2\xB7  New 2 TB");
    EXPECT_EQ(state->manage.disk, std::optional<std::uint32_t>(3));
    EXPECT_TRUE(state->manage.selection.is_none());
    EXPECT_TRUE(ui.shows("Disk information"));
}

}  // namespace
}  // namespace qm
