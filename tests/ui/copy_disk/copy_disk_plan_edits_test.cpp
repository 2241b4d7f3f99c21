// The user's edits of the Copy-a-disk plan: how the rows are laid out around an edit, and what a
// later change keeps of the edits, as tables of cases on the PC's disks (Windows disk 0 onto the
// new 2 TB disk 3: EFI, reserved, C: grown to fill the disk, recovery at the end).
#include <gtest/gtest.h>

#include <functional>

#include "copy_disk_disks.h"
#include "pages/copy_disk_plan_edits.h"
#include "pages/copy_disk_plan_view.h"
#include "pages/copy_disk_view.h"

namespace qm {
namespace {

using namespace test;

constexpr std::size_t EFI = 0, MSR = 1, WINDOWS = 2, RECOVERY = 3;

CopyDiskState planned(const Inventory& inventory) {
    CopyDiskState state;
    choose_source(state, *find_disk(inventory, 0));
    state.target = 3;
    EXPECT_TRUE(refresh_plan(state, inventory));
    return state;
}

void edit(CopyDiskState& state, const Inventory& inventory, std::size_t row, PlanField field,
          std::uint64_t value) {
    edit_plan_row(state, *find_disk(inventory, 0), row, field, value);
}

std::uint64_t end_of(const PlanEntry& e) { return e.offset_mb + e.size_mb; }

TEST(CopyDiskPlanEdits, RowsAreLaidOutAroundAnEdit) {
    const Inventory inventory = pc_inventory();
    const LayoutPlan automatic = planned(inventory).plan;
    ASSERT_EQ(automatic.size(), 4u);
    const std::uint64_t limit = plan_limit_mb(raw_disk().size, "GPT");
    ASSERT_EQ(end_of(automatic[RECOVERY]), limit);

    struct Edit {
        std::size_t row;
        PlanField field;
        std::uint64_t value;
    };
    struct Case {
        const char* what;
        bool expand;
        std::vector<Edit> edits;
        // The rows' offsets and sizes as differences from the automatic plan.
        std::vector<std::int64_t> offset_moves, size_changes;
    };
    const std::uint64_t windows_size = automatic[WINDOWS].size_mb;
    const Case cases[] = {
        {"a larger EFI partition moves the rows behind it along; C: gives up the room", true,
         {{EFI, PlanField::Size, 1260}}, {0, 1000, 1000, 0}, {1000, 0, -1000, 0}},
        {"a larger recovery partition takes its room from C:", true,
         {{RECOVERY, PlanField::Size, 3024}}, {0, 0, 0, -2000}, {0, 0, -2000, 2000}},
        {"without Expand the rows move along into the free space behind them", false,
         {{EFI, PlanField::Size, 1260}}, {0, 1000, 1000, 1000}, {1000, 0, 0, 0}},
        {"a smaller C: leaves the rest free and the recovery partition follows it", true,
         {{WINDOWS, PlanField::Size, 200000}}, {0, 0, 0, 200000 - std::int64_t(windows_size)},
         {0, 0, 200000 - std::int64_t(windows_size), 0}},
        {"C: set later leaves a gap in front and gives up the room behind", true,
         {{WINDOWS, PlanField::Offset, 5277}}, {0, 0, 5000, 0}, {0, 0, -5000, 0}},
        {"an offset earlier than the row in front ends is as early as the row can start", true,
         {{MSR, PlanField::Offset, 100}}, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {"an edit of an edited row replaces the first one", true,
         {{EFI, PlanField::Size, 5260}, {EFI, PlanField::Size, 460}}, {0, 200, 200, 0},
         {200, 0, -200, 0}},
        {"two edits hold together: the second row keeps its size when the first grows", true,
         {{RECOVERY, PlanField::Size, 2024}, {EFI, PlanField::Size, 1260}}, {0, 1000, 1000, -1000},
         {1000, 0, -2000, 1000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CopyDiskState state = planned(inventory);
        LayoutPlan base = automatic;
        if (!c.expand) {
            state.expand = false;
            refresh_plan(state, inventory);
            base = state.plan;
        }
        for (const Edit& e : c.edits) edit(state, inventory, e.row, e.field, e.value);
        ASSERT_EQ(state.plan.size(), base.size());
        for (std::size_t i = 0; i < base.size(); ++i) {
            EXPECT_EQ(std::int64_t(state.plan[i].offset_mb) - std::int64_t(base[i].offset_mb),
                      c.offset_moves[i])
                << "offset of row " << i;
            EXPECT_EQ(std::int64_t(state.plan[i].size_mb) - std::int64_t(base[i].size_mb),
                      c.size_changes[i])
                << "size of row " << i;
        }
        const LayoutCheck check = plan_check(state, *find_disk(inventory, 3));
        EXPECT_TRUE(check.problems.empty()) << check.problems.front();
        EXPECT_FALSE(state.plan_note);
    }
}

TEST(CopyDiskPlanEdits, AnEditThatCannotFitIsReportedAsTooLargeNotAsAnOverlap) {
    const Inventory inventory = pc_inventory();
    CopyDiskState state = planned(inventory);
    const std::uint64_t windows_size = state.plan[WINDOWS].size_mb;
    // C: set larger than the disk has room for: the others give up what they can (the recovery
    // partition down to its smallest size) and the rest is too much.
    edit(state, inventory, WINDOWS, PlanField::Size, windows_size + 30000);
    EXPECT_EQ(state.plan[RECOVERY].size_mb, state.plan[RECOVERY].min_mb);
    EXPECT_EQ(state.plan[RECOVERY].offset_mb, end_of(state.plan[WINDOWS]));
    const std::uint64_t end = end_of(state.plan[RECOVERY]);
    EXPECT_EQ(plan_check(state, *find_disk(inventory, 3)).problems,
              std::vector<std::string>{"The partitions need " + std::to_string(end - 1) +
                                       " MB but the target disk only has 1907727 MB."});
}

TEST(CopyDiskPlanEdits, WhatAChangeKeepsOfTheEdits) {
    const std::string recovery_note =
        "Your offsets and sizes for \"Recovery\" were reset to the automatic plan.";
    using Change = std::function<void(CopyDiskState&, Inventory&)>;
    struct Case {
        const char* what;
        std::size_t edited_row;
        Change change;
        bool kept;
        std::optional<std::string> note;
    };
    const auto relist = [](CopyDiskState& state, Inventory& inventory) {
        copy_disk_after_listing(state, inventory);
    };
    const Case cases[] = {
        {"the same disks listed again", RECOVERY, relist, true, std::nullopt},
        {"another partition unticked", RECOVERY,
         [](CopyDiskState& s, Inventory&) { set_partition_selected(s, 3, false); }, true,
         std::nullopt},
        {"another partition unticked and ticked again", RECOVERY,
         [](CopyDiskState& s, Inventory& i) {
             set_partition_selected(s, 1, false);
             refresh_plan(s, i);
             set_partition_selected(s, 1, true);
         },
         true, std::nullopt},
        {"Bootable turned off", RECOVERY, [](CopyDiskState& s, Inventory&) { s.bootable = false; },
         true, std::nullopt},
        {"Expand turned off", RECOVERY, [](CopyDiskState& s, Inventory&) { s.expand = false; },
         true, std::nullopt},
        {"Expand turned off, C: edited", WINDOWS,
         [](CopyDiskState& s, Inventory&) { s.expand = false; }, true, std::nullopt},
        {"Expand turned off and on again: Expand sizes C: again", WINDOWS,
         [](CopyDiskState& s, Inventory& i) {
             s.expand = false;
             refresh_plan(s, i);
             s.expand = true;
         },
         false, "Your offsets and sizes for \"C: Windows\" were reset to the automatic plan."},
        {"Expand turned off and on again, another row edited", RECOVERY,
         [](CopyDiskState& s, Inventory& i) {
             s.expand = false;
             refresh_plan(s, i);
             s.expand = true;
         },
         true, std::nullopt},
        {"the style changed to MBR", RECOVERY, [](CopyDiskState& s, Inventory&) { s.style = "MBR"; },
         true, std::nullopt},
        {"another target", RECOVERY, [](CopyDiskState& s, Inventory&) { s.target = 1; }, false,
         recovery_note},
        {"another source and back", RECOVERY,
         [](CopyDiskState& s, Inventory& i) {
             choose_source(s, *find_disk(i, 1));
             refresh_plan(s, i);
             choose_source(s, *find_disk(i, 0));
         },
         false, std::nullopt},
        {"the target listed again with another size", RECOVERY,
         [relist](CopyDiskState& s, Inventory& i) {
             i.disks[3] = raw_disk(3, 1000000 * MB);
             relist(s, i);
         },
         false, recovery_note},
        {"the recovery partition's files grew past the size set", RECOVERY,
         [relist](CopyDiskState& s, Inventory& i) {
             Partition& recovery = i.disks[0].partitions[3];
             recovery.size = recovery.volume_size = 8192 * MB;
             recovery.free = 2048 * MB;  // 6 GB used: it needs more than the 3024 MB set
             relist(s, i);
         },
         false, recovery_note},
        {"the edited row unticked: its edit goes with it, unsaid", RECOVERY,
         [](CopyDiskState& s, Inventory& i) {
             set_partition_selected(s, 4, false);
             refresh_plan(s, i);
             set_partition_selected(s, 4, true);
         },
         false, std::nullopt},
        {"Reset layout", RECOVERY, [](CopyDiskState& s, Inventory&) { reset_layout(s); }, false,
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Inventory inventory = pc_inventory();
        CopyDiskState state = planned(inventory);
        const std::uint64_t value =
            c.edited_row == RECOVERY ? 3024 : state.plan[WINDOWS].size_mb - 100000;
        edit(state, inventory, c.edited_row, PlanField::Size, value);
        const std::string name = state.plan[c.edited_row].name;

        c.change(state, inventory);
        refresh_plan(state, inventory);
        const auto row = std::find_if(state.plan.begin(), state.plan.end(),
                                      [&](const PlanEntry& e) { return e.name == name; });
        ASSERT_NE(row, state.plan.end());
        EXPECT_EQ(row->size_mb == value, c.kept) << "size " << row->size_mb;
        EXPECT_EQ(state.plan_note, c.note);
        // Whatever was kept or undone, the rows never run into each other.
        for (std::size_t i = 1; i < state.plan.size(); ++i) {
            EXPECT_GE(state.plan[i].offset_mb, end_of(state.plan[i - 1])) << "row " << i;
        }
    }
}

TEST(CopyDiskPlanEdits, EditsThatNoLongerFitAreUndoneTogether) {
    const Inventory inventory = pc_inventory();
    CopyDiskState state = planned(inventory);
    // Without C:, almost the whole disk goes to the reserved and the recovery partitions ...
    set_partition_selected(state, 3, false);
    refresh_plan(state, inventory);
    ASSERT_EQ(state.plan.size(), 3u);
    edit(state, inventory, 1, PlanField::Size, 950000);
    edit(state, inventory, 2, PlanField::Size, 950000);
    ASSERT_TRUE(plan_check(state, *find_disk(inventory, 3)).problems.empty());

    // ... then C: is ticked again: even at its smallest it no longer fits beside them, while the
    // automatic plan fits, so both edits are undone and the page says so.
    set_partition_selected(state, 3, true);
    refresh_plan(state, inventory);
    EXPECT_EQ(state.plan_note, "Your offsets and sizes for \"Reserved\" and \"Recovery\" were "
                               "reset to the automatic plan.");
    EXPECT_TRUE(state.plan_pins.empty());
    EXPECT_EQ(state.plan, planned(inventory).plan);

    // The note stays until the next change, which an edit is.
    EXPECT_FALSE(refresh_plan(state, inventory));
    EXPECT_TRUE(state.plan_note);
    edit(state, inventory, RECOVERY, PlanField::Size, 2048);
    EXPECT_FALSE(state.plan_note);
}

TEST(CopyDiskPlanEdits, NoteNamesEveryRowInPlanOrder) {
    EXPECT_EQ(undone_edits_note({}), std::nullopt);
    EXPECT_EQ(undone_edits_note({"Recovery"}),
              "Your offsets and sizes for \"Recovery\" were reset to the automatic plan.");
    EXPECT_EQ(undone_edits_note({"A", "B", "C"}),
              "Your offsets and sizes for \"A\", \"B\" and \"C\" were reset to the automatic plan.");
}

TEST(CopyDiskPlanEdits, DragSpeedFollowsTheTargetsSize) {
    struct Case {
        std::uint64_t size;
        float speed;
    };
    const Case cases[] = {
        {2000398934016, 1907.0f},  // 2 TB: about 2 GB per pixel, not 4 MB
        {32 * GB, 32.0f},
        {500 * MB, 1.0f},  // never below 1 MB
        {0, 1.0f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(plan_drag_speed(raw_disk(3, c.size)), c.speed) << c.size;
    }
}

}  // namespace
}  // namespace qm
