#include <gtest/gtest.h>

#include <optional>

#include "model/disk_text.h"

namespace qm {
namespace {

constexpr std::uint64_t KB = 1024;
constexpr std::uint64_t MB = KB * 1024;
constexpr std::uint64_t GB = MB * 1024;
constexpr std::uint64_t TB = GB * 1024;

TEST(SizeText, UnitsAndRoundingTiesToEven) {
    struct Case {
        std::uint64_t bytes;
        const char* text;
    };
    const Case cases[] = {
        {0, "0 B"},
        {1023, "1023 B"},
        {1024, "1 KB"},
        {1536, "2 KB"},              // 1.5 rounds to even
        {2560, "2 KB"},              // 2.5 rounds to even
        {3584, "4 KB"},              // 3.5 rounds to even
        {1025, "1 KB"},
        {MB - 1, "1024 KB"},         // just below the next unit still reads in KB
        {MB, "1 MB"},
        {MB * 5 / 2, "2 MB"},
        {512 * MB, "512 MB"},
        {GB - 1, "1024 MB"},
        {GB, "1.0 GB"},
        {GB * 3 / 2, "1.5 GB"},
        {GB * 5 / 4, "1.2 GB"},      // 1.25 rounds to even
        {GB * 7 / 4, "1.8 GB"},      // 1.75 rounds to even
        {GB + GB / 20, "1.0 GB"},    // 1.04999... is below the tie
        {GB * 1023, "1023.0 GB"},
        {TB - 1, "1024.0 GB"},
        {TB, "1.00 TB"},
        {TB + TB / 8, "1.12 TB"},    // 1.125 rounds to even
        {TB + 3 * TB / 8, "1.38 TB"},// 1.375 rounds to even
        {512110190592, "476.9 GB"},
        {UINT64_MAX, "16777216.00 TB"},
    };
    for (const Case& c : cases) EXPECT_EQ(size_text(c.bytes), c.text) << c.bytes;
}

Partition partition(std::optional<char> letter, std::string label, std::uint32_t number,
                    std::string gpt_type = "") {
    Partition p;
    p.letter = letter;
    p.label = std::move(label);
    p.number = number;
    p.gpt_type = std::move(gpt_type);
    return p;
}

const std::string EFI = "{c12a7328-f81f-11d2-ba4b-00a0c93ec93b}";
const std::string MSR = "{e3c9e316-0b5c-4db8-817d-f92df00215ae}";
const std::string RECOVERY = "{de94bba4-06d1-4d40-a16a-bfd50179d6ac}";
const std::string DATA = "{ebd0a0a2-b9e5-4433-87c0-68b6b72699c7}";

TEST(DisplayName, LetterThenLabelOrRoleName) {
    struct Case {
        Partition partition;
        const char* name;
    };
    const Case cases[] = {
        {partition('D', "Data", 2, DATA), "D: Data"},
        {partition('D', "", 2, DATA), "D: Partition 2"},
        {partition('d', "", 2, DATA), "d: Partition 2"},
        {partition(std::nullopt, "", 1, EFI), "EFI system"},
        {partition(std::nullopt, "", 2, MSR), "Reserved"},
        {partition(std::nullopt, "", 4, RECOVERY), "Recovery"},
        {partition(std::nullopt, "Windows RE", 4, RECOVERY), "Windows RE"},
        {partition('S', "", 1, EFI), "S: EFI system"},
        {partition(std::nullopt, "", 7, "{0fc63daf-8483-4772-8e79-3d69d8477de4}"), "Partition 7"},
        // White space at both ends of the whole name goes; inside it stays.
        {partition(std::nullopt, "  My  disk  ", 3, DATA), "My  disk"},
        {partition('E', "   ", 3, DATA), "E:"},
        // Everything missing: the name of a default record.
        {Partition{}, "Partition 0"},
    };
    for (const Case& c : cases) EXPECT_EQ(display_name(c.partition), c.name);
}

TEST(StyleLabel, NotInitializedWithoutAPartitionTable) {
    struct Case {
        const char* style;
        const char* label;
    };
    const Case cases[] = {
        {"", "Not initialized"},  {"RAW", "Not initialized"}, {"raw", "Not initialized"},
        {"Unknown", "Not initialized"},
        {"unknown", "unknown"},  // only the exact spelling Windows uses
        {"GPT", "GPT"},           {"MBR", "MBR"},             {"5", "5"},
    };
    for (const Case& c : cases) {
        Disk disk;
        disk.style = c.style;
        EXPECT_EQ(style_label(disk), c.label) << c.style;
    }
}

}  // namespace
}  // namespace qm
