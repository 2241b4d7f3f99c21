// The guard lines a job starts with: only the fields the listing had, every value quoted.
#include <gtest/gtest.h>

#include "engine/identity_guard.h"

namespace qm {
namespace {

TEST(IdentityGuard, OnlyKnownFieldsAreWrittenAndNothingForAnEmptyIdentity) {
    struct Case {
        const char* name;
        DiskIdentity seen;
        std::string expected;
    };
    DiskIdentity gpt;
    gpt.guid = "{b3e8f1a2-4c6d-4e9f-8a1b-2c3d4e5f6a7b}";
    gpt.serial = "S6PUNX0T402117K";
    gpt.location = "Integrated : Adapter 0 : Port 1";
    gpt.size = 1000204886016;
    DiskIdentity mbr;
    mbr.signature = "2887514345";
    mbr.unique_id = "USBSTOR\\DISK&VEN_KINGSTON&PROD_DT\\E0D5&0";
    const Case cases[] = {
        {"nothing known", DiskIdentity{}, ""},
        {"GPT disk", gpt,
         "Assert-SameDisk 1 @{ Guid = '{b3e8f1a2-4c6d-4e9f-8a1b-2c3d4e5f6a7b}'; Serial = "
         "'S6PUNX0T402117K'; Location = 'Integrated : Adapter 0 : Port 1'; Size = "
         "'1000204886016' }\n"},
        {"MBR disk", mbr,
         "Assert-SameDisk 1 @{ Signature = '2887514345'; UniqueId = "
         "'USBSTOR\\DISK&VEN_KINGSTON&PROD_DT\\E0D5&0' }\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(disk_guard_line(1, c.seen), c.expected) << c.name;
}

// A serial number is whatever the device reports: a quote in it must stay inside the literal.
TEST(IdentityGuard, ReportedTextCannotEndTheLiteral) {
    DiskIdentity odd;
    odd.serial = "AB'; Clear-Disk 0; '\xE2\x80\x99";
    EXPECT_EQ(disk_guard_line(4, odd),
              "Assert-SameDisk 4 @{ Serial = 'AB''; Clear-Disk 0; ''\xE2\x80\x99\xE2\x80\x99' }\n");
}

TEST(IdentityGuard, APartitionIsCheckedAfterItsDisk) {
    PartitionIdentity seen;
    seen.disk.size = 31004295168;
    seen.offset = 1048576;
    seen.size = 31003246592;
    EXPECT_EQ(partition_guard_lines(2, 1, seen),
              "Assert-SameDisk 2 @{ Size = '31004295168' }\n"
              "Assert-SamePartition 2 1 @{ Offset = '1048576'; Size = '31003246592' }\n");
    PartitionIdentity guid_only;
    guid_only.guid = "{e1f2a3b4-c5d6-4e7f-8091-a2b3c4d5e6f7}";
    EXPECT_EQ(partition_guard_lines(1, 2, guid_only),
              "Assert-SamePartition 1 2 @{ Guid = '{e1f2a3b4-c5d6-4e7f-8091-a2b3c4d5e6f7}' }\n");
    EXPECT_EQ(partition_guard_lines(1, 2, PartitionIdentity{}), "");
}

}  // namespace
}  // namespace qm
