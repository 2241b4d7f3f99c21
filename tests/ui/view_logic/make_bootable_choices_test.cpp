// The Make-bootable page's choices after a listing that renumbered disks or partitions: each
// follows its device or is cleared, and the Activity page says which.
#include <gtest/gtest.h>

#include "pages/make_bootable_view.h"
#include "support/renumbered_listings.h"

namespace qm {
namespace {

using namespace test::renumbered;

// "disk 1 Windows 3"
std::string choices(const MakeBootableState& s) {
    // number_or_dash writes a dash for a choice that is empty, so a cleared choice reads "disk -
    // Windows -".
    return "disk " + number_or_dash(s.disk) + " Windows " + number_or_dash(s.windows_partition);
}

// Each case chooses disk 1 in the listing before, then applies the listing after. It then checks
// that both numbers were moved or cleared, and that the notes name the change. A disk stripped of
// its identity cannot be matched after a swap, so its choice is cleared and not moved.
TEST(MakeBootableChoices, FollowTheirDevicesAcrossListings) {
    struct Case {
        const char* change;
        Inventory before;
        Inventory after;
        std::string choices;
        std::vector<std::string> lines;
    };
    const Inventory base = pc();
    // When a choice is cleared, the note names the lost disk by its number together with what else
    // is known of it, the model and size, so the user can find it again.
    const Case cases[] = {
        {"disks 1 and 2 swap their numbers", base, swapped(base, 1, 2), "disk 2 Windows 3",
         {"Disk 1 is now disk 2."}},
        {"a disk plugged in before the chosen one", base, plugged_before(base, 1),
         "disk 2 Windows 3", {"Disk 1 is now disk 2."}},
        {"the chosen disk pulled out", base, pulled_out(base, 1), "disk - Windows -",
         {"The disk you chose to make bootable (Disk 1" + std::string(DOT) + WDC +
          ") is no longer listed; choose it again."}},
        {"the partition before the Windows one deleted", base, partition_deleted(base, 1, 2),
         "disk 1 Windows 2", {"Partition 3 on disk 1 is now partition 2."}},
        {"a disk that tells nothing apart, swapped", without_identity(base, 1),
         swapped(without_identity(base, 1), 1, 2), "disk - Windows -",
         {"The disk you chose to make bootable (Disk 1" + std::string(DOT) + "WDC WD10EZEX" +
          std::string(DOT) + "931.5 GB) is no longer listed; choose it again."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        MakeBootableState state;
        choose_disk(state, *find_disk(c.before, 1));  // takes E:, the copied Windows
        ASSERT_EQ(choices(state), "disk 1 Windows 3");

        ChoiceNotes notes;
        follow_make_bootable_choices(state, c.after, notes);
        EXPECT_EQ(choices(state), c.choices);
        EXPECT_EQ(lines(notes), c.lines);
        // While a disk is still chosen, the partition it points to must still be the one labelled
        // "Copy", and the request sent to the engine must carry that partition's number.
        if (const Disk* disk = chosen_disk(state, c.after)) {
            const BootDiskFacts facts = boot_disk_facts(*disk, state);
            ASSERT_TRUE(facts.windows);
            EXPECT_EQ(facts.windows->label, "Copy") << "still the partition the user chose";
            EXPECT_EQ(make_bootable_request(*disk, state).partition, facts.windows->number);
        }
    }
}

}  // namespace
}  // namespace qm
