// The open dialog after a listing that renumbered disks or partitions: it follows its disk and
// partition, naming them by their new numbers, or it is dropped and the Activity page says why.
#include <gtest/gtest.h>

#include "dialogs/dialog_follow.h"
#include "dialogs/dialog_view.h"
#include "support/renumbered_listings.h"

namespace qm {
namespace {

using namespace test::renumbered;

TEST(DialogFollow, FormatDialogFollowsItsPartitionAcrossListings) {
    struct Case {
        const char* change;
        Inventory before;
        Inventory after;
        std::optional<std::string> title;  // none: the dialog is dropped
        std::vector<std::string> lines;
    };
    const Inventory base = pc();
    const std::string on = std::string(DOT) + SANDISK_SERIAL;
    const Case cases[] = {
        {"disks 1 and 2 swap their numbers", base, swapped(base, 1, 2),
         "Format a partition: G: USB on Disk 1" + on, {"Disk 2 is now disk 1."}},
        {"a disk plugged in before its disk", base, plugged_before(base, 1),
         "Format a partition: G: USB on Disk 3" + on, {"Disk 2 is now disk 3."}},
        {"its disk pulled out", base, pulled_out(base, 2), std::nullopt,
         {"The disk you chose for the open dialog (Disk 2" + on +
          ") is no longer listed; choose it again."}},
        {"the partition before it deleted", base, partition_deleted(base, 2, 1),
         "Format a partition: G: USB on Disk 2" + on, {"Partition 2 on disk 2 is now partition 1."}},
        {"a disk that tells nothing apart, swapped", without_identity(base, 2),
         swapped(without_identity(base, 2), 1, 2), std::nullopt,
         {"The disk you chose for the open dialog (Disk 2" + std::string(DOT) + SANDISK +
          ") is no longer listed; choose it again."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        DialogRecord dialog = open_format_partition(c.before, find_disk(c.before, 2)->partitions[1]);
        std::get<FormatPartitionDialog>(dialog).file_system_index = 2;  // the user chose exFAT
        ChoiceNotes notes;
        const bool kept = follow_dialog(dialog, c.after, notes);
        EXPECT_EQ(lines(notes), c.lines);
        ASSERT_EQ(kept, c.title.has_value());
        if (!kept) continue;
        const FormatPartitionDialog& format = std::get<FormatPartitionDialog>(dialog);
        EXPECT_EQ(format_title(format), *c.title);
        EXPECT_EQ(format.file_system_index, 2u) << "the user's settings stay";
        const Partition* p = find_partition(c.after, format.disk, format.partition);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->label, "USB");
        EXPECT_EQ(format_request(format).seen, partition_identity(*find_disk(c.after, format.disk), *p));
    }
}

TEST(DialogFollow, DiskDialogsFollowAndRepairDialogsHaveNothingToFollow) {
    const Inventory base = pc();
    DialogRecord erase = open_erase_disk(*find_disk(base, 2));
    ChoiceNotes notes;
    ASSERT_TRUE(follow_dialog(erase, swapped(base, 1, 2), notes));
    const EraseDiskDialog& e = std::get<EraseDiskDialog>(erase);
    EXPECT_EQ(erase_title(e), "Erase disk 1");
    EXPECT_EQ(erase_confirmation(e).body,
              std::vector<std::string>{"Disk 1" + std::string(DOT) + SANDISK_SERIAL + " will be erased."});
    EXPECT_EQ(lines(notes), std::vector<std::string>{"Disk 2 is now disk 1."});

    DialogRecord repair = open_scan_repair('G');
    notes.clear();
    EXPECT_TRUE(follow_dialog(repair, pulled_out(base, 2), notes));
    EXPECT_TRUE(notes.empty());
}

}  // namespace
}  // namespace qm
