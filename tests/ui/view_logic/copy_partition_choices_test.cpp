// The Copy-a-partition page's choices after a listing that renumbered disks or partitions: each
// follows its device or is cleared, and the Activity page says which.
#include <gtest/gtest.h>

#include "pages/copy_partition_choices.h"
#include "pages/copy_partition_view.h"
#include "support/renumbered_listings.h"

namespace qm {
namespace {

using namespace test::renumbered;

MapSegment block(const Disk& disk, std::uint32_t number) {
    const Partition* p = find_partition(disk, number);
    return MapSegment{p, p->offset, p->size};
}

// "source 1:2 destination 2:2"
std::string choices(const CopyPartitionState& s) {
    return "source " + number_or_dash(s.source_disk) + ":" + number_or_dash(s.source_partition) +
           " destination " + number_or_dash(s.dest_disk) + ":" + number_or_dash(s.dest_partition);
}

TEST(CopyPartitionChoices, FollowTheirDevicesAcrossListings) {
    struct Case {
        const char* change;
        Inventory before;
        Inventory after;
        std::string choices;
        std::vector<std::string> lines;
    };
    const Inventory base = pc();
    const std::string stick_gone = "The disk you chose for the destination (Disk 2" +
                                   std::string(DOT) + SANDISK_SERIAL +
                                   ") is no longer listed; choose it again.";
    const Case cases[] = {
        {"disks 1 and 2 swap their numbers", base, swapped(base, 1, 2),
         "source 2:2 destination 1:2", {"Disk 1 is now disk 2.", "Disk 2 is now disk 1."}},
        {"a disk plugged in before the chosen ones", base, plugged_before(base, 1),
         "source 2:2 destination 3:2", {"Disk 1 is now disk 2.", "Disk 2 is now disk 3."}},
        {"the destination's disk pulled out", base, pulled_out(base, 2),
         "source 1:2 destination -:-", {stick_gone}},
        {"the partition before the destination deleted", base, partition_deleted(base, 2, 1),
         "source 1:2 destination 2:1", {"Partition 2 on disk 2 is now partition 1."}},
        {"the destination partition itself deleted", base, partition_deleted(base, 2, 2),
         "source 1:2 destination 2:-",
         {"The partition you chose for the destination (Partition 2 (G: USB, FAT32, 14.9 GB) on "
          "Disk 2" + std::string(DOT) + SANDISK_SERIAL + ") is no longer listed; choose it again."}},
        {"a destination disk that tells nothing apart, swapped", without_identity(base, 2),
         swapped(without_identity(base, 2), 1, 2), "source 2:2 destination -:-",
         {"Disk 1 is now disk 2.", "The disk you chose for the destination (Disk 2" +
                                       std::string(DOT) + SANDISK +
                                       ") is no longer listed; choose it again."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        CopyPartitionState state;
        const Disk& source = *find_disk(c.before, 1);
        const Disk& dest = *find_disk(c.before, 2);
        choose_source_disk(state, source);
        click_source_block(state, source, block(source, 2));
        choose_dest_disk(state, dest);
        click_dest_block(state, dest, block(dest, 2));
        ASSERT_EQ(choices(state), "source 1:2 destination 2:2");

        ChoiceNotes notes;
        follow_copy_partition_choices(state, c.after, notes);
        EXPECT_EQ(choices(state), c.choices);
        EXPECT_EQ(lines(notes), c.lines);
        // Whatever is still chosen is what the user clicked: D: Data and G: USB.
        if (const Partition* p = chosen_source(state, c.after)) EXPECT_EQ(p->label, "Data");
        if (const Partition* p = chosen_dest(state, c.after)) EXPECT_EQ(p->label, "USB");
    }
}

}  // namespace
}  // namespace qm
