// The Copy-a-disk page in the whole window, driven headless by pointer and keyboard with stand-in
// services: the choices a user clicks, the plan edited by dragging, and the operation that starts.
#include <gtest/gtest.h>

#include <memory>

#include "copy_disk_disks.h"
#include "engine/disk_copy.h"
#include "pages/copy_disk_plan_edits.h"
#include "pages/copy_disk_plan_view.h"
#include "pages/copy_disk_view.h"
#include "support/fake_host.h"
#include "support/headless_window.h"

namespace qm {
namespace {

using test::FakeHost;
using test::fake_services;
using test::pc_inventory;

class CopyDiskWindow : public ::testing::Test {
protected:
    void open(std::vector<std::string> args = {}, Inventory inventory = pc_inventory()) {
        state = std::make_unique<AppState>(create_app_state(parse_start_options(args),
                                                            fake_services(host)));
        ui.state = state.get();
        ui.frame();
        list(std::move(inventory));
    }
    void list(Inventory inventory) {
        if (!host.listing) start_listing(*state);
        host.finish_listing(std::move(inventory));
        ui.frame();
        ui.frame();
    }
    const CopyDiskState& page() const { return state->copy_disk; }

    FakeHost host;
    test::HeadlessDriver ui;
    std::unique_ptr<AppState> state;
};

constexpr const char* SOURCE_0 = "source/Disk 0  \xC2\xB7  NVMe System";
constexpr const char* TARGET_3 = "target/Disk 3  \xC2\xB7  ST2000DM008";

TEST_F(CopyDiskWindow, PickUntickDragStartAndConfirmStartsTheEditedCopy) {
    open();
    EXPECT_FALSE(ui.shows(offset_field_label(1)));  // no plan before a target is chosen
    // Disks that cannot be chosen have no clickable tile in their picker.
    EXPECT_FALSE(ui.shows("source/Disk 3  \xC2\xB7  ST2000DM008"));
    EXPECT_FALSE(ui.shows("target/Disk 0  \xC2\xB7  NVMe System"));

    // Step 2 waits for a source, so that the steps count 1, 2, 3 from the start.
    EXPECT_TRUE(ui.shows(PARTITIONS_WAIT_TEXT));
    ui.click(SOURCE_0);
    ASSERT_EQ(page().source, 0u);
    EXPECT_FALSE(ui.shows(PARTITIONS_WAIT_TEXT));
    EXPECT_EQ(page().selected, (std::vector<std::uint32_t>{1, 2, 3, 4}));
    ui.click(partition_check_label(4));
    EXPECT_EQ(page().selected, (std::vector<std::uint32_t>{1, 2, 3}));
    ui.click(TARGET_3);
    ASSERT_EQ(page().target, 3u);
    ASSERT_EQ(page().plan.size(), 3u);  // EFI, reserved, C:

    const Disk& source = *find_disk(*state->inventory, 0);
    PlanInputs inputs;
    inputs.selected = {1, 2, 3};
    inputs.target_size = find_disk(*state->inventory, 3)->size;
    LayoutPlan expected = plan_layout(source, inputs);
    ASSERT_EQ(page().plan, expected);

    // Dragging the Windows row's size to the left makes it smaller, at a pace that suits the
    // 2 TB target; the rest stays.
    ui.drag(size_field_label(3), -60);
    const std::uint64_t dragged = page().plan[2].size_mb;
    const auto speed = static_cast<std::uint64_t>(plan_drag_speed(*find_disk(*state->inventory, 3)));
    EXPECT_GT(speed, 1000u);
    EXPECT_LT(dragged, expected[2].size_mb - 50 * speed);
    EXPECT_GT(dragged, expected[2].size_mb - 60 * speed - 1);
    expected[2].size_mb = dragged;
    EXPECT_EQ(page().plan, expected);

    ui.click(START_COPY_LABEL);
    ASSERT_TRUE(state->confirmation);
    EXPECT_TRUE(host.started.empty());
    ui.click("Erase and copy");  // not before the word is typed
    EXPECT_TRUE(host.started.empty());
    ui.click("##typed_word");
    ui.type("ERASE");
    ui.click("Erase and copy");

    ASSERT_EQ(host.started.size(), 1u);
    EXPECT_EQ(host.started[0].title, "Copying disk 0 to disk 3");
    const Inventory listed = pc_inventory();
    const DiskCopyRequest request{0,    3,     "GPT", expected, true, false, true, false,
                                  disk_identity(*find_disk(listed, 0)),
                                  disk_identity(*find_disk(listed, 3))};
    EXPECT_EQ(host.started[0].body, disk_copy_body(request));
    EXPECT_TRUE(operation_running(*state));

    // While it runs the page cannot start another.
    ui.click(START_COPY_LABEL);
    EXPECT_FALSE(state->confirmation);
}

TEST_F(CopyDiskWindow, OptionsStyleAndResetChangeWhatStarts) {
    open();
    ui.click(SOURCE_0);
    ui.click(TARGET_3);
    ui.drag(offset_field_label(4), 40);  // the recovery partition moves right
    ASSERT_GT(page().plan[3].offset_mb, page().plan[2].offset_mb + page().plan[2].size_mb);
    ui.click(RESET_LAYOUT_LABEL);
    EXPECT_EQ(page().plan[3].offset_mb, page().plan[2].offset_mb + page().plan[2].size_mb);

    ui.click("MBR");
    EXPECT_EQ(page().style, "MBR");
    ASSERT_EQ(page().plan.size(), 2u);  // no EFI or reserved partition on MBR
    ui.click(SHUTDOWN_LABEL);
    ui.click(SNAPSHOT_LABEL);
    ui.click(BOOTABLE_LABEL);
    EXPECT_FALSE(page().plan[0].active);  // a copy that is not to boot needs no active partition
    ui.click(START_COPY_LABEL);
    ASSERT_TRUE(state->confirmation);
    const Inventory listed = pc_inventory();
    const DiskCopyRequest request{0,     3,    "MBR", page().plan, false, true, false, false,
                                  disk_identity(*find_disk(listed, 0)),
                                  disk_identity(*find_disk(listed, 3))};
    EXPECT_EQ(state->confirmation->script, disk_copy_body(request));
    EXPECT_EQ(state->confirmation->body[1], "The target disk will use MBR and 2 partitions.");
}

TEST_F(CopyDiskWindow, ASizeTypedIntoARowMovesTheRowsBehindIt) {
    open();
    ui.click(SOURCE_0);
    ui.click(TARGET_3);
    EXPECT_TRUE(ui.shows(PLAN_TYPING_HINT));
    const LayoutPlan automatic = page().plan;
    ASSERT_EQ(automatic.size(), 4u);

    // One click on the EFI row's size opens it for typing; Enter takes the number.
    ui.replace_text(size_field_label(1), "1260");
    ui.key(ImGuiKey_Enter);
    ASSERT_EQ(page().plan[0].size_mb, 1260u);
    EXPECT_EQ(page().plan[1].offset_mb, automatic[1].offset_mb + 1000);
    EXPECT_EQ(page().plan[2].offset_mb, automatic[2].offset_mb + 1000);
    EXPECT_EQ(page().plan[2].size_mb, automatic[2].size_mb - 1000);
    EXPECT_EQ(page().plan[3].offset_mb, automatic[3].offset_mb);
    EXPECT_TRUE(plan_check(page(), *find_disk(*state->inventory, 3)).problems.empty());

    // Ticking the reserved partition off and on keeps the typed size; Reset layout does not.
    ui.click(partition_check_label(2));
    ui.click(partition_check_label(2));
    EXPECT_EQ(page().plan[0].size_mb, 1260u);
    EXPECT_FALSE(page().plan_note);
    ui.click(RESET_LAYOUT_LABEL);
    EXPECT_EQ(page().plan, automatic);
}

TEST_F(CopyDiskWindow, AnOverlappingEditDisablesStart) {
    open();
    ui.click(SOURCE_0);
    ui.click(TARGET_3);
    ui.drag(size_field_label(3), 30);  // C: grows past what the disk has room for
    ASSERT_FALSE(plan_check(page(), *find_disk(*state->inventory, 3)).problems.empty());
    ui.click(START_COPY_LABEL);
    EXPECT_FALSE(state->confirmation);
}

TEST_F(CopyDiskWindow, WithoutAdministratorRightsThePageOnlyPlans) {
    open({}, pc_inventory(false));
    ui.click(SOURCE_0);
    ui.click(TARGET_3);
    EXPECT_EQ(page().plan.size(), 4u);
    ui.click(START_COPY_LABEL);
    EXPECT_FALSE(state->confirmation);
}

TEST_F(CopyDiskWindow, ChoicesSurvivePageSwitchesAndFollowListings) {
    open({"--source", "0", "--target", "3"});
    EXPECT_EQ(page().source, 0u);
    EXPECT_EQ(page().target, 3u);
    EXPECT_FALSE(state->preselection_pending);
    ui.drag(size_field_label(3), -20);
    const LayoutPlan edited = page().plan;

    ui.click("About");
    ui.click("Copy a disk");
    EXPECT_EQ(page().source, 0u);
    EXPECT_EQ(page().target, 3u);
    EXPECT_EQ(page().plan, edited);

    // Disk 1 has a tile in both pickers: the target's takes the click. A new listing makes the
    // plan again, and the pre-selection is not applied twice.
    ui.click("target/Disk 1  \xC2\xB7  Samsung SSD");
    list(pc_inventory());
    EXPECT_EQ(page().target, 1u);
    EXPECT_EQ(page().plan.back().offset_mb + page().plan.back().size_mb,
              available_mb(find_disk(*state->inventory, 1)->size, "GPT") + 1);

    // The target is unplugged: the target goes, the source and its partitions stay.
    Inventory without_target = pc_inventory();
    without_target.disks.erase(without_target.disks.begin() + 1);
    list(without_target);
    EXPECT_FALSE(page().target);
    EXPECT_EQ(page().source, 0u);
    EXPECT_TRUE(page().plan.empty());
    EXPECT_FALSE(ui.shows(START_COPY_LABEL));
}

TEST_F(CopyDiskWindow, PreselectionWaitsForTheFirstGoodListing) {
    state = std::make_unique<AppState>(
        create_app_state(parse_start_options({"--source", "1", "--target", "3"}), fake_services(host)));
    ui.state = state.get();
    ui.frame();
    host.finish_listing(fail("Windows did not list any disks."));
    ui.frame();
    EXPECT_TRUE(state->preselection_pending);
    list(pc_inventory());
    EXPECT_EQ(page().source, 1u);
    EXPECT_EQ(page().target, 3u);
    EXPECT_EQ(page().selected, (std::vector<std::uint32_t>{1, 2}));
}

}  // namespace
}  // namespace qm
