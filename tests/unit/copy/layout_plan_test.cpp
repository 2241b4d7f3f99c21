// The disk-copy planner and the checks run on the (possibly edited) plan.
#include <gtest/gtest.h>

#include "engine/layout_plan.h"

namespace qm {
namespace {

const char* const ESP_GUID = "{c12a7328-f81f-11d2-ba4b-00a0c93ec93b}";
const char* const MSR_GUID = "{e3c9e316-0b5c-4db8-817d-f92df00215ae}";
const char* const BASIC_GUID = "{ebd0a0a2-b9e5-4433-87c0-68b6b72699c7}";
const char* const RECOVERY_GUID = "{de94bba4-06d1-4d40-a16a-bfd50179d6ac}";

Partition part(std::uint32_t number, const char* gpt_type, std::uint64_t size_mb,
               std::string fs = "NTFS", std::uint64_t used_mb = 0) {
    Partition p;
    p.number = number;
    p.gpt_type = gpt_type;
    p.size = size_mb * BYTES_PER_MB;
    p.file_system = std::move(fs);
    if (!p.file_system.empty()) {
        p.volume_size = p.size;
        p.free = p.size - used_mb * BYTES_PER_MB;
    }
    return p;
}

Partition windows(std::uint32_t number, std::uint64_t size_mb, std::uint64_t used_mb) {
    Partition p = part(number, BASIC_GUID, size_mb, "NTFS", used_mb);
    p.letter = 'C';
    p.label = "Windows";
    p.has_windows = true;
    return p;
}

Disk disk_of(std::vector<Partition> parts) {
    Disk d;
    d.number = 0;
    d.style = "GPT";
    d.partitions = std::move(parts);
    return d;
}

PlanInputs inputs(std::vector<std::uint32_t> selected, std::uint64_t target_mb,
                  std::string style = "GPT", bool bootable = true, bool expand = true) {
    PlanInputs in;
    in.selected = std::move(selected);
    in.target_size = target_mb * BYTES_PER_MB;
    in.target_sector = 512;
    in.style = std::move(style);
    in.bootable = bootable;
    in.expand = expand;
    return in;
}

struct Row {
    std::string name;
    std::string role;
    std::uint64_t offset_mb;
    std::uint64_t size_mb;
};

std::vector<Row> rows_of(const LayoutPlan& plan) {
    std::vector<Row> rows;
    for (const PlanEntry& e : plan) rows.push_back({e.name, e.role, e.offset_mb, e.size_mb});
    return rows;
}

void expect_rows(const LayoutPlan& plan, const std::vector<Row>& want) {
    const auto got = rows_of(plan);
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].name, want[i].name) << "row " << i;
        EXPECT_EQ(got[i].role, want[i].role) << "row " << i;
        EXPECT_EQ(got[i].offset_mb, want[i].offset_mb) << "row " << i;
        EXPECT_EQ(got[i].size_mb, want[i].size_mb) << "row " << i;
    }
}

TEST(PlanLayout, BootableGptTargetGetsSystemPartitionsAndWindowsGrowsIntoTheRest) {
    const Disk src = disk_of({windows(3, 200000, 50000)});
    const LayoutPlan plan = plan_layout(src, inputs({3}, 500000));
    expect_rows(plan, {{"New EFI system partition", "efi", 1, 100},
                       {"New Microsoft reserved", "msr", 101, 16},
                       {"C: Windows", "data", 117, 499882}});
    EXPECT_EQ(plan[0].fs, "FAT32");
    EXPECT_EQ(plan[0].label, "System");
    EXPECT_EQ(plan[0].source_number, 0u);
    EXPECT_FALSE(plan[0].copy);
    EXPECT_EQ(plan[2].source_number, 3u);
    EXPECT_TRUE(plan[2].copy);
    EXPECT_EQ(plan[2].used_bytes, 50000 * BYTES_PER_MB);
    EXPECT_EQ(plan[2].min_mb, 52564u);
    const LayoutCheck check = check_layout(plan, 500000 * BYTES_PER_MB, "GPT");
    EXPECT_TRUE(check.problems.empty());
    EXPECT_TRUE(check.notes.empty());
}

TEST(PlanLayout, SmallerTargetTakesTheWholeExcessFromTheWindowsPartition) {
    const Disk src = disk_of({windows(3, 200000, 50000)});
    const LayoutPlan plan = plan_layout(src, inputs({3}, 120000));
    expect_rows(plan, {{"New EFI system partition", "efi", 1, 100},
                       {"New Microsoft reserved", "msr", 101, 16},
                       {"C: Windows", "data", 117, 119882}});
    EXPECT_EQ(plan[2].offset_mb + plan[2].size_mb, 119999u);  // available + 1
    const LayoutCheck check = check_layout(plan, 120000 * BYTES_PER_MB, "GPT");
    EXPECT_TRUE(check.problems.empty());
    EXPECT_TRUE(check.notes.empty());
}

TEST(PlanLayout, FourKSectorTargetGetsTheLargerEfiPartition) {
    PlanInputs in = inputs({3}, 500000);
    in.target_sector = 4096;
    const LayoutPlan plan = plan_layout(disk_of({windows(3, 200000, 50000)}), in);
    ASSERT_EQ(plan.size(), 3u);
    EXPECT_EQ(plan[0].size_mb, 260u);
    EXPECT_EQ(plan[0].min_mb, 260u);
    EXPECT_EQ(plan[1].offset_mb, 261u);
}

// FAT32 cannot be formatted under 260 MB with 4096-byte sectors: a copied 100 MB EFI partition
// grows to that on such a target, and keeps its size elsewhere.
TEST(PlanLayout, CopiedEfiPartitionGrowsToTheFourKSectorMinimum) {
    const Disk src = disk_of({part(1, ESP_GUID, 100, "FAT32", 30), windows(3, 60000, 20000)});
    for (const bool bootable : {true, false}) {
        PlanInputs in = inputs({1, 3}, 100000, "GPT", bootable, false);
        in.target_sector = 4096;
        const LayoutPlan plan = plan_layout(src, in);
        ASSERT_FALSE(plan.empty());
        EXPECT_EQ(plan[0].role, "efi");
        EXPECT_EQ(plan[0].source_number, 1u);
        EXPECT_EQ(plan[0].size_mb, 260u) << bootable;
        EXPECT_EQ(plan[0].min_mb, 260u) << bootable;  // an edit below it is reported
        in.target_sector = 512;
        EXPECT_EQ(plan_layout(src, in)[0].size_mb, 100u) << bootable;
    }
}

TEST(PlanLayout, CopiedSystemPartitionsAreKeptAndAMissingReservedOneGoesAfterTheEfiPartition) {
    Partition esp = part(1, ESP_GUID, 260, "");  // unformatted EFI partitions are still copied
    const Disk src = disk_of({esp, windows(3, 60000, 20000), part(4, RECOVERY_GUID, 700, "NTFS", 500)});
    const LayoutPlan plan = plan_layout(src, inputs({1, 3, 4}, 100000, "GPT", true, false));
    expect_rows(plan, {{"EFI system", "efi", 1, 260},
                       {"New Microsoft reserved", "msr", 261, 16},
                       {"C: Windows", "data", 277, 60000},
                       {"Recovery", "recovery", 60277, 700}});
    EXPECT_EQ(plan[0].fs, "FAT32");
    EXPECT_TRUE(plan[0].copy);
    EXPECT_EQ(plan[0].min_mb, 260u);
    EXPECT_EQ(plan[3].min_mb, 589u);  // 500 + 25 + 64
}

TEST(PlanLayout, MbrTargetDropsEfiAndReservedAndMarksWindowsActive) {
    const Disk src = disk_of({part(1, ESP_GUID, 100, "FAT32"), part(2, MSR_GUID, 16, ""),
                              windows(3, 50000, 10000), part(4, RECOVERY_GUID, 600, "NTFS", 400)});
    const LayoutPlan plan = plan_layout(src, inputs({1, 2, 3, 4}, 100000, "MBR"));
    expect_rows(plan, {{"C: Windows", "data", 1, 99398}, {"Recovery", "recovery", 99399, 600}});
    EXPECT_TRUE(plan[0].active);
    EXPECT_FALSE(plan[1].active);
}

// Past four rows an MBR plan makes the fourth and later rows logical drives: each starts one MB
// after the row before it, for its boot record, and the plan still fits the disk exactly.
TEST(PlanLayout, MbrLogicalDrivesLeaveAMegabyteForTheirBootRecords) {
    const Disk src = disk_of({windows(1, 50000, 10000), part(2, BASIC_GUID, 1000),
                              part(3, BASIC_GUID, 1000), part(4, BASIC_GUID, 1000),
                              part(5, BASIC_GUID, 1000)});
    struct Case {
        const char* style;
        std::vector<std::uint64_t> offsets;
        std::uint64_t last_end;
    };
    const Case cases[] = {
        {"MBR", {1, 99997, 100997, 101998, 102999}, 103999},
        {"GPT", {1, 99999, 100999, 101999, 102999}, 103999},
    };
    for (const Case& c : cases) {
        const LayoutPlan plan = plan_layout(src, inputs({1, 2, 3, 4, 5}, 104000, c.style, false));
        ASSERT_EQ(plan.size(), 5u) << c.style;
        std::vector<std::uint64_t> offsets;
        for (const PlanEntry& e : plan) offsets.push_back(e.offset_mb);
        EXPECT_EQ(offsets, c.offsets) << c.style;
        EXPECT_EQ(plan.back().offset_mb + plan.back().size_mb, c.last_end) << c.style;
        EXPECT_TRUE(check_layout(plan, 104000 * BYTES_PER_MB, c.style).problems.empty()) << c.style;
    }
}

TEST(PlanLayout, MbrActiveFlagComesFromTheSourceOrFallsBackToTheFirstDataPartition) {
    Partition data = part(1, "", 1000, "NTFS", 10);
    data.mbr_type = 7;
    Partition active = part(2, "", 1000, "NTFS", 10);
    active.mbr_type = 7;
    active.is_active = true;
    const Disk src = disk_of({data, active});
    // The source's active flag is carried over, so nothing else is marked.
    LayoutPlan plan = plan_layout(src, inputs({1, 2}, 5000, "MBR", true, false));
    ASSERT_EQ(plan.size(), 2u);
    EXPECT_FALSE(plan[0].active);
    EXPECT_TRUE(plan[1].active);
    // Without an active source partition and without Windows, the first data partition.
    plan = plan_layout(src, inputs({1}, 5000, "MBR", true, false));
    ASSERT_EQ(plan.size(), 1u);
    EXPECT_TRUE(plan[0].active);
    // A GPT target never carries an active flag.
    plan = plan_layout(src, inputs({2}, 5000, "GPT", false, false));
    EXPECT_FALSE(plan[0].active);
}

TEST(PlanLayout, PartitionsThatCannotBeCopiedNeverEnterThePlan) {
    Partition raw = part(2, BASIC_GUID, 1000, "");
    const Disk src = disk_of({part(1, MSR_GUID, 16, ""), raw, part(3, BASIC_GUID, 500, "NTFS", 1)});
    const LayoutPlan plan = plan_layout(src, inputs({1, 2, 3}, 5000, "GPT", false, false));
    expect_rows(plan, {{"Reserved", "msr", 1, 16}, {"Partition 3", "data", 17, 500}});
    EXPECT_FALSE(plan[0].copy);  // the reserved partition is created, never filled
}

TEST(PlanLayout, NothingSelectedGivesAnEmptyPlanEvenForABootableTarget) {
    const Disk src = disk_of({windows(3, 200000, 50000)});
    const LayoutPlan plan = plan_layout(src, inputs({}, 500000));
    EXPECT_TRUE(plan.empty());
    const LayoutCheck check = check_layout(plan, 500000 * BYTES_PER_MB, "GPT");
    EXPECT_EQ(check.problems,
              std::vector<std::string>{"Select at least one partition with a file system to copy."});
    EXPECT_TRUE(check.notes.empty());
}

TEST(PlanLayout, SizesRoundUpToWholeMegabytes) {
    Partition p = part(1, BASIC_GUID, 0, "NTFS");
    p.size = 1000 * BYTES_PER_MB + 1;
    p.volume_size = p.size;
    p.free = p.size;
    const LayoutPlan plan = plan_layout(disk_of({p}), inputs({1}, 5000, "GPT", false, false));
    ASSERT_EQ(plan.size(), 1u);
    EXPECT_EQ(plan[0].size_mb, 1001u);
    EXPECT_EQ(plan[0].min_mb, 64u);  // empty volume: 0 + 0 + 64
    EXPECT_EQ(plan[0].used_bytes, 0u);
}

// Which partition absorbs growth and shrinking.
TEST(PlanLayout, MainPartitionChoice) {
    struct Case {
        const char* what;
        std::vector<Partition> parts;
        std::vector<std::uint64_t> want_sizes;  // after growing into a 10,000 MB target
    };
    Partition data_a = part(1, BASIC_GUID, 2000, "NTFS", 100);
    Partition data_b = part(2, BASIC_GUID, 3000, "NTFS", 100);
    Partition win_a = windows(3, 1000, 100);
    Partition win_b = windows(4, 1000, 100);
    win_b.letter = 'D';
    Partition recovery = part(5, RECOVERY_GUID, 500, "NTFS", 100);
    const std::vector<Case> cases = {
        {"Windows wins over a larger data partition", {data_b, win_a}, {3000, 6998}},
        {"equal Windows partitions: the later one", {win_a, win_b}, {1000, 8998}},
        {"no Windows: the largest data partition", {data_a, data_b}, {2000, 7998}},
        {"no data partition: nothing grows", {recovery}, {500}},
    };
    for (const Case& c : cases) {
        std::vector<std::uint32_t> selected;
        for (const Partition& p : c.parts) selected.push_back(p.number);
        const LayoutPlan plan =
            plan_layout(disk_of(c.parts), inputs(selected, 10000, "GPT", false, true));
        ASSERT_EQ(plan.size(), c.want_sizes.size()) << c.what;
        for (std::size_t i = 0; i < plan.size(); ++i) {
            EXPECT_EQ(plan[i].size_mb, c.want_sizes[i]) << c.what << ", row " << i;
        }
    }
}

TEST(PlanLayout, BootManagerPartitionCountsAsWindows) {
    Partition running = part(2, BASIC_GUID, 1000, "NTFS", 100);
    running.is_boot = true;
    const Disk src = disk_of({part(1, BASIC_GUID, 5000, "NTFS", 100), running});
    const LayoutPlan plan = plan_layout(src, inputs({1, 2}, 10000, "GPT", false, true));
    ASSERT_EQ(plan.size(), 2u);
    EXPECT_TRUE(plan[1].has_windows);
    EXPECT_EQ(plan[1].size_mb, 10000u - 2 - 5000);
}

TEST(PlanLayout, ExpandOffLeavesTheSpaceFree) {
    const LayoutPlan plan =
        plan_layout(disk_of({windows(3, 1000, 100)}), inputs({3}, 10000, "GPT", false, false));
    ASSERT_EQ(plan.size(), 1u);
    EXPECT_EQ(plan[0].size_mb, 1000u);
    const LayoutCheck check = check_layout(plan, 10000 * BYTES_PER_MB, "GPT");
    EXPECT_TRUE(check.problems.empty());
    EXPECT_EQ(check.notes, std::vector<std::string>{"8.8 GB of the target disk will stay unallocated."});
}

// Windows formats FAT32 only up to 32 GB: a FAT32 stick copied to a large disk is not grown past
// that (the rest stays unallocated and the leftover note says so), and a larger FAT32 source is
// planned at the limit.
TEST(PlanLayout, FatRowsNeverGrowPastWhatWindowsFormats) {
    const Disk stick = disk_of({part(1, BASIC_GUID, 30000, "FAT32", 2000)});
    const LayoutPlan grown = plan_layout(stick, inputs({1}, 200000, "MBR", false, true));
    ASSERT_EQ(grown.size(), 1u);
    EXPECT_EQ(grown[0].size_mb, FAT32_MAX_MB);
    const LayoutCheck check = check_layout(grown, 200000 * BYTES_PER_MB, "MBR");
    EXPECT_TRUE(check.problems.empty());
    EXPECT_EQ(check.notes, std::vector<std::string>{"163.3 GB of the target disk will stay unallocated."});

    const Disk large = disk_of({part(1, BASIC_GUID, 60000, "FAT32", 1000)});
    const LayoutPlan capped = plan_layout(large, inputs({1}, 200000, "MBR", false, false));
    ASSERT_EQ(capped.size(), 1u);
    EXPECT_EQ(capped[0].size_mb, FAT32_MAX_MB);
    EXPECT_TRUE(check_layout(capped, 200000 * BYTES_PER_MB, "MBR").problems.empty());
}

TEST(PlanLayout, FittingVisitsTheMainPartitionThenTheLargestOthersInPlanOrder) {
    // Windows can give 96 MB (1000 down to 904); the rest comes from the first of two
    // equally large data partitions.
    const Disk src = disk_of({part(1, BASIC_GUID, 500, "NTFS", 0), windows(2, 1000, 800),
                              part(3, BASIC_GUID, 500, "NTFS", 0)});
    const LayoutPlan plan = plan_layout(src, inputs({1, 2, 3}, 1806, "GPT", false, true));
    ASSERT_EQ(plan.size(), 3u);
    EXPECT_EQ(plan[1].size_mb, 904u);
    EXPECT_EQ(plan[0].size_mb, 400u);
    EXPECT_EQ(plan[2].size_mb, 500u);
    EXPECT_EQ(plan[2].offset_mb + plan[2].size_mb, 1805u);
    EXPECT_TRUE(check_layout(plan, 1806 * BYTES_PER_MB, "GPT").problems.empty());
}

TEST(PlanLayout, APlanThatCannotFitIsKeptAtItsMinimumsAndReported) {
    const Disk src = disk_of({windows(3, 200000, 50000)});
    const LayoutPlan plan = plan_layout(src, inputs({3}, 40000));
    ASSERT_EQ(plan.size(), 3u);
    EXPECT_EQ(plan[2].size_mb, 52564u);
    const LayoutCheck check = check_layout(plan, 40000 * BYTES_PER_MB, "GPT");
    EXPECT_EQ(check.problems, std::vector<std::string>{
                                  "The partitions need 52680 MB but the target disk only has 39998 MB."});
}

TEST(PlanLayout, PinnedRowsKeepWhatTheUserSetAndTheOthersMakeRoom) {
    // EFI and reserved added, C: (main), a data partition E: and recovery, on a 100000 MB disk.
    Partition e_data = part(4, BASIC_GUID, 20000, "NTFS", 1000);
    e_data.letter = 'E';
    e_data.label = "Games";
    const Disk src = disk_of({windows(3, 60000, 20000), e_data,
                              part(5, RECOVERY_GUID, 700, "NTFS", 500)});
    const PlanInputs in = inputs({3, 4, 5}, 100000);
    const auto size_pin = [](std::uint32_t n, const char* role, std::uint64_t mb) {
        return PlanPin{n, role, "", std::nullopt, mb};
    };
    const auto offset_pin = [](std::uint32_t n, const char* role, std::uint64_t mb) {
        return PlanPin{n, role, "", mb, std::nullopt};
    };
    struct Case {
        const char* what;
        PlanPins pins;
        std::vector<Row> rows;
    };
    const Case cases[] = {
        {"no pins: the planner's own plan", {},
         {{"New EFI system partition", "efi", 1, 100}, {"New Microsoft reserved", "msr", 101, 16},
          {"C: Windows", "data", 117, 79182}, {"E: Games", "data", 79299, 20000},
          {"Recovery", "recovery", 99299, 700}}},
        {"an added row is known by its role", {size_pin(0, "efi", 600)},
         {{"New EFI system partition", "efi", 1, 600}, {"New Microsoft reserved", "msr", 601, 16},
          {"C: Windows", "data", 617, 78682}, {"E: Games", "data", 79299, 20000},
          {"Recovery", "recovery", 99299, 700}}},
        {"a pin for a partition not planned changes nothing", {size_pin(9, "data", 5)},
         {{"New EFI system partition", "efi", 1, 100}, {"New Microsoft reserved", "msr", 101, 16},
          {"C: Windows", "data", 117, 79182}, {"E: Games", "data", 79299, 20000},
          {"Recovery", "recovery", 99299, 700}}},
        {"C: sized: E: gives up space when the rows are too large", {size_pin(3, "data", 90000)},
         {{"New EFI system partition", "efi", 1, 100}, {"New Microsoft reserved", "msr", 101, 16},
          {"C: Windows", "data", 117, 90000}, {"E: Games", "data", 90117, 9182},
          {"Recovery", "recovery", 99299, 700}}},
        {"E: held later: C: in front neither grows into the gap nor shrinks for the end",
         {offset_pin(4, "data", 80000)},
         {{"New EFI system partition", "efi", 1, 100}, {"New Microsoft reserved", "msr", 101, 16},
          {"C: Windows", "data", 117, 60000}, {"E: Games", "data", 80000, 19299},
          {"Recovery", "recovery", 99299, 700}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        expect_rows(plan_layout(src, in, c.pins), c.rows);
    }
    EXPECT_EQ(expanding_row(src, in), std::optional<std::size_t>(2));
    EXPECT_EQ(expanding_row(disk_of({part(5, RECOVERY_GUID, 700)}), inputs({5}, 1000)),
              std::nullopt);
}

PlanEntry entry(std::string name, std::uint64_t offset, std::uint64_t size, std::uint64_t min = 1) {
    PlanEntry e;
    e.name = std::move(name);
    e.role = "data";
    e.fs = "NTFS";
    e.offset_mb = offset;
    e.size_mb = size;
    e.min_mb = min;
    return e;
}

PlanEntry role(std::string role, PlanEntry e) {
    e.role = std::move(role);
    e.copy = e.role != "msr";
    return e;
}

PlanEntry fat32(PlanEntry e) {
    e.fs = "FAT32";
    return e;
}

TEST(CheckLayout, Cases) {
    struct Case {
        const char* what;
        LayoutPlan plan;
        std::uint64_t target_mb;
        const char* style;
        std::vector<std::string> problems;
        std::vector<std::string> notes;
    };
    const std::vector<Case> cases = {
        {"exactly fills the disk", {entry("A", 1, 998)}, 1000, "GPT", {}, {}},
        {"first entry moved to 0 MB", {entry("A", 0, 500)}, 1000, "GPT",
         {"\"A\" starts before the partition in front of it ends (1 MB)."},
         {"499 MB of the target disk will stay unallocated."}},
        {"enlarged row runs into the next", {entry("A", 1, 600), entry("B", 500, 499)}, 1000, "GPT",
         {"\"B\" starts before the partition in front of it ends (601 MB)."}, {}},
        {"16 MB data partition below its minimum", {entry("Tiny", 1, 16, 32), entry("B", 17, 982)},
         1000, "GPT", {"\"Tiny\" is too small to hold its files: it needs at least 32 MB."}, {}},
        {"raised to its minimum", {entry("Tiny", 1, 32, 32), entry("B", 33, 966)}, 1000, "GPT", {}, {}},
        {"one MB too many", {entry("A", 1, 999)}, 1000, "GPT",
         {"The partitions need 999 MB but the target disk only has 998 MB."}, {}},
        {"MBR past 2 TB on a larger disk", {entry("A", 1, 2097152)}, 3000000, "MBR",
         {"Only the first 2 TB are usable on MBR disks."}, {}},
        {"MBR exactly up to the 2 TB limit", {entry("A", 1, 2097151)}, 3000000, "MBR", {}, {}},
        {"MBR too large for a small disk", {entry("A", 1, 2000)}, 1000, "MBR",
         {"The partitions need 2000 MB but the target disk only has 998 MB."}, {}},
        {"64 MB left over", {entry("A", 1, 934)}, 1000, "GPT", {}, {}},
        {"only the EFI system and reserved partitions", {role("efi", entry("EFI", 1, 100)),
                                                         role("msr", entry("MSR", 101, 16)),
                                                         role("recovery", entry("R", 117, 882))},
         1000, "GPT", {}, {}},
        {"boot files alone", {role("efi", entry("EFI", 1, 100)), role("msr", entry("MSR", 101, 16))},
         1000, "GPT", {"Select at least one partition besides the EFI system and reserved ones to copy."},
         {"882 MB of the target disk will stay unallocated."}},
        {"65 MB left over", {entry("A", 1, 933)}, 1000, "GPT", {},
         {"65 MB of the target disk will stay unallocated."}},
        {"five entries on MBR, a free MB before each logical drive",
         {entry("A", 1, 100), entry("B", 101, 100), entry("C", 201, 100), entry("D", 302, 100),
          entry("E", 403, 596)},
         1000, "MBR", {},
         {"MBR disks hold at most 4 main partitions; Windows will put the others in an extended "
          "partition."}},
        {"five entries on MBR without room for the logical drives' boot records",
         {entry("A", 1, 100), entry("B", 101, 100), entry("C", 201, 100), entry("D", 301, 100),
          entry("E", 401, 598)},
         1000, "MBR",
         {"\"D\" starts before the partition in front of it ends (302 MB).",
          "\"E\" starts before the partition in front of it ends (402 MB)."},
         {"MBR disks hold at most 4 main partitions; Windows will put the others in an extended "
          "partition."}},
        {"five entries on GPT",
         {entry("A", 1, 100), entry("B", 101, 100), entry("C", 201, 100), entry("D", 301, 100),
          entry("E", 401, 598)},
         1000, "GPT", {}, {}},
        {"empty plan", {}, 1000, "GPT", {"Select at least one partition with a file system to copy."}, {}},
        {"FAT32 row edited past 32 GB", {fat32(entry("Stick", 1, 32769))}, 40000, "GPT",
         {"\"Stick\" is FAT32, which Windows formats only up to 32768 MB: make it 32768 MB or smaller."},
         {"7.1 GB of the target disk will stay unallocated."}},
        {"FAT32 row at 32 GB", {fat32(entry("Stick", 1, 32768))}, 32770, "GPT", {}, {}},
    };
    for (const Case& c : cases) {
        const LayoutCheck check = check_layout(c.plan, c.target_mb * BYTES_PER_MB, c.style);
        EXPECT_EQ(check.problems, c.problems) << c.what;
        EXPECT_EQ(check.notes, c.notes) << c.what;
    }
}

TEST(CheckLayout, AvailableSpace) {
    EXPECT_EQ(available_mb(500000 * BYTES_PER_MB, "GPT"), 499998u);
    EXPECT_EQ(available_mb(500000 * BYTES_PER_MB + BYTES_PER_MB - 1, "GPT"), 499998u);  // partial MB ignored
    EXPECT_EQ(available_mb(3000000 * BYTES_PER_MB, "MBR"), 2097151u);
    EXPECT_EQ(available_mb(3000000 * BYTES_PER_MB, "GPT"), 2999998u);
    EXPECT_EQ(available_mb(BYTES_PER_MB, "GPT"), 0u);
    EXPECT_EQ(available_mb(0, "MBR"), 0u);
}

}  // namespace
}  // namespace qm
