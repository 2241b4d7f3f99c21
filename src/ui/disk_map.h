#pragma once
// The disk map (a bar of partition and free-space blocks), the disk tile, the disk picker and the
// colour legend. Layout and drawing only; texts, colours and widths come from disk_map_layout.h.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "model/disk.h"
#include "model/disk_map.h"

namespace qm {

// Heights used by the pages, in logical points.
inline constexpr float TILE_MAP_HEIGHT = 22.0f;
inline constexpr float COPY_DISK_MAP_HEIGHT = 44.0f;
inline constexpr float MANAGE_MAP_HEIGHT = 60.0f;

using PartitionPredicate = std::function<bool(const Partition&)>;

// Draws the map across the available width. Only a large map reacts to the pointer; it returns
// the segment clicked in this frame (its partition pointer refers into `disk`).
std::optional<MapSegment> disk_map(const Disk& disk, float height, bool large,
                                   const MapSelection& selection,
                                   const PartitionPredicate& highlight = nullptr);

// "Disk 1  ·  name" with its badges, and the dim details line under it.
void disk_header_line(const Disk& disk, bool selected);
void disk_details_line_widget(const Disk& disk);

// A tile for one disk, `width` pixels wide (the available width when not positive). True when it
// was clicked; a tile with a reason is drawn dim, shows the reason and cannot be clicked.
bool disk_tile(const Disk& disk, bool selected, const std::optional<std::string>& reason,
               float width = -1.0f);

// For each disk, the reason it cannot be chosen, or nothing when it can.
using DiskRule = std::function<std::optional<std::string>(const Disk&)>;

// Tiles for every disk in one or two columns. A click on a selectable tile selects its disk;
// returns true when the selection changed.
bool disk_picker(const std::vector<Disk>& disks, std::optional<std::uint32_t>& selected,
                 const DiskRule& rule);

// The colour legend row.
void map_legend();

}  // namespace qm
