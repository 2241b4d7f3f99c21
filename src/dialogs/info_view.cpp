#include "dialogs/info_view.h"

#include <cstdio>

#include "model/disk_text.h"
#include "model/partition_role.h"

namespace qm {
namespace {

constexpr std::uint64_t MIB_BYTES = 1048576;

std::string yes_no(bool b) { return b ? "Yes" : "No"; }
std::string or_dash(const std::string& s) { return s.empty() ? "-" : s; }
std::string size_with_bytes(std::uint64_t bytes) {
    return size_text(bytes) + "  (" + std::to_string(bytes) + " bytes)";
}

std::string mbr_type_text(std::uint32_t type) {
    if (type == 0) return "-";
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%02X", static_cast<unsigned>(type));
    return buffer;
}

}  // namespace

std::string disk_info_title(const DiskInfoDialog& d) {
    return "Disk information: disk " + std::to_string(d.disk);
}

std::string partition_info_title(const PartitionInfoDialog& d) {
    return "Partition information for disk " + std::to_string(d.disk) + ", partition " +
           std::to_string(d.partition);
}

InfoRows disk_info_rows(const Disk& d) {
    return {
        {"Number", std::to_string(d.number)},
        {"Friendly name", d.friendly_name},
        {"Model", d.model},
        {"Serial number", d.serial},
        {"Size", size_with_bytes(d.size)},
        {"Allocated size", size_text(d.allocated)},
        {"Largest free extent", size_text(d.largest_free)},
        {"Partition style", style_label(d)},
        {"Number of partitions", std::to_string(d.partitions.size())},
        {"Bus type", d.bus},
        {"Health status", d.health},
        {"Operational status", d.status},
        {"Online status", d.is_offline ? "Offline" : "Online"},
        {"Disk access", d.is_read_only ? "Read only" : "Read and write"},
        {"Boot disk", yes_no(d.is_boot)},
        {"System disk", yes_no(d.is_system)},
        {"Logical sector size", std::to_string(d.sector) + " bytes"},
        {"Physical sector size", std::to_string(d.physical_sector) + " bytes"},
        {"Disk GUID", d.guid},
        {"Disk signature", d.signature},
        {"Location", d.location},
    };
}

InfoRows partition_info_rows(const Partition& p) {
    InfoRows rows = {
        {"Disk number", std::to_string(p.disk)},
        {"Partition number", std::to_string(p.number)},
        {"Drive letter", p.letter ? std::string(1, *p.letter) + ":" : "-"},
        {"Type", std::string(role_name(role_of(p)))},
        {"GPT type", or_dash(p.gpt_type)},
        {"MBR type", mbr_type_text(p.mbr_type)},
        {"Offset", std::to_string(p.offset) + " bytes (" + std::to_string(p.offset / MIB_BYTES) + " MB)"},
        {"Size", size_with_bytes(p.size)},
        {"Is active", yes_no(p.is_active)},
        {"Is boot", yes_no(p.is_boot)},
        {"Is system", yes_no(p.is_system)},
        {"Is hidden", yes_no(p.is_hidden)},
        {"Is read only", yes_no(p.is_read_only)},
        {"No default drive letter", yes_no(p.no_default_letter)},
        {"Partition GUID", p.guid},
    };
    for (std::size_t i = 0; i < p.access_paths.size(); ++i) {
        rows.emplace_back("Access path #" + std::to_string(i + 1), p.access_paths[i]);
    }
    rows.emplace_back("File system", or_dash(p.file_system));
    rows.emplace_back("File system label", p.label);
    rows.emplace_back("Volume size", size_text(p.volume_size));
    rows.emplace_back("Size remaining", size_text(p.free));
    rows.emplace_back("Volume health", p.volume_health);
    rows.emplace_back("Contains Windows", yes_no(p.has_windows));
    return rows;
}

std::string info_clipboard_text(const InfoRows& rows) {
    std::string text;
    for (const auto& [key, value] : rows) text += key + ": " + value + "\n";
    return text;
}

}  // namespace qm
