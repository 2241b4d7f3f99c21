// What the disk map, tiles and picker show: block widths, placeholder texts, colours, block texts,
// badges, header and details lines, and the picker's columns.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>

#include "ui/disk_map_layout.h"

namespace qm {
namespace {

constexpr std::uint64_t MB = 1048576;
constexpr std::uint64_t GB = 1024 * MB;

bool same(Rgb a, Rgb b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

float sum(const std::vector<float>& widths) {
    return std::accumulate(widths.begin(), widths.end(), 0.0f);
}

// The bar's drawable width is inner minus one 3 px gap between each pair of blocks: 806 - 2 * 3 =
// 800 here. Each 18 px floor given to a sliver comes out of the data block, so the data block gets
// 800 - 36 = 764 and the total stays 800.
TEST(MapBlockWidths, TinyPartitionsOfALargeDiskGetTheMinimumFromTheDataBlock) {
    // A 1 TB disk: 100 MB EFI, 16 MB reserved, the rest data.
    const std::uint64_t disk = 1000204886016ULL;
    // The three sizes add up to 2 MB less than the disk. Only their proportions matter to the
    // widths.
    const std::vector<std::uint64_t> sizes = {100 * MB, 16 * MB, disk - 2 * MB - 116 * MB};
    const float inner = 806.0f;
    const float avail = inner - 2 * 3.0f;
    // Proportionally they would be slivers of under a pixel.
    EXPECT_LT(static_cast<double>(sizes[0]) / static_cast<double>(disk) * avail, 1.0);

    const std::vector<float> w = map_block_widths(sizes, inner, 18.0f, 3.0f);
    ASSERT_EQ(w.size(), 3u);
    EXPECT_NEAR(w[0], 18.0f, 1e-3);
    EXPECT_NEAR(w[1], 18.0f, 1e-3);
    EXPECT_NEAR(w[2], avail - 36.0f, 1e-3);
    EXPECT_NEAR(sum(w), avail, 1e-3);

    // In large mode the minimum is 46.
    const std::vector<float> large = map_block_widths(sizes, inner, 46.0f, 3.0f);
    EXPECT_NEAR(large[0], 46.0f, 1e-3);
    EXPECT_NEAR(large[1], 46.0f, 1e-3);
    EXPECT_NEAR(sum(large), avail, 1e-3);
}

// All cases use an 18 px floor and a 3 px gap, so the room is inner - 3 * (n - 1). Worked case
// "middle blocks keep their width": 206 - 6 = 200 px for 200 GB gives 1, 20 and 179 px. The 1 px
// block is raised to 18, a deficit of 17 px. The 20 px block lies between 18 and 36 and is left
// alone. The 179 px block pays the deficit and becomes 162.
TEST(MapBlockWidths, Table) {
    struct Case {
        const char* what;
        std::vector<std::uint64_t> sizes;
        float inner;
        std::vector<float> widths;
    };
    const Case cases[] = {
        {"proportional when nothing is narrow", {GB, 3 * GB}, 403, {100, 300}},
        {"one segment fills the bar", {5 * GB}, 500, {500}},
        // 20 GB in 3 + 17: 3 GB gives 15 px < 18; the 85 px block (wider than 36) gives 3 px.
        {"deficit taken from the wide block", {3 * GB, 17 * GB}, 103, {18, 82}},
        // A block between the minimum and twice the minimum keeps its width.
        {"middle blocks keep their width",
         {1 * GB, 20 * GB, 179 * GB},
         206,
         {18, 20, 162}},
        // All narrow and none wide: no exchange, only the proportional widths.
        {"nothing to take from", {GB, GB, GB, GB}, 49, {10, 10, 10, 10}},
        {"all sizes zero", {0, 0}, 103, {0, 0}},
        {"no segments", {}, 300, {}},
    };
    // SCOPED_TRACE tags every failure inside the loop with the case's name, since the cases share
    // one body.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<float> w = map_block_widths(c.sizes, c.inner, 18.0f, 3.0f);
        ASSERT_EQ(w.size(), c.widths.size());
        for (std::size_t i = 0; i < w.size(); ++i) EXPECT_NEAR(w[i], c.widths[i], 1e-2) << i;
    }
}

// Many small partitions beside one large one: the share taken for the small blocks once exceeded
// the large block's width, which went negative, so blocks overlapped and the main partition could
// not be seen or clicked.
TEST(MapBlockWidths, NoBlockIsNarrowerThanTheMinimumWhileAnotherIsWider) {
    // For each case, avail is 806 - 3 * (n - 1). With 18 blocks (17 small, one large) that is 755
    // px, less than 18 * 46 = 828. That is the case where the floors cannot all fit and the widths
    // stay proportional. In the other three cases the floors fit: 18 * 18 = 324, 13 * 46 = 598 and
    // 10 * 46 = 460.
    struct Case {
        const char* what;
        std::size_t small_count;
        std::uint64_t small, large;
        float inner, min_width;
    };
    const Case cases[] = {
        {"17 small and one large, large mode, minimums cannot fit", 17, 500 * MB, 900 * GB, 806, 46},
        {"17 small and one large, compact mode", 17, 500 * MB, 900 * GB, 806, 18},
        {"12 small and one large, large mode", 12, 500 * MB, 900 * GB, 806, 46},
        {"8 small and two large, large mode", 8, 500 * MB, 400 * GB, 806, 46},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint64_t> sizes(c.small_count, c.small);
        sizes.push_back(c.large);
        // The case's name decides whether a second large partition goes in front of the small
        // ones. The last block is then still a large one.
        if (std::string(c.what).find("two large") != std::string::npos) sizes.insert(sizes.begin(), c.large);
        // The width expected in total: the inner width less one 3 px gap between each pair of
        // blocks.
        const float avail = c.inner - 3.0f * static_cast<float>(sizes.size() - 1);
        const std::vector<float> w = map_block_widths(sizes, c.inner, c.min_width, 3.0f);
        ASSERT_EQ(w.size(), sizes.size());
        EXPECT_NEAR(sum(w), avail, 0.05f);
        const float narrowest = *std::min_element(w.begin(), w.end());
        const float widest = *std::max_element(w.begin(), w.end());
        EXPECT_GT(narrowest, 0.0f);
        // The floor is required only when every block's floor fits in the room. Otherwise the
        // large block is checked against its plain proportional share.
        if (c.min_width * static_cast<float>(sizes.size()) <= avail) {
            EXPECT_GE(narrowest, c.min_width - 0.01f);
        } else {
            // Not even the minimums fit: proportional, so the large block stays the widest.
            EXPECT_NEAR(w.back(), static_cast<float>(c.large) / static_cast<float>(c.large + c.small_count * c.small) * avail, 0.05f);
        }
        // Large partitions always end the list, so the widest block must be the last one. In the
        // case with two large blocks, the first and the last are equal.
        EXPECT_EQ(widest, w.back());
    }
}

TEST(MapBlockWidths, ANarrowBarNeverGivesNegativeWidths) {
    // Five blocks need four 3 px gaps, 12 px in all, which is more than the 8 px bar. The room
    // left for blocks is below zero, yet no width may be.
    const std::vector<float> w = map_block_widths({GB, GB, GB, GB, GB}, 8.0f, 18.0f, 3.0f);
    for (float width : w) EXPECT_GE(width, 0.0f);
}

// Builds a disk with number 2, the given size and partition style, and no partitions.
Disk disk(std::uint64_t size, std::string style) {
    Disk d;
    d.number = 2;
    d.size = size;
    d.style = std::move(style);
    return d;
}

// A 1.5 MB disk with no partitions shows a text in place of blocks. Size 0 gives "No media". Any
// style other than GPT, written in any letter case and including an empty style, gives the
// not-initialized text. GPT gives "Unallocated".
TEST(MapPlaceholder, Table) {
    struct Case {
        Disk disk;
        std::optional<std::string> text;
    };
    const Case cases[] = {
        {disk(0, "GPT"), "No media"},
        {disk(MB + MB / 2, "RAW"), "Not initialized - empty disk"},
        {disk(MB + MB / 2, "raw"), "Not initialized - empty disk"},
        {disk(MB + MB / 2, ""), "Not initialized - empty disk"},
        {disk(MB + MB / 2, "Unknown"), "Not initialized - empty disk"},
        {disk(MB + MB / 2, "GPT"), "Unallocated"},
    };
    for (const Case& c : cases) {
        // The disk and its segments are passed separately, so each case builds the segments with
        // the same disk_segments call that the map uses.
        EXPECT_EQ(map_placeholder_text(c.disk, disk_segments(c.disk)), c.text) << c.disk.style;
    }
    // A disk of several gigabytes without partitions shows one free block, not a text.
    const Disk blank = disk(8 * GB, "RAW");
    EXPECT_EQ(disk_segments(blank).size(), 1u);
    EXPECT_EQ(map_placeholder_text(blank, disk_segments(blank)), std::nullopt);
    // Size 0 shows "No media" whatever its partitions.
    Disk card = disk(0, "MBR");
    card.partitions.push_back(Partition{});
    EXPECT_EQ(map_placeholder_text(card, disk_segments(card)), "No media");
}

// An NTFS data partition D: "Data" of 200 GB with 50 GB free. It is shared by the colour, text and
// used-share checks.
Partition data_partition() {
    Partition p;
    p.disk = 2;
    p.number = 3;
    p.size = 200 * GB;
    p.gpt_type = "{ebd0a0a2-b9e5-4433-87c0-68b6b72699c7}";
    p.letter = 'D';
    p.label = "Data";
    p.file_system = "NTFS";
    p.volume_size = 200 * GB;
    p.free = 50 * GB;
    return p;
}

// Setting has_windows switches a data partition's colour to the accent colour. The expected dimmed
// colour is 35% of each channel of the input: 100, 200, 20 give 35, 70, 7.
TEST(MapBlocks, ColoursTextsAndUsedShare) {
    Partition p = data_partition();
    EXPECT_TRUE(same(block_color(p), {52, 120, 220}));
    p.has_windows = true;
    EXPECT_TRUE(same(block_color(p), palette::Accent));
    Partition efi;
    efi.gpt_type = "{c12a7328-f81f-11d2-ba4b-00a0c93ec93b}";
    EXPECT_TRUE(same(block_color(efi), {38, 196, 172}));
    Partition dynamic;
    dynamic.mbr_type = 0x42;
    EXPECT_TRUE(same(block_color(dynamic), palette::WarningAmber));
    EXPECT_TRUE(same(dimmed({100, 200, 20}), {35, 70, 7}));

    // A MapSegment holds a partition pointer, an offset and a size. A null pointer marks free
    // space, whose name and detail come from the size alone.
    const MapSegment part{&p, p.offset, p.size};
    EXPECT_EQ(block_name(part), "D: Data");
    EXPECT_EQ(block_detail(part), "200.0 GB  NTFS");
    EXPECT_EQ(block_tooltip(part), "D: Data\n200.0 GB  NTFS");
    Partition bare;
    bare.number = 4;
    bare.size = 512 * MB;
    const MapSegment no_volume{&bare, 0, bare.size};
    // With no volume the file system part is empty, but the two-space separator after the size is
    // still there.
    EXPECT_EQ(block_detail(no_volume), "512 MB  ");
    const MapSegment free_space{nullptr, MB, 3 * GB};
    EXPECT_EQ(block_name(free_space), "Unallocated");
    EXPECT_EQ(block_name(free_space, false), "Not initialized");  // a RAW disk's space
    EXPECT_EQ(block_detail(free_space), "3.0 GB");

    // The used share is (volume_size - free) / volume_size: (200 - 50) / 200 = 0.75. A partition
    // without a volume has no share. Free space larger than the volume comes out as 0, not as a
    // negative share.
    EXPECT_FLOAT_EQ(*used_fraction(p), 0.75f);
    EXPECT_EQ(used_fraction(bare), std::nullopt);
    p.free = 300 * GB;  // more free than its size: nothing used
    EXPECT_FLOAT_EQ(*used_fraction(p), 0.0f);
}

// Keeps only the badge texts so that a rule can be compared as a list of strings.
std::vector<std::string> badge_texts(const Disk& d, bool selected) {
    std::vector<std::string> texts;
    for (const Badge& b : disk_badges(d, selected)) texts.push_back(b.text);
    return texts;
}

// "Healthy" and "0" as health add no badge. Any other non-empty health value is shown as the last
// badge. Badges always come in this order: Selected, Windows disk, Offline, Read only, health.
TEST(DiskBadges, RulesAndOrder) {
    Disk d = disk(500 * GB, "GPT");
    d.health = "Healthy";
    EXPECT_TRUE(badge_texts(d, false).empty());
    d.health = "0";
    EXPECT_TRUE(badge_texts(d, false).empty());
    d.health = "Warning";
    d.is_system = true;
    d.is_offline = true;
    d.is_read_only = true;
    EXPECT_EQ(badge_texts(d, true),
              (std::vector<std::string>{"Selected", "Windows disk", "Offline", "Read only", "Warning"}));
    // Colours are checked at fixed indexes, so this depends on the badge order asserted just
    // above.
    const std::vector<Badge> badges = disk_badges(d, true);
    EXPECT_TRUE(same(badges[0].color, palette::Accent));
    EXPECT_TRUE(same(badges[1].color, palette::WarningAmber));
    EXPECT_TRUE(same(badges[2].color, palette::DangerRed));
    EXPECT_TRUE(same(badges[4].color, palette::DangerRed));
    // is_boot alone also earns the "Windows disk" badge, and an empty health value adds nothing.
    d.is_system = false;
    d.is_boot = true;
    d.health = "";
    EXPECT_EQ(badge_texts(d, false), (std::vector<std::string>{"Windows disk", "Offline", "Read only"}));
}

// place_badges is called with an 8 px gap. A badge goes beside the header at header + 8 when it
// fits. Otherwise it starts a new line at x 0. A badge wider than the whole room is cut down to
// the room.
TEST(DiskBadges, WrapUnderTheHeaderOrNarrowToTheRoom) {
    // Widths as the tile measures them: a 200-wide header, "Selected" 60, "Windows disk" 90.
    struct Case {
        const char* what;
        float header, room;
        std::vector<float> widths;
        std::vector<BadgePlace> places;
    };
    const Case cases[] = {
        {"both fit beside the header", 200, 400, {60, 90}, {{0, 208, 60}, {0, 276, 90}}},
        {"the second ends exactly at the edge", 200, 366, {60, 90}, {{0, 208, 60}, {0, 276, 90}}},
        {"the second would pass the edge by one pixel", 200, 365, {60, 90},
         {{0, 208, 60}, {1, 0, 90}}},
        {"neither fits beside the header", 200, 260, {60, 90}, {{1, 0, 60}, {1, 68, 90}}},
        {"each on a line of its own", 200, 100, {60, 90}, {{1, 0, 60}, {2, 0, 90}}},
        {"wider than the whole room: narrowed to it", 200, 80, {60, 90}, {{1, 0, 60}, {2, 0, 80}}},
        {"a header filling the room", 400, 400, {60}, {{1, 0, 60}}},
        {"no header", 0, 100, {60, 90}, {{0, 0, 60}, {1, 0, 90}}},
        {"no room at all", 200, 0, {60}, {{1, 0, 0}}},
        {"no badges", 200, 400, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<BadgePlace> got = place_badges(c.header, c.widths, c.room, 8);
        ASSERT_EQ(got.size(), c.places.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].line, c.places[i].line) << "badge " << i;
            EXPECT_FLOAT_EQ(got[i].x, c.places[i].x) << "badge " << i;
            EXPECT_FLOAT_EQ(got[i].width, c.places[i].width) << "badge " << i;
            // Whatever the case, no badge may end past the room's right edge. A room below zero
            // counts as zero.
            EXPECT_LE(got[i].x + got[i].width, std::max(c.room, 0.0f)) << "badge " << i;
        }
    }
}

// Spaces around the friendly name are trimmed, and a name of only spaces falls back to the model.
// The size is given in binary gigabytes: 1000204886016 / 2^30 is about 931.5 GB.
TEST(DiskLines, HeaderAndDetails) {
    Disk d = disk(1000204886016ULL, "GPT");
    d.number = 1;
    d.friendly_name = "  Samsung SSD 980  ";
    d.model = "MZ-V8V1T0";
    d.bus = "NVMe";
    d.partitions.resize(4);
    EXPECT_EQ(disk_header_text(d), "Disk 1  \xC2\xB7  Samsung SSD 980");
    EXPECT_EQ(disk_details_line(d),
              "931.5 GB  \xC2\xB7  GPT  \xC2\xB7  NVMe  \xC2\xB7  4 partitions");
    d.friendly_name = "   ";
    EXPECT_EQ(disk_header_text(d), "Disk 1  \xC2\xB7  MZ-V8V1T0");

    // A RAW disk shows "Not initialized" in place of its style. A count of one is written in the
    // singular.
    Disk fresh = disk(64 * GB, "RAW");
    fresh.partitions.resize(1);
    EXPECT_EQ(disk_details_line(fresh), "64.0 GB  \xC2\xB7  Not initialized  \xC2\xB7  1 partition");
    // With size 0, "No media" stands for both the size and the style, and the bus is left out even
    // though it is set.
    Disk card = disk(0, "Unknown");
    card.bus = "USB";
    EXPECT_EQ(disk_details_line(card), "No media  \xC2\xB7  0 partitions");
}

// With five disks, two columns start only above 760 px wide. Below two disks it is always one
// column, whatever the width.
TEST(DiskPicker, ColumnRule) {
    EXPECT_EQ(picker_columns(760, 5), 1);
    EXPECT_EQ(picker_columns(761, 5), 2);
    EXPECT_EQ(picker_columns(1100, 1), 1);
    EXPECT_EQ(picker_columns(1100, 0), 1);
    EXPECT_EQ(picker_columns(1100, 2), 2);
}

}  // namespace
}  // namespace qm
