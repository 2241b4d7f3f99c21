#pragma once
// The choices the partition dialogs offer, in the order they show them. Dialogs store an index
// into these tables; an index past the end of a table means its first entry.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace qm {

// GPT partition type GUIDs, lower case in braces, as Windows writes them.
inline constexpr std::string_view GPT_TYPE_ESP = "{c12a7328-f81f-11d2-ba4b-00a0c93ec93b}";
inline constexpr std::string_view GPT_TYPE_MSR = "{e3c9e316-0b5c-4db8-817d-f92df00215ae}";
inline constexpr std::string_view GPT_TYPE_BASIC = "{ebd0a0a2-b9e5-4433-87c0-68b6b72699c7}";
inline constexpr std::string_view GPT_TYPE_RECOVERY = "{de94bba4-06d1-4d40-a16a-bfd50179d6ac}";

inline constexpr std::array<std::string_view, 4> FORMAT_FILE_SYSTEMS = {"NTFS", "FAT32", "exFAT",
                                                                        "ReFS"};

struct AllocationUnitChoice {
    std::string_view shown;
    std::uint32_t bytes;  // 0: Windows chooses
};
inline constexpr std::array<AllocationUnitChoice, 7> ALLOCATION_UNITS = {{
    {"Default", 0},
    {"4 KB", 4096},
    {"8 KB", 8192},
    {"16 KB", 16384},
    {"32 KB", 32768},
    {"64 KB", 65536},
    {"2 MB", 2097152},
}};

// Whether Windows formats `file_system` with allocation units of `bytes` (0, Windows' own
// choice, always). From the format command's /A:size in Microsoft's Windows Commands reference
// ("Default cluster size for NTFS, FAT, and exFAT" gives the same ranges): NTFS takes 512 bytes
// to 2 MB, FAT32 512 bytes to 64 KB (128 and 256 KB only on disks whose sectors are larger than
// 512 bytes, which the table above does not offer), exFAT 512 bytes to 32 MB, ReFS 4 KB and
// 64 KB. Format-Volume refuses any other size: "The specified cluster size is invalid" (43000).
constexpr bool allocation_unit_fits(std::string_view file_system, std::uint32_t bytes) {
    if (bytes == 0) return true;
    if ((bytes & (bytes - 1)) != 0 || bytes < 512) return false;
    if (file_system == "NTFS") return bytes <= 2097152;
    if (file_system == "FAT32") return bytes <= 65536;
    if (file_system == "exFAT") return bytes <= 33554432;
    if (file_system == "ReFS") return bytes == 4096 || bytes == 65536;
    return false;
}

struct GptTypeChoice {
    std::string_view shown;
    std::string_view applied;  // type set after creation; empty: stays basic data
};
inline constexpr std::array<GptTypeChoice, 4> GPT_TYPE_CHOICES = {{
    {"Basic data", ""},
    {"EFI system", GPT_TYPE_ESP},
    {"Microsoft reserved", GPT_TYPE_MSR},
    {"Recovery", GPT_TYPE_RECOVERY},
}};

struct RepairModeChoice {
    std::string_view shown;
    std::string_view switch_text;  // Repair-Volume's switch
};
inline constexpr std::array<RepairModeChoice, 3> REPAIR_MODES = {{
    {"Scan the volume only, no fixing", "-Scan"},
    {"Fix errors on the disk (quick spot fix)", "-SpotFix"},
    {"Run an offline scan and fix on the volume", "-OfflineScanAndFix"},
}};

// The entry at `index`, or the first entry when the index is past the end.
template <class T, std::size_t N>
constexpr const T& choice_at(const std::array<T, N>& table, std::size_t index) {
    return table[index < N ? index : 0];
}

}  // namespace qm
