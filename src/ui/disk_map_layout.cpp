#include "ui/disk_map_layout.h"

#include <algorithm>
#include <cmath>

#include "common/text.h"
#include "model/disk_rules.h"
#include "model/disk_text.h"
#include "model/partition_role.h"

namespace qm {

namespace {

// Every block at least `min_width`, the rest of `avail` shared by size among the blocks above it.
// Blocks whose share falls short are fixed at the minimum and the rest shared again; each round
// fixes at least one more block, so this ends. The caller ensures n × min_width <= avail.
std::vector<float> widths_with_minimum(const std::vector<std::uint64_t>& sizes, float avail,
                                       float min_width) {
    const std::size_t n = sizes.size();
    std::vector<bool> at_minimum(n, false);
    std::vector<float> widths(n, min_width);
    for (bool changed = true; changed;) {
        changed = false;
        double free_total = 0;
        std::size_t fixed = 0;
        for (std::size_t i = 0; i < n; ++i) {
            if (at_minimum[i]) ++fixed;
            else free_total += static_cast<double>(sizes[i]);
        }
        const double rest = std::max(0.0, static_cast<double>(avail) - min_width * static_cast<double>(fixed));
        for (std::size_t i = 0; i < n; ++i) {
            if (at_minimum[i]) continue;
            const double share = free_total > 0 ? static_cast<double>(sizes[i]) / free_total * rest
                                                : rest / static_cast<double>(n - fixed);
            if (share < min_width) {
                at_minimum[i] = true;
                changed = true;
            }
            widths[i] = static_cast<float>(share);
        }
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (at_minimum[i]) widths[i] = min_width;
    }
    return widths;
}

}  // namespace

std::vector<float> map_block_widths(const std::vector<std::uint64_t>& sizes, float inner_width,
                                    float min_width, float gap) {
    const std::size_t n = sizes.size();
    std::vector<float> widths(n, 0.0f);
    if (n == 0) return widths;
    const float avail = std::max(0.0f, inner_width - gap * static_cast<float>(n - 1));
    double total = 0;
    for (std::uint64_t size : sizes) total += static_cast<double>(size);
    total = std::max(total, 1.0);
    for (std::size_t i = 0; i < n; ++i) {
        widths[i] = static_cast<float>(static_cast<double>(sizes[i]) / total * avail);
    }

    // Tiny partitions (an EFI or reserved partition on a large disk) would be slivers; give them
    // the minimum width and take it from the blocks that can spare it.
    float deficit = 0, wide_sum = 0;
    for (float w : widths) {
        if (w < min_width) deficit += min_width - w;
        if (w > 2 * min_width) wide_sum += w;
    }
    if (deficit > 0.5f && wide_sum > 0) {
        for (float& w : widths) {
            if (w < min_width) {
                w = min_width;
            } else if (w > 2 * min_width) {
                w -= w / wide_sum * deficit;
            }
        }
    }
    float sum = 0;
    for (float w : widths) sum += w;
    const float factor = avail / std::max(sum, 1.0f);
    for (float& w : widths) w *= factor;

    // With many small blocks the share taken from the wide ones can exceed what they have (17
    // small partitions and one large one give the large block a negative width): then every block
    // gets at least the minimum and the large ones share the rest by size, unless even the
    // minimums cannot fit, when the widths stay proportional.
    const bool too_narrow =
        std::any_of(widths.begin(), widths.end(), [&](float w) { return w < min_width - 0.01f; });
    if (!too_narrow || total <= 1.0) return widths;
    if (min_width * static_cast<float>(n) > avail) {
        for (std::size_t i = 0; i < n; ++i) {
            widths[i] = static_cast<float>(static_cast<double>(sizes[i]) / total * avail);
        }
        return widths;
    }
    return widths_with_minimum(sizes, avail, min_width);
}

std::optional<std::string> map_placeholder_text(const Disk& disk,
                                                const std::vector<MapSegment>& segments) {
    if (disk.size == 0) return std::string("No media");
    if (!segments.empty()) return std::nullopt;
    if (!is_initialized(disk)) return std::string("Not initialized - empty disk");
    return std::string("Unallocated");
}

Rgb block_color(const Partition& partition) {
    switch (role_of(partition)) {
        case PartitionRole::EfiSystem: return {38, 196, 172};
        case PartitionRole::MicrosoftReserved: return {98, 110, 136};
        case PartitionRole::Recovery: return {150, 112, 240};
        case PartitionRole::Data:
            return partition.is_boot || partition.has_windows ? palette::Accent : Rgb{52, 120, 220};
        case PartitionRole::Dynamic: return palette::WarningAmber;
        case PartitionRole::Other: return {90, 104, 130};
    }
    return {90, 104, 130};
}

Rgb dimmed(Rgb rgb) {
    const auto dim = [](std::uint8_t c) {
        return static_cast<std::uint8_t>(std::lround(static_cast<float>(c) * 0.35f));
    };
    return {dim(rgb.r), dim(rgb.g), dim(rgb.b)};
}

std::string block_name(const MapSegment& segment, bool initialized) {
    if (!segment.is_unallocated()) return display_name(*segment.partition);
    // The space of a disk without a partition table is not free for a partition yet.
    return initialized ? std::string("Unallocated") : std::string(NOT_INITIALIZED);
}

std::string block_detail(const MapSegment& segment) {
    if (segment.is_unallocated()) return size_text(segment.size);
    return size_text(segment.partition->size) + "  " + segment.partition->file_system;
}

std::string block_tooltip(const MapSegment& segment, bool initialized) {
    return block_name(segment, initialized) + "\n" + block_detail(segment);
}

std::optional<float> used_fraction(const Partition& partition) {
    if (partition.volume_size == 0) return std::nullopt;
    const double used = static_cast<double>(used_bytes(partition));
    return static_cast<float>(std::min(1.0, used / static_cast<double>(partition.volume_size)));
}

std::vector<Badge> disk_badges(const Disk& disk, bool selected) {
    std::vector<Badge> badges;
    if (selected) badges.push_back({"Selected", palette::Accent});
    if (is_windows_disk(disk)) badges.push_back({"Windows disk", palette::WarningAmber});
    if (disk.is_offline) badges.push_back({"Offline", palette::DangerRed});
    if (disk.is_read_only) badges.push_back({"Read only", palette::WarningAmber});
    if (!disk.health.empty() && disk.health != "0" && disk.health != "Healthy") {
        badges.push_back({disk.health, palette::DangerRed});
    }
    return badges;
}

std::vector<BadgePlace> place_badges(float header_width, const std::vector<float>& widths,
                                     float room, float gap) {
    room = std::max(room, 0.0f);
    std::vector<BadgePlace> places;
    places.reserve(widths.size());
    int line = 0;
    float end = header_width;  // where the last thing on the line ends
    bool line_empty = header_width <= 0.0f;
    for (const float w : widths) {
        const float width = std::min(w, room);
        float x = line_empty ? 0.0f : end + gap;
        if (!line_empty && x + width > room) {
            ++line;
            x = 0.0f;
        }
        places.push_back({line, x, width});
        end = x + width;
        line_empty = false;
    }
    return places;
}

std::string disk_header_text(const Disk& disk) { return disk_label(disk); }

std::string disk_details_line(const Disk& disk) {
    constexpr const char* SEP = "  \xC2\xB7  ";
    std::string line;
    if (disk.size == 0) {
        line = "No media";
    } else {
        line = size_text(disk.size) + SEP + style_label(disk);
        if (!disk.bus.empty()) line += SEP + disk.bus;
    }
    const std::size_t count = disk.partitions.size();
    line += SEP + std::to_string(count) + (count == 1 ? " partition" : " partitions");
    return line;
}

int picker_columns(float width_points, std::size_t disk_count) {
    return width_points <= 760.0f || disk_count <= 1 ? 1 : 2;
}

}  // namespace qm
