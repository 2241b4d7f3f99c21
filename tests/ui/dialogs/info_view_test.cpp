// The information dialogs: their rows from the listing and the clipboard text.
#include <gtest/gtest.h>

#include "dialog_fixtures.h"
#include "dialogs/info_view.h"

namespace qm {
namespace {

using test::GIB;
using test::MIB;

TEST(DiskInfo, RowsInGridOrderAndClipboard) {
    Disk d = test::gpt_disk(1, 1000204886016);
    d.friendly_name = "Samsung SSD 870 EVO 1TB";
    d.model = "Samsung SSD 870 EVO 1TB";
    d.serial = "S6PUNX0T402117K";
    d.allocated = 1000201740288;
    d.largest_free = 0;
    d.bus = "SATA";
    d.health = "Healthy";
    d.status = "Online";
    d.is_read_only = true;
    d.sector = 512;
    d.physical_sector = 4096;
    d.guid = "{b3e8}";
    d.location = "Integrated : Adapter 0 : Port 1";
    d.partitions = {test::data_partition(1, 1, MIB, GIB)};
    const InfoRows rows = disk_info_rows(d);
    ASSERT_EQ(rows.size(), 21u);
    EXPECT_EQ(rows[0], (std::pair<std::string, std::string>{"Number", "1"}));
    EXPECT_EQ(rows[4].second, "931.5 GB  (1000204886016 bytes)");
    EXPECT_EQ(rows[7].second, "GPT");
    EXPECT_EQ(rows[8].second, "1");
    EXPECT_EQ(rows[12].second, "Online");
    EXPECT_EQ(rows[13].second, "Read only");
    EXPECT_EQ(rows[14].second, "No");
    EXPECT_EQ(rows[17], (std::pair<std::string, std::string>{"Physical sector size", "4096 bytes"}));
    EXPECT_EQ(rows[20].first, "Location");
    const std::string text = info_clipboard_text(rows);
    EXPECT_EQ(text.substr(0, 49), "Number: 1\nFriendly name: Samsung SSD 870 EVO 1TB\n");
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 21);
    EXPECT_EQ(text.substr(text.size() - 42), "Location: Integrated : Adapter 0 : Port 1\n");
    EXPECT_EQ(disk_info_title({1}), "Disk information: disk 1");

    d.style = "RAW";
    d.is_offline = true;
    EXPECT_EQ(disk_info_rows(d)[7].second, "Not initialized");
    EXPECT_EQ(disk_info_rows(d)[12].second, "Offline");
}

TEST(PartitionInfo, RowsWithAccessPathsAndDashes) {
    Partition p = test::data_partition(2, 1, 1048576 + 512, 31003246592, 'E', "FAT32", "KINGSTON");
    p.gpt_type.clear();
    p.mbr_type = 12;
    p.is_active = true;
    p.access_paths = {"E:\\", "\\\\?\\Volume{4b9e}\\"};
    p.free = 29 * GIB;
    p.volume_health = "Healthy";
    const InfoRows rows = partition_info_rows(p);
    const std::string text = info_clipboard_text(rows);
    EXPECT_EQ(text,
              "Disk number: 2\n"
              "Partition number: 1\n"
              "Drive letter: E:\n"
              "Type: Data\n"
              "GPT type: -\n"
              "MBR type: 0x0C\n"
              "Offset: 1049088 bytes (1 MB)\n"
              "Size: 28.9 GB  (31003246592 bytes)\n"
              "Is active: Yes\n"
              "Is boot: No\n"
              "Is system: No\n"
              "Is hidden: No\n"
              "Is read only: No\n"
              "No default drive letter: No\n"
              "Partition GUID: \n"
              "Access path #1: E:\\\n"
              "Access path #2: \\\\?\\Volume{4b9e}\\\n"
              "File system: FAT32\n"
              "File system label: KINGSTON\n"
              "Volume size: 28.9 GB\n"
              "Size remaining: 29.0 GB\n"
              "Volume health: Healthy\n"
              "Contains Windows: No\n");

    Partition bare = test::data_partition(0, 2, 0, 16 * MIB, std::nullopt, "");
    bare.gpt_type = "{e3c9e316-0b5c-4db8-817d-f92df00215ae}";
    const InfoRows b = partition_info_rows(bare);
    EXPECT_EQ(b[2].second, "-");
    EXPECT_EQ(b[3].second, "Microsoft reserved");
    EXPECT_EQ(b[5].second, "-");
    EXPECT_EQ(b[15], (std::pair<std::string, std::string>{"File system", "-"}));
    EXPECT_EQ(partition_info_title({0, 2}), "Partition information for disk 0, partition 2");
}

}  // namespace
}  // namespace qm
