// The records the Manage-disks page opens its dialogs with: free letters, free space after a
// partition, the access paths shown, and each dialog's starting values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialog_fixtures.h"
#include "dialogs/dialog_record.h"

namespace qm {
namespace {

using test::GIB;
using test::MIB;

std::string letters_of(const std::vector<char>& v) { return std::string(v.begin(), v.end()); }

// Each case lists the letters already in use, and the expected result is D to Z with those
// removed, matched without regard to case. For "ceZ", E and Z drop out and C changes nothing, so
// the list starts "DF". A, B and C never appear even when unused.
TEST(FreeDriveLetters, SkipEveryListedLetterInAnyCaseFromDToZ) {
    struct Case {
        std::string used;
        std::string free;
    };
    const std::vector<Case> cases = {
        {"", "DEFGHIJKLMNOPQRSTUVWXYZ"},
        {"C", "DEFGHIJKLMNOPQRSTUVWXYZ"},
        {"CDE", "FGHIJKLMNOPQRSTUVWXYZ"},
        {"ceZ", "DFGHIJKLMNOPQRSTUVWXY"},   // lower case as a listing may give it
        {"AB", "DEFGHIJKLMNOPQRSTUVWXYZ"},  // A to C are never offered
        {"DEFGHIJKLMNOPQRSTUVWXY", "Z"},
        {"DEFGHIJKLMNOPQRSTUVWXYZ", ""},
    };
    // Streaming c.used after the check prints the failing case's input, so one bad row in the
    // table can be found.
    for (const Case& c : cases) {
        EXPECT_EQ(letters_of(free_drive_letters(test::inventory_using(c.used))), c.free) << c.used;
    }
}

// Letters are gathered from every disk, not only the first: D is on the fixture's disk and F on
// the added disk 1, so the free list begins E, G, H.
TEST(FreeDriveLetters, LettersOnEveryDiskCount) {
    Inventory inv = test::inventory_using("D");
    Disk other = test::gpt_disk(1, 100 * GIB, {test::data_partition(1, 1, MIB, GIB, 'F')});
    inv.disks.push_back(other);
    EXPECT_EQ(letters_of(free_drive_letters(inv)).substr(0, 3), "EGH");
}

// A DVD drive's D: and a network share's F: belong to no partition, yet they are not free.
TEST(FreeDriveLetters, LettersOfOtherDrivesCount) {
    Inventory inv = test::inventory_using("CE");
    // used_letters is overwritten with letters that sit on no partition, and they are still taken
    // out: C, D, E, F and Z all vanish, leaving G to Y. The create dialog then starts on G, the
    // first letter of that same list.
    inv.used_letters = {'C', 'D', 'E', 'F', 'Z'};
    EXPECT_EQ(letters_of(free_drive_letters(inv)), "GHIJKLMNOPQRSTUVWXY");
    const CreatePartitionDialog create = open_create_partition(inv, inv.disks.front(), 40 * GIB, GIB);
    EXPECT_EQ(create.letter, 'G');
    EXPECT_EQ(letters_of(open_label_letter(inv, inv.disks.front().partitions[0]).free_letters),
              "GHIJKLMNOPQRSTUVWXY");
}

// With D to Z all taken, both dialogs still hold 'Z' in letter, but assign_letter is off, so that
// letter is not applied unless a free one is picked.
TEST(OpeningWithLetters, NoFreeLetterChoosesZWithAssigningOff) {
    const Inventory full = test::inventory_using("DEFGHIJKLMNOPQRSTUVWXYZ");
    const Disk& disk = full.disks.front();
    const CreatePartitionDialog create = open_create_partition(full, disk, 40 * GIB, 10 * GIB);
    EXPECT_EQ(create.letter, 'Z');
    EXPECT_FALSE(create.assign_letter);
    // data_partition is called without a letter here, so this partition has none.
    Partition unlettered = test::data_partition(0, 30, 60 * GIB, GIB);
    const FormatPartitionDialog format = open_format_partition(full, unlettered);
    EXPECT_EQ(format.letter, 'Z');
    EXPECT_FALSE(format.assign_letter);

    // With only D and E used, F is the first free letter and assigning starts on.
    const Inventory some = test::inventory_using("DE");
    const CreatePartitionDialog create2 = open_create_partition(some, some.disks.front(), 40 * GIB, GIB);
    EXPECT_EQ(create2.letter, 'F');
    EXPECT_TRUE(create2.assign_letter);
    // Format offers a letter only to a partition without one.
    EXPECT_TRUE(open_format_partition(some, unlettered).assign_letter);
    EXPECT_FALSE(open_format_partition(some, some.disks.front().partitions.front()).assign_letter);
}

// free_mb_after measures from the partition's end to the nearest start of a partition beginning
// after it, or to 1 MiB before the disk end when none follows. It rounds down to whole MiB and
// gives 0 rather than a negative result. Example: an end at MIB + GIB with the next start 300 MiB
// later gives 300; a gap of 2 MiB minus one byte gives 1.
TEST(FreeSpaceAfter, UpToTheNextPartitionOrOneMiBBeforeTheEnd) {
    struct Case {
        const char* what;
        std::uint64_t disk_size;
        std::vector<std::pair<std::uint64_t, std::uint64_t>> parts;  // offset, size
        // Position in parts of the partition whose following free space is measured.
        std::size_t index;
        std::uint64_t expected_mb;
    };
    const std::vector<Case> cases = {
        {"last partition: up to 1 MiB before the end", 100 * GIB, {{MIB, 10 * GIB}}, 0,
         (100 * GIB - MIB - (MIB + 10 * GIB)) / MIB},
        {"gap to the next partition", 100 * GIB, {{MIB, GIB}, {MIB + GIB + 300 * MIB, GIB}}, 0, 300},
        {"nearest following start, listed out of order", 100 * GIB,
         {{MIB, GIB}, {50 * GIB, GIB}, {MIB + GIB + 7 * MIB, GIB}}, 0, 7},
        {"touching partitions", 100 * GIB, {{MIB, GIB}, {MIB + GIB, GIB}}, 0, 0},
        {"partitions before it do not count", 100 * GIB, {{MIB, GIB}, {10 * GIB, GIB}}, 1,
         (100 * GIB - MIB - 11 * GIB) / MIB},
        {"partial MiB rounds down", 100 * GIB, {{MIB, GIB}, {MIB + GIB + 2 * MIB - 1, GIB}}, 0, 1},
        {"partition reaching past the end gives 0", 10 * GIB, {{MIB, 10 * GIB}}, 0, 0},
        {"disk smaller than 1 MiB", 512 * 1024, {{0, 4096}}, 0, 0},
    };
    for (const Case& c : cases) {
        // Partitions are appended in the listed order, never sorted. The out-of-order case
        // therefore checks that the nearest later start, 7 MiB away, is chosen over the one listed
        // next at 50 GiB.
        Disk d = test::gpt_disk(0, c.disk_size);
        std::uint32_t n = 1;
        for (auto [offset, size] : c.parts) d.partitions.push_back(test::data_partition(0, n++, offset, size));
        EXPECT_EQ(free_mb_after(d, d.partitions[c.index]), c.expected_mb) << c.what;
    }
}

// The two paths starting with the "\\?\" prefix are dropped. The drive-letter path and the folder
// mount stay, in their original order. The label dialog shows exactly this filtered list.
TEST(UserAccessPaths, LeaveOutTheVolumePaths) {
    Partition p = test::data_partition(0, 2, MIB, GIB, 'E');
    p.access_paths = {"E:\\", "\\\\?\\Volume{4b9e2d71-5a3c-11ef-9c1a-806e6f6e6963}\\",
                      "C:\\Mounts\\Photos\\", "\\\\?\\GLOBALROOT\\x"};
    EXPECT_EQ(user_access_paths(p), (std::vector<std::string>{"E:\\", "C:\\Mounts\\Photos\\"}));
    EXPECT_EQ(open_label_letter(test::inventory_using("E"), p).access_paths, user_access_paths(p));
}

// Known names map without regard to case: NTFS to 0, FAT32 to 1, exFAT to 2 and ReFS to 3. Empty,
// plain FAT or RAW fall back to 0. Whatever the file system, the dialog opens on quick format,
// large FRS off and the first allocation unit, and partition_name is the letter, a colon, a space
// and the label.
TEST(OpenFormat, PreselectsTheCurrentFileSystem) {
    struct Case {
        const char* fs;
        std::size_t index;
    };
    const std::vector<Case> cases = {{"NTFS", 0}, {"FAT32", 1}, {"fat32", 1}, {"exFAT", 2},
                                     {"EXFAT", 2}, {"ReFS", 3}, {"", 0}, {"FAT", 0}, {"RAW", 0}};
    const Inventory inv = test::inventory_using("");
    for (const Case& c : cases) {
        const Partition p = test::data_partition(0, 2, MIB, GIB, 'E', c.fs, "Stick");
        const FormatPartitionDialog d = open_format_partition(inv, p);
        EXPECT_EQ(d.file_system_index, c.index) << c.fs;
        EXPECT_EQ(d.label, "Stick");
        EXPECT_EQ(d.partition_name, "E: Stick");
        EXPECT_TRUE(d.quick);
        EXPECT_FALSE(d.large_frs);
        EXPECT_EQ(d.allocation_unit_index, 0u);
    }
}

TEST(OpenCreate, StartsFromTheExtentAndTheDiskStyle) {
    const Inventory inv = test::inventory_using("C");
    Disk mbr = test::gpt_disk(2, 32 * GIB);
    mbr.style = "mbr";
    // The extent is 10 GiB + 1 MiB − 1 byte, which is 10241 MiB less one byte, so it floors to
    // 10240 MiB. Only C is used, so the letter starts at D.
    const CreatePartitionDialog on_mbr = open_create_partition(inv, mbr, MIB, 10 * GIB + MIB - 1);
    EXPECT_FALSE(on_mbr.gpt_disk);
    EXPECT_EQ(on_mbr.size_mb, 10240u + 0u) << "extent size in MiB, rounded down";
    EXPECT_EQ(on_mbr.largest_mb, on_mbr.size_mb);
    EXPECT_EQ(on_mbr.offset, MIB);
    EXPECT_TRUE(on_mbr.use_all);
    EXPECT_TRUE(on_mbr.format);
    EXPECT_EQ(on_mbr.label, "New Volume");
    EXPECT_EQ(on_mbr.letter, 'D');
    // Only an MBR style, here written "mbr" in lower case, clears gpt_disk. GPT, RAW and an empty
    // style all count as GPT.
    for (const char* style : {"GPT", "RAW", ""}) {
        Disk d = test::gpt_disk(1, 32 * GIB);
        d.style = style;
        EXPECT_TRUE(open_create_partition(inv, d, MIB, GIB).gpt_disk) << style;
    }
}

TEST(OpenResize, CurrentSizeFreeSpaceAndTheQuery) {
    Disk d = test::gpt_disk(1, 100 * GIB, {test::data_partition(1, 2, MIB, 10 * GIB + 5, 'D', "NTFS", "Data"),
                                            test::data_partition(1, 3, 20 * GIB, GIB)});
    // The dialog takes the receiving end. Nothing is sent, so the size query stays pending and
    // neither supported nor error is set.
    auto [sender, receiver] = make_channel<Result<SupportedSize>>();
    const ResizePartitionDialog r = open_resize_partition(d, d.partitions[0], std::move(receiver));
    EXPECT_EQ(r.current_size_mb, 10240u);
    EXPECT_EQ(r.new_size_mb, 10240u);
    // The partition ends at MIB + 10 GiB + 5 bytes and the next starts at 20 GiB. That leaves
    // 10239 MiB less 5 bytes, which floors to 10238.
    EXPECT_EQ(r.free_after_mb, (20 * GIB - MIB - 10 * GIB - 5) / MIB);
    EXPECT_FALSE(r.supported);
    EXPECT_FALSE(r.error);
    EXPECT_EQ(r.partition_name, "D: Data");

    // Opening without a receiver records SIZE_QUERY_NOT_STARTED as the error at once.
    const ResizePartitionDialog without = open_resize_partition(d, d.partitions[0], std::nullopt);
    ASSERT_TRUE(without.error);
    EXPECT_EQ(*without.error, SIZE_QUERY_NOT_STARTED);
}

TEST(OpenOthers, StartingValues) {
    Disk d = test::gpt_disk(3, 2000 * GIB);
    // friendly_name is only blanks, so the expected label falls back to the model. The 2000 GiB
    // size shows as 1.95 TB, since 2000 / 1024 is 1.953.
    d.friendly_name = "  ";
    d.model = "ST2000DM008-2FR102";
    const EraseDiskDialog erase = open_erase_disk(d);
    EXPECT_EQ(erase.disk_label, "Disk 3  \xC2\xB7  ST2000DM008-2FR102  \xC2\xB7  1.95 TB");
    EXPECT_FALSE(erase.zero_fill);
    EXPECT_TRUE(erase.initialize);
    EXPECT_TRUE(erase.gpt);

    Partition p = test::data_partition(3, 2, MIB, GIB, 'e', "NTFS", "Old");
    p.is_active = true;
    p.no_default_letter = true;
    Disk mbr = d;
    mbr.style = "MBR";
    // Both the initial_ fields and the editable fields start from the partition's flags. An "MBR"
    // style in upper case sets mbr_disk, while the GPT disk d does not.
    const AdvancedOptionsDialog adv = open_advanced_options(mbr, p);
    EXPECT_TRUE(adv.mbr_disk);
    EXPECT_TRUE(adv.initial_active && adv.active);
    EXPECT_TRUE(adv.initial_no_default_letter && adv.no_default_letter);
    EXPECT_FALSE(adv.hidden || adv.read_only);
    EXPECT_FALSE(open_advanced_options(d, p).mbr_disk);

    // The partition's letter is given as 'e', yet it is reported as 'E'. With D and E used, the
    // free list starts at F.
    const LabelLetterDialog ll = open_label_letter(test::inventory_using("DE"), p);
    EXPECT_EQ(ll.current_letter, 'E');
    EXPECT_EQ(ll.chosen_letter, 'E');
    EXPECT_EQ(ll.label, "Old");
    EXPECT_EQ(ll.initial_label, "Old");
    EXPECT_FALSE(ll.remove_letter);
    EXPECT_EQ(ll.free_letters.front(), 'F');

    // The letter is upper-cased and the mode starts at 0.
    EXPECT_EQ(open_scan_repair('g').letter, 'G');
    EXPECT_EQ(open_scan_repair('g').mode, 0u);
}

}  // namespace
}  // namespace qm
