#include <gtest/gtest.h>

#include "model/partition_role.h"

namespace qm {
namespace {

Partition gpt(std::string type_guid, std::string type_text = "") {
    Partition p;
    p.gpt_type = std::move(type_guid);
    p.type_text = std::move(type_text);
    return p;
}

Partition mbr(std::uint32_t code, std::string type_text = "") {
    Partition p;
    p.mbr_type = code;
    p.type_text = std::move(type_text);
    return p;
}

TEST(RoleOf, GptTypesDecideAloneAndIgnoreTheTypeText) {
    struct Case {
        Partition partition;
        PartitionRole role;
    };
    const Case cases[] = {
        {gpt("{c12a7328-f81f-11d2-ba4b-00a0c93ec93b}"), PartitionRole::EfiSystem},
        {gpt("{C12A7328-F81F-11D2-BA4B-00A0C93EC93B}"), PartitionRole::EfiSystem},
        {gpt("{e3c9e316-0b5c-4db8-817d-f92df00215ae}"), PartitionRole::MicrosoftReserved},
        {gpt("{de94bba4-06d1-4d40-a16a-bfd50179d6ac}"), PartitionRole::Recovery},
        {gpt("{ebd0a0a2-b9e5-4433-87c0-68b6b72699c7}"), PartitionRole::Data},
        {gpt("{5808c8aa-7e8f-42e0-85d2-e1e90434cfb3}"), PartitionRole::Dynamic},
        {gpt("{af9b60a0-1431-4f62-bc68-3311714a69ad}"), PartitionRole::Dynamic},
        // Unknown GUID: the type text "System" does not make it an EFI partition.
        {gpt("{0fc63daf-8483-4772-8e79-3d69d8477de4}", "System"), PartitionRole::Other},
        // Without braces, or with extra text, it is not the known GUID.
        {gpt("c12a7328-f81f-11d2-ba4b-00a0c93ec93b", "System"), PartitionRole::Other},
        {gpt("{c12a7328-f81f-11d2-ba4b-00a0c93ec93b} ", "System"), PartitionRole::Other},
        {gpt("x", "Recovery"), PartitionRole::Other},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(role_of(c.partition), c.role) << c.partition.gpt_type;
    }
}

TEST(RoleOf, MbrCodesThenTypeText) {
    struct Case {
        std::uint32_t code;
        const char* type_text;
        PartitionRole role;
    };
    const Case cases[] = {
        {0x01, "", PartitionRole::Data},         {0x04, "", PartitionRole::Data},
        {0x06, "", PartitionRole::Data},         {0x07, "IFS", PartitionRole::Data},
        {0x0B, "", PartitionRole::Data},         {0x0C, "FAT32 XINT13", PartitionRole::Data},
        {0x0E, "", PartitionRole::Data},         {0x27, "", PartitionRole::Recovery},
        {0x42, "", PartitionRole::Dynamic},      {0xEF, "", PartitionRole::EfiSystem},
        // The code wins over the text.
        {0x07, "Recovery", PartitionRole::Data},
        // Unknown codes fall back to the type text, ASCII case ignored.
        {0x05, "System", PartitionRole::EfiSystem},
        {0x12, "Recovery", PartitionRole::Recovery},
        {0x12, "rEcOvErY", PartitionRole::Recovery},
        {0x05, "Extended", PartitionRole::Other},
        {0x05, "System ", PartitionRole::Other},
        {0, "", PartitionRole::Other},
        // Low byte of a larger value must not be taken for a known code.
        {0x107, "", PartitionRole::Other},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(role_of(mbr(c.code, c.type_text)), c.role) << c.code << " " << c.type_text;
    }
}

TEST(RoleName, EveryRoleInTableOrder) {
    const char* names[] = {"EFI system", "Microsoft reserved", "Recovery",
                           "Data",       "Dynamic disk",       "Other"};
    for (int i = 0; i < PARTITION_ROLE_COUNT; ++i) {
        EXPECT_EQ(role_name(static_cast<PartitionRole>(i)), names[i]);
    }
}

}  // namespace
}  // namespace qm
