#pragma once
// What the disk map, the disk tile and the picker show, as pure functions of the disk model:
// block widths, colours and texts, badges, header and details lines, and the picker's columns.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/palette.h"
#include "model/disk.h"
#include "model/disk_map.h"

namespace qm {

// Gap between blocks and the smallest block width, in logical points.
inline constexpr float MAP_BLOCK_GAP = 3.0f;
inline constexpr float MAP_MIN_BLOCK = 18.0f;
inline constexpr float MAP_MIN_BLOCK_LARGE = 46.0f;

// Widths of the blocks for segments of these sizes in a bar `inner_width` wide, with `gap`
// between blocks. Segments narrower than `min_width` are widened to it at the expense of those
// wider than twice the minimum, and the result always fills the bar exactly.
std::vector<float> map_block_widths(const std::vector<std::uint64_t>& sizes, float inner_width,
                                    float min_width, float gap);

// The single text a map shows instead of blocks: "No media" for a disk of size 0; for a disk
// without segments "Not initialized - empty disk" or "Unallocated". Nothing when blocks are drawn.
std::optional<std::string> map_placeholder_text(const Disk& disk,
                                                const std::vector<MapSegment>& segments);

// Block fill of a partition by role; the boot or Windows data partition is drawn in Accent.
Rgb block_color(const Partition& partition);
inline constexpr Rgb UNALLOCATED_FILL{22, 27, 40};
inline constexpr Rgb UNALLOCATED_OUTLINE{48, 56, 76};
// A block the highlight predicate rejects: each channel at 35 % (drawn at alpha 89).
Rgb dimmed(Rgb rgb);

// The two texts of a block: its name and "{size}  {file system}" (a free block: its size only).
// The free block of a disk that is not initialized is named "Not initialized".
std::string block_name(const MapSegment& segment, bool initialized = true);
std::string block_detail(const MapSegment& segment);
// The hover tooltip of a large map's block: name, line feed, detail.
std::string block_tooltip(const MapSegment& segment, bool initialized = true);
// Share of a partition's volume in use, 0..1; nothing without a volume of known size.
std::optional<float> used_fraction(const Partition& partition);

struct Badge {
    std::string text;
    Rgb color;
};

// Badges after a disk's header line, in order: Selected, Windows disk, Offline, Read only, health.
std::vector<Badge> disk_badges(const Disk& disk, bool selected);

// Where one badge goes: `line` 0 is the header's own line and later lines lie under it; `x` is
// measured from the header's left edge; `width` is the badge's, at most the whole room.
struct BadgePlace {
    int line = 0;
    float x = 0;
    float width = 0;
};
// Badges follow the header on its line while they fit in `room`, `gap` apart, and wrap onto lines
// of their own when they do not; a badge wider than the room is narrowed to it.
std::vector<BadgePlace> place_badges(float header_width, const std::vector<float>& widths,
                                     float room, float gap);
// "Disk 1  ·  Samsung SSD 980" (the model when the friendly name is empty).
std::string disk_header_text(const Disk& disk);
// "931.5 GB  ·  GPT  ·  NVMe  ·  4 partitions"; "No media  ·  0 partitions".
std::string disk_details_line(const Disk& disk);

// One column when the width is at most 760 points or there is a single disk, else two.
int picker_columns(float width_points, std::size_t disk_count);

struct LegendEntry {
    const char* label;
    Rgb color;
};
inline constexpr LegendEntry LEGEND[] = {
    {"Windows / data", palette::Accent},
    {"EFI system", {38, 196, 172}},
    {"Recovery", {150, 112, 240}},
    {"Reserved", {98, 110, 136}},
    {"Unallocated", {40, 46, 62}},
};

inline constexpr const char* NO_DISKS_TEXT = "No disks were found.";

}  // namespace qm
