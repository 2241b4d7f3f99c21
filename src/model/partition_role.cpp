#include "model/partition_role.h"

#include "common/text.h"

namespace qm {
namespace {

struct GptRole {
    std::string_view guid;
    PartitionRole role;
};

// Published type GUIDs, in lower case as the inventory stores them.
constexpr GptRole GPT_ROLES[] = {
    {"{c12a7328-f81f-11d2-ba4b-00a0c93ec93b}", PartitionRole::EfiSystem},
    {"{e3c9e316-0b5c-4db8-817d-f92df00215ae}", PartitionRole::MicrosoftReserved},
    {"{de94bba4-06d1-4d40-a16a-bfd50179d6ac}", PartitionRole::Recovery},
    {"{ebd0a0a2-b9e5-4433-87c0-68b6b72699c7}", PartitionRole::Data},
    {"{5808c8aa-7e8f-42e0-85d2-e1e90434cfb3}", PartitionRole::Dynamic},
    {"{af9b60a0-1431-4f62-bc68-3311714a69ad}", PartitionRole::Dynamic},
};

constexpr std::size_t GUID_TEXT_LENGTH = 38;

bool mbr_role(std::uint32_t code, PartitionRole& role) {
    switch (code) {
        case 0x01: case 0x04: case 0x06: case 0x07: case 0x0B: case 0x0C: case 0x0E:
            role = PartitionRole::Data;
            return true;
        case 0x27:
            role = PartitionRole::Recovery;
            return true;
        case 0x42:
            role = PartitionRole::Dynamic;
            return true;
        case 0xEF:
            role = PartitionRole::EfiSystem;
            return true;
        default:
            return false;
    }
}

}  // namespace

PartitionRole role_of(const Partition& partition) {
    if (!partition.gpt_type.empty()) {
        // A GPT partition is known by its type GUID only; its type text is not trusted.
        if (partition.gpt_type.size() == GUID_TEXT_LENGTH) {
            for (const GptRole& row : GPT_ROLES) {
                if (ascii_iequals(partition.gpt_type, row.guid)) return row.role;
            }
        }
        return PartitionRole::Other;
    }
    PartitionRole role = PartitionRole::Other;
    if (mbr_role(partition.mbr_type, role)) return role;
    if (ascii_iequals(partition.type_text, "system")) return PartitionRole::EfiSystem;
    if (ascii_iequals(partition.type_text, "recovery")) return PartitionRole::Recovery;
    return PartitionRole::Other;
}

std::string_view role_name(PartitionRole role) {
    switch (role) {
        case PartitionRole::EfiSystem: return "EFI system";
        case PartitionRole::MicrosoftReserved: return "Microsoft reserved";
        case PartitionRole::Recovery: return "Recovery";
        case PartitionRole::Data: return "Data";
        case PartitionRole::Dynamic: return "Dynamic disk";
        case PartitionRole::Other: return "Other";
    }
    return "Other";
}

}  // namespace qm
