// The Copy-a-disk page's choices after a listing that renumbered the disks or the source's
// partitions: each follows its device or is cleared, and the Activity page says which.
#include <gtest/gtest.h>

#include "pages/copy_disk_choices.h"
#include "pages/copy_disk_plan_view.h"
#include "pages/copy_disk_view.h"
#include "support/renumbered_listings.h"

namespace qm {
namespace {

using namespace test::renumbered;

// "source 1 [2 3] target 2": the disks and the ticked partitions as the page holds them.
std::string choices(const CopyDiskState& s) {
    std::string text = "source " + number_or_dash(s.source) + " [";
    for (std::size_t i = 0; i < s.selected.size(); ++i) {
        text += (i ? " " : "") + std::to_string(s.selected[i]);
    }
    return text + "] target " + number_or_dash(s.target);
}

TEST(CopyDiskChoices, FollowTheirDevicesAcrossListings) {
    struct Case {
        const char* change;
        Inventory before;  // the listing the user chose from
        Inventory after;
        std::string choices;
        std::vector<std::string> lines;
    };
    const Inventory base = pc();
    const Case cases[] = {
        {"disks 1 and 2 swap their numbers", base, swapped(base, 1, 2), "source 2 [2 3] target 1",
         {"Disk 1 is now disk 2.", "Disk 2 is now disk 1."}},
        {"a disk plugged in before the chosen ones", base, plugged_before(base, 1),
         "source 2 [2 3] target 3", {"Disk 1 is now disk 2.", "Disk 2 is now disk 3."}},
        {"the target pulled out", base, pulled_out(base, 2), "source 1 [2 3] target -",
         {"The disk you chose for the target (Disk 2" + std::string(DOT) + SANDISK_SERIAL +
          ") is no longer listed; choose it again."}},
        {"the partition before the ticked ones deleted", base, partition_deleted(base, 1, 1),
         "source 1 [1 2] target 2",
         {"Partition 2 on disk 1 is now partition 1.", "Partition 3 on disk 1 is now partition 2."}},
        {"a target that tells nothing apart, swapped", without_identity(base, 2),
         swapped(without_identity(base, 2), 1, 2), "source 2 [2 3] target -",
         {"Disk 1 is now disk 2.", "The disk you chose for the target (Disk 2" + std::string(DOT) +
                                       SANDISK + ") is no longer listed; choose it again."}},
        {"a target that tells nothing apart, listed as it was", without_identity(base, 2),
         without_identity(base, 2), "source 1 [2 3] target 2", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        CopyDiskState state;
        choose_source(state, *find_disk(c.before, 1));
        set_partition_selected(state, 1, false);  // the reserved partition stays behind
        choose_target(state, *find_disk(c.before, 2));
        ASSERT_EQ(choices(state), "source 1 [2 3] target 2");

        ChoiceNotes notes;
        follow_copy_disk_choices(state, c.after, notes);
        EXPECT_EQ(choices(state), c.choices);
        EXPECT_EQ(lines(notes), c.lines);

        // What the job will check is the device the user chose, under its number now.
        if (state.target) {
            EXPECT_EQ(state.target_seen.identity,
                      disk_identity(*find_disk(c.after, *state.target)));
            EXPECT_EQ(find_disk(c.after, *state.target)->friendly_name, "SanDisk Ultra");
        }
        if (state.source) EXPECT_EQ(find_disk(c.after, *state.source)->friendly_name, "WDC WD10EZEX");
    }
}

// The job checks the disks as the user chose them, under the numbers they have now: after the
// swap, disk 1 must still be the stick the user clicked as disk 2.
TEST(CopyDiskChoices, TheJobChecksTheDisksAsChosenUnderTheirNewNumbers) {
    const Inventory before = pc();
    const Inventory after = swapped(before, 1, 2);
    CopyDiskState state;
    choose_source(state, *find_disk(before, 1));
    choose_target(state, *find_disk(before, 2));
    ChoiceNotes notes;
    follow_copy_disk_choices(state, after, notes);
    ASSERT_TRUE(refresh_plan(state, after));
    const Confirmation c = copy_confirmation(state, *find_disk(after, 2), *find_disk(after, 1));
    EXPECT_EQ(c.operation_title, "Copying disk 2 to disk 1");
    const std::size_t guard = c.script.find("Assert-SameDisk 1 @{");
    ASSERT_NE(guard, std::string::npos) << c.script;
    const std::string line = c.script.substr(guard, c.script.find('\n', guard) - guard);
    EXPECT_NE(line.find("Serial = '4C530001090515117085'"), std::string::npos) << line;
    EXPECT_NE(c.script.find("Assert-SameDisk 2 @{ Guid = '{b3e8f1a2"), std::string::npos) << c.script;
}

}  // namespace
}  // namespace qm
