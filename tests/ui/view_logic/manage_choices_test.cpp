// The Manage-disks page's shown disk and selected partition after a listing that renumbered
// disks or partitions: each follows its device or is cleared, and the Activity page says which.
#include <gtest/gtest.h>

#include "pages/manage_view.h"
#include "support/renumbered_listings.h"

namespace qm {
namespace {

using namespace test::renumbered;

// "disk 2 partition 2"
std::string choices(const ManagePageState& page) {
    // Builds the compact state text checked by each case: the shown disk's number, or a dash when
    // none is shown, as in "disk -", then the selected partition's number when a partition is
    // selected.
    std::string text = "disk " + number_or_dash(page.disk);
    if (page.selection.kind == MapSelection::Kind::Partition) {
        text += " partition " + std::to_string(page.selection.partition);
        // Checked on every call, so each case also proves that a followed selection moved to the
        // same disk number as the shown disk.
        EXPECT_EQ(page.disk, page.selection.disk) << "the selection names the shown disk";
    }
    return text;
}

// Every case starts from disk 2 partition 2 of the before listing, then feeds in the after
// listing. For example, after swapped(base, 1, 2) the stick is disk 1, so both choices read "disk
// 1 partition 2".
TEST(ManageChoices, FollowTheirDevicesAcrossListings) {
    struct Case {
        const char* change;
        Inventory before;
        Inventory after;
        std::string choices;
        std::vector<std::string> lines;
    };
    const Inventory base = pc();
    const Case cases[] = {
        {"disks 1 and 2 swap their numbers", base, swapped(base, 1, 2), "disk 1 partition 2",
         {"Disk 2 is now disk 1."}},
        {"a disk plugged in before the shown one", base, plugged_before(base, 1),
         "disk 3 partition 2", {"Disk 2 is now disk 3."}},
        {"the shown disk pulled out", base, pulled_out(base, 2), "disk -",
         {"The disk you chose to manage (Disk 2" + std::string(DOT) + SANDISK_SERIAL +
          ") is no longer listed; choose it again."}},
        {"the partition before the selected one deleted", base, partition_deleted(base, 2, 1),
         "disk 2 partition 1", {"Partition 2 on disk 2 is now partition 1."}},
        {"the selected partition deleted", base, partition_deleted(base, 2, 2), "disk 2",
         {"The partition you chose to manage (Partition 2 (G: USB, FAT32, 14.9 GB) on Disk 2" +
          std::string(DOT) + SANDISK_SERIAL + ") is no longer listed; choose it again."}},
        {"a disk that tells nothing apart, swapped", without_identity(base, 2),
         swapped(without_identity(base, 2), 1, 2), "disk -",
         {"The disk you chose to manage (Disk 2" + std::string(DOT) + SANDISK +
          ") is no longer listed; choose it again."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        ManagePageState page;
        // The before listing must contain disk 2, because the pointer is dereferenced unchecked.
        // Index 1 of its partitions is partition number 2, as the assertion below requires.
        const Disk& stick = *find_disk(c.before, 2);
        show_disk(page, stick);
        select_block(page, stick, MapSegment{&stick.partitions[1], stick.partitions[1].offset,
                                             stick.partitions[1].size});
        ASSERT_EQ(choices(page), "disk 2 partition 2");

        ChoiceNotes notes;
        // Rewrites the page's choices for the new listing and adds one note for each choice that
        // moved or was cleared.
        follow_manage_choices(page, c.after, notes);
        EXPECT_EQ(choices(page), c.choices);
        EXPECT_EQ(lines(notes), c.lines);

        // Delete acts on the partition the user clicked, under its number now.
        const ManageFacts facts = manage_facts(&c.after, false, false, page);
        // The check runs only when a partition is still selected. The "USB" label proves it is the
        // same partition, now under its new number, for example partition 1 after the one before
        // it was deleted.
        if (const Partition* p = facts.partition()) {
            EXPECT_EQ(p->label, "USB");
            const Confirmation confirm =
                delete_confirmation(*facts.disk, *p, identity_of(facts.partition_seen));
            EXPECT_EQ(confirm.operation_title, "Deleting partition " + std::to_string(p->number) +
                                                   " of disk " + std::to_string(p->disk));
        }
        // A disk that went away is not replaced by the first listed one.
        choose_first_disk(page, &c.after);
        EXPECT_EQ(choices(page), c.choices);
    }
}

}  // namespace
}  // namespace qm
