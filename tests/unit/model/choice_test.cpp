// A chosen disk or partition found again in a new listing by what the user saw of it, the
// Activity lines that say what became of it, and the full device names confirmations use.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "model/choice.h"
#include "model/disk_text.h"

namespace qm {
namespace {

constexpr std::uint64_t MB = 1048576;
constexpr std::uint64_t GB = 1024 * MB;
constexpr const char* DOT = "  \xC2\xB7  ";

struct DiskFacts {
    std::uint32_t number;
    std::string serial;
    std::uint64_t size = 57 * GB;
    std::string guid = "";
    std::string signature = "";
    std::string unique_id = "";
    std::string location = "";
    std::string model = "Ultra";
};

Disk make_disk(const DiskFacts& f) {
    Disk d;
    d.number = f.number;
    d.friendly_name = "SanDisk " + f.model;
    d.model = f.model;
    d.serial = f.serial;
    d.size = f.size;
    d.guid = f.guid;
    d.signature = f.signature;
    d.unique_id = f.unique_id;
    d.location = f.location;
    return d;
}

Inventory listing(const std::vector<DiskFacts>& disks) {
    Inventory inventory;
    for (const DiskFacts& f : disks) inventory.disks.push_back(make_disk(f));
    return inventory;
}

Partition make_partition(std::uint32_t disk, std::uint32_t number, std::uint64_t offset,
                         std::uint64_t size, std::string guid = "") {
    Partition p;
    p.disk = disk;
    p.number = number;
    p.offset = offset;
    p.size = size;
    p.guid = std::move(guid);
    p.mbr_type = p.guid.empty() ? 0x07 : 0;
    p.gpt_type = p.guid.empty() ? "" : "{ebd0a0a2-b9e5-4433-87c0-68b6b72699c7}";
    return p;
}

TEST(DeviceName, NumberNameSizeAndTheEndOfTheSerial) {
    struct Case {
        const char* what;
        Disk disk;
        std::string name;
    };
    Disk nvme = make_disk({0, "0026_B768_5D25_0F85.", 512 * GB});
    nvme.friendly_name = "KINGSTON OM8PDP3512B";
    Disk no_name = make_disk({2, "  4C53  ", 29 * GB});
    no_name.friendly_name = "  ";
    no_name.model = "DataTraveler  ";
    Disk reader = make_disk({4, "058F63666485", 0});
    reader.friendly_name = "SD/MMC Reader";
    Disk wide = make_disk({5, "SER\xC3\x84\xC3\x96\xC3\x9C\xC3\x9F", 2 * GB});  // SERÄÖÜß
    const Case cases[] = {
        {"a serial", make_disk({3, "4C530001090515117085"}),
         std::string("Disk 3") + DOT + "SanDisk Ultra" + DOT + "57.0 GB" + DOT + "serial ending 7085"},
        {"no serial", make_disk({3, ""}), std::string("Disk 3") + DOT + "SanDisk Ultra" + DOT + "57.0 GB"},
        {"the NVMe dot is no part of it", nvme,
         std::string("Disk 0") + DOT + "KINGSTON OM8PDP3512B" + DOT + "512.0 GB" + DOT + "serial ending 0F85"},
        {"padding, and the model without a friendly name", no_name,
         std::string("Disk 2") + DOT + "DataTraveler" + DOT + "29.0 GB" + DOT + "serial ending 4C53"},
        {"no media", reader,
         std::string("Disk 4") + DOT + "SD/MMC Reader" + DOT + "No media" + DOT + "serial ending 6485"},
        {"whole characters", wide,
         std::string("Disk 5") + DOT + "SanDisk Ultra" + DOT + "2.0 GB" + DOT +
             "serial ending \xC3\x84\xC3\x96\xC3\x9C\xC3\x9F"},
    };
    for (const Case& c : cases) EXPECT_EQ(device_name(c.disk), c.name) << c.what;
}

TEST(DeviceName, PartitionsAreNamedWithTheirDisk) {
    const Disk disk = make_disk({3, "4C530001090515117085"});
    const std::string on = std::string(" on Disk 3") + DOT + "SanDisk Ultra" + DOT + "57.0 GB" + DOT +
                           "serial ending 7085";
    Partition usb = make_partition(3, 2, MB, static_cast<std::uint64_t>(14.9 * GB));
    usb.letter = 'E';
    usb.label = "USB";
    usb.file_system = "FAT32";
    Partition plain = make_partition(3, 1, MB, 10 * GB);
    plain.file_system = "NTFS";
    Partition raw = make_partition(3, 4, 20 * GB, 16 * MB);
    EXPECT_EQ(partition_device_name(disk, usb), "Partition 2 (E: USB, FAT32, 14.9 GB)" + on);
    EXPECT_EQ(partition_device_name(disk, plain), "Partition 1 (NTFS, 10.0 GB)" + on)
        << "no display name that only repeats the number";
    EXPECT_EQ(partition_device_name(disk, raw), "Partition 4 (16 MB)" + on) << "no file system";
}

// The listing the user chose from: two sticks of one make, a GPT disk Windows says only its GUID
// of, and a disk with nothing that tells it apart.
Inventory chosen_from() {
    Inventory inventory = listing({
        {1, "4C530001090515117085", 57 * GB, "", "2887514345", "usbstor#1", ""},
        {2, "4C530001100515117092", 57 * GB, "", "1122334455", "usbstor#2", ""},
        {3, "", 931 * GB, "{b3e8f1a2-4c6d-4e9f-8a1b-2c3d4e5f6a7b}"},
        {4, "", 16 * GB, "", "", "", "", "Card"},
        {5, "ZFL4N7QK", 1863 * GB, "", "", "", "Integrated : Port 2"},
    });
    return inventory;
}

TEST(FindChosenDisk, ByWhatItIsNotByItsNumber) {
    const Inventory before = chosen_from();
    struct Case {
        const char* what;
        std::uint32_t chosen;                  // the number the user chose it under
        Inventory now;
        std::optional<std::uint32_t> found;    // the number it is found under
        bool ambiguous = false;
    };
    auto changed = [&before](auto edit) {
        Inventory now = before;
        edit(now);
        return now;
    };
    auto disk = [](Inventory& inv, std::uint32_t n) -> Disk& {
        for (Disk& d : inv.disks) {
            if (d.number == n) return d;
        }
        throw std::out_of_range("no disk");
    };
    const Case cases[] = {
        {"nothing changed", 2, before, 2u},
        {"swapped with its twin", 2, changed([&](Inventory& inv) {
             disk(inv, 1).number = 9;
             disk(inv, 2).number = 1;
             disk(inv, 9).number = 2;
         }), 1u},
        {"a disk plugged in before it", 2, changed([&](Inventory& inv) {
             for (Disk& d : inv.disks) ++d.number;
             inv.disks.insert(inv.disks.begin(), make_disk({1, "NEW"}));
         }), 3u},
        {"pulled out", 2, changed([&](Inventory& inv) { inv.disks.erase(inv.disks.begin() + 1); }),
         std::nullopt},
        {"erased: a new signature, the same stick", 2,
         changed([&](Inventory& inv) { disk(inv, 2).signature = "99"; }), 2u},
        {"another card of another size in the same reader", 5,
         changed([&](Inventory& inv) { disk(inv, 5).size = 1000 * GB; }), std::nullopt},
        {"serial and unique id as Windows pads and cases them", 1,
         changed([&](Inventory& inv) {
             disk(inv, 1).serial = "  4c530001090515117085 ";
             disk(inv, 1).unique_id = "USBSTOR#1";
         }), 1u},
        {"without a unique id, in another port", 5,
         changed([&](Inventory& inv) { disk(inv, 5).location = "Integrated : Port 3"; }),
         std::nullopt},
        {"only its GUID tells it: found under another number", 3,
         changed([&](Inventory& inv) { disk(inv, 3).number = 7; }), 7u},
        {"only its GUID tells it: a new GUID is another disk", 3,
         changed([&](Inventory& inv) { disk(inv, 3).guid = "{00000000-0000-0000-0000-000000000001}"; }),
         std::nullopt},
        {"nothing tells it: kept while number, size and model stay", 4, before, 4u},
        {"nothing tells it: another size at its number", 4,
         changed([&](Inventory& inv) { disk(inv, 4).size = 32 * GB; }), std::nullopt},
        {"nothing tells it: another model at its number", 4,
         changed([&](Inventory& inv) { disk(inv, 4).model = "Reader"; }), std::nullopt},
        {"nothing tells it: moved to another number", 4,
         changed([&](Inventory& inv) { disk(inv, 4).number = 8; }), std::nullopt},
    };
    for (const Case& c : cases) {
        const DiskSeen seen = seen_disk(*find_disk(before, c.chosen));
        const DiskFound found = find_chosen_disk(c.now, c.chosen, seen);
        EXPECT_EQ(found.disk ? std::optional(found.disk->number) : std::nullopt, c.found) << c.what;
        EXPECT_EQ(found.ambiguous, c.ambiguous) << c.what;
    }
}

TEST(FindChosenDisk, TwinsWithOneSerialAreToldApartByTheirPartitionTable) {
    // Two sticks of a batch that report the same serial number and no unique id.
    const Inventory before = listing({{1, "AA00", 57 * GB, "", "111"}, {2, "AA00", 57 * GB, "", "222"}});
    const DiskSeen second = seen_disk(before.disks[1]);
    Inventory swapped = before;
    swapped.disks[0].signature = "222";
    swapped.disks[1].signature = "111";
    EXPECT_EQ(find_chosen_disk(swapped, 2, second).disk, &swapped.disks[0]);

    // With the same partition table too, only the number can still say which.
    Inventory same = listing({{1, "AA00", 57 * GB, "", "111"}, {2, "AA00", 57 * GB, "", "111"}});
    const DiskSeen twin = seen_disk(same.disks[1]);
    EXPECT_EQ(find_chosen_disk(same, 2, twin).disk, &same.disks[1]);
    const DiskFound lost = find_chosen_disk(same, 7, twin);
    EXPECT_EQ(lost.disk, nullptr);
    EXPECT_TRUE(lost.ambiguous);
}

TEST(FindChosenPartition, ByGuidOrWhereItStarts) {
    Disk gpt = make_disk({1, "S"});
    gpt.partitions = {make_partition(1, 1, MB, 16 * MB, "{aaaa}"), make_partition(1, 2, 17 * MB, GB, "{bbbb}")};
    Disk mbr = make_disk({2, "T"});
    mbr.partitions = {make_partition(2, 1, MB, GB), make_partition(2, 2, GB + MB, GB)};
    const PartitionSeen gpt_second = seen_partition(gpt, gpt.partitions[1]);
    const PartitionSeen mbr_second = seen_partition(mbr, mbr.partitions[1]);

    struct Case {
        const char* what;
        Disk disk;
        const PartitionSeen& seen;
        std::optional<std::uint32_t> found;
    };
    Disk gpt_first_deleted = gpt;
    gpt_first_deleted.partitions.erase(gpt_first_deleted.partitions.begin());
    gpt_first_deleted.partitions[0].number = 1;
    Disk gpt_recreated = gpt;
    gpt_recreated.partitions[1].guid = "{cccc}";
    Disk gpt_guid_case = gpt;
    gpt_guid_case.partitions[1].guid = " {BBBB} ";
    Disk mbr_first_deleted = mbr;
    mbr_first_deleted.partitions.erase(mbr_first_deleted.partitions.begin());
    mbr_first_deleted.partitions[0].number = 1;
    Disk mbr_resized = mbr;
    mbr_resized.partitions[1].size = 2 * GB;
    Disk mbr_moved = mbr;
    mbr_moved.partitions[1].offset += MB;
    const PartitionSeen blank;
    const Case cases[] = {
        {"GPT: the partition before it deleted", gpt_first_deleted, gpt_second, 1u},
        {"GPT: deleted and created again in its place", gpt_recreated, gpt_second, std::nullopt},
        {"GPT: the GUID in another case", gpt_guid_case, gpt_second, 2u},
        {"MBR: the partition before it deleted", mbr_first_deleted, mbr_second, 1u},
        {"MBR: resized, it starts where it did", mbr_resized, mbr_second, 2u},
        {"MBR: nothing starts where it did", mbr_moved, mbr_second, std::nullopt},
        {"nothing was seen", mbr, blank, std::nullopt},
    };
    for (const Case& c : cases) {
        const Partition* p = find_chosen_partition(c.disk, c.seen);
        EXPECT_EQ(p ? std::optional(p->number) : std::nullopt, c.found) << c.what;
    }
}

TEST(FollowChoice, FollowsClearsAndSaysWhat) {
    Inventory before = chosen_from();
    before.disks[1].partitions = {make_partition(2, 1, MB, GB), make_partition(2, 2, GB + MB, 8 * GB)};
    const Disk& stick = before.disks[1];

    // Found under another number: the choice follows, one line each for disk and partition, and
    // what was seen is the disk as it is now (its new signature, its new number in the name).
    Inventory now = before;
    std::swap(now.disks[0].number, now.disks[1].number);
    now.disks[1].signature = "5";
    now.disks[1].partitions.erase(now.disks[1].partitions.begin());
    now.disks[1].partitions[0].number = 1;
    std::optional<std::uint32_t> disk_number = 2;
    std::optional<std::uint32_t> partition_number = 2;
    DiskSeen disk_seen = seen_disk(stick);
    PartitionSeen partition_seen = seen_partition(stick, stick.partitions[1]);
    ChoiceNotes notes;
    const Disk* disk = follow_disk(disk_number, disk_seen, now, "for the target", notes);
    const Partition* partition =
        follow_partition(disk, partition_number, partition_seen, "for the target", notes);
    ASSERT_EQ(disk, &now.disks[1]);
    ASSERT_EQ(partition, &now.disks[1].partitions[0]);
    EXPECT_EQ(disk_number, 1u);
    EXPECT_EQ(partition_number, 1u);
    EXPECT_EQ(disk_seen.identity.signature, "5");
    EXPECT_EQ(disk_seen.name, device_name(now.disks[1]));
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_FALSE(notes[0].lost);
    EXPECT_EQ(notes[0].text, "Disk 2 is now disk 1.");
    EXPECT_EQ(notes[1].text, "Partition 2 on disk 1 is now partition 1.");

    // Gone: cleared, with the name as the user last saw it; its partition goes without a line.
    Inventory pulled = now;
    pulled.disks.erase(pulled.disks.begin() + 1);
    const std::string name = disk_seen.name;
    notes.clear();
    EXPECT_EQ(follow_disk(disk_number, disk_seen, pulled, "for the target", notes), nullptr);
    EXPECT_EQ(follow_partition(nullptr, partition_number, partition_seen, "for the target", notes),
              nullptr);
    EXPECT_FALSE(disk_number);
    EXPECT_FALSE(partition_number);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_TRUE(notes[0].lost);
    EXPECT_EQ(notes[0].text, "The disk you chose for the target (" + name +
                                 ") is no longer listed; choose it again.");

    // Nothing chosen: nothing to say.
    notes.clear();
    EXPECT_EQ(follow_disk(disk_number, disk_seen, now, "for the target", notes), nullptr);
    EXPECT_TRUE(notes.empty());
}

TEST(ChoiceTexts, Table) {
    EXPECT_EQ(disk_moved_text(3, 4), "Disk 3 is now disk 4.");
    EXPECT_EQ(partition_moved_text(4, 3, 2), "Partition 3 on disk 4 is now partition 2.");
    EXPECT_EQ(disk_lost_text("for the source", "Disk 2"),
              "The disk you chose for the source (Disk 2) is no longer listed; choose it again.");
    EXPECT_EQ(disk_lost_text("to manage", "Disk 2", true),
              "The disk you chose to manage (Disk 2) can no longer be told apart from another "
              "disk; choose it again.");
    EXPECT_EQ(partition_lost_text("for Windows", "Partition 3 (C: Windows, NTFS, 200.0 GB) on Disk 0"),
              "The partition you chose for Windows (Partition 3 (C: Windows, NTFS, 200.0 GB) on "
              "Disk 0) is no longer listed; choose it again.");
    const ChoiceNotes notes = {{false, "Disk 1 is now disk 2."},
                               {true, "gone"},
                               {false, "Disk 1 is now disk 2."},
                               {false, "Disk 2 is now disk 1."}};
    const ChoiceNotes distinct = distinct_notes(notes);
    ASSERT_EQ(distinct.size(), 3u);
    EXPECT_EQ(distinct[0].text, "Disk 1 is now disk 2.");
    EXPECT_TRUE(distinct[1].lost);
    EXPECT_EQ(distinct[2].text, "Disk 2 is now disk 1.");
}

}  // namespace
}  // namespace qm
