#include "model/disk_text.h"

#include <charconv>
#include <string_view>
#include <system_error>

#include "common/text.h"
#include "model/partition_role.h"

namespace qm {

std::string display_name(const Partition& partition) {
    std::string name;
    if (partition.letter) {
        name += *partition.letter;
        name += ": ";
    }
    if (!partition.label.empty()) {
        name += partition.label;
    } else {
        switch (role_of(partition)) {
            case PartitionRole::EfiSystem: name += "EFI system"; break;
            case PartitionRole::MicrosoftReserved: name += "Reserved"; break;
            case PartitionRole::Recovery: name += "Recovery"; break;
            default: name += "Partition " + std::to_string(partition.number); break;
        }
    }
    return std::string(trim(name));
}

namespace {

// to_chars with a precision rounds the exact binary value correctly, ties to even, on every
// platform we build for (unlike some C runtimes' printf).
std::string fixed(double value, int decimals, std::string_view unit) {
    char buffer[64];
    const auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    std::string text = ec == std::errc() ? std::string(buffer, end) : std::string("?");
    text += ' ';
    text += unit;
    return text;
}

}  // namespace

std::string size_text(std::uint64_t bytes) {
    constexpr std::uint64_t KIB = 1024;
    constexpr std::uint64_t MIB = KIB * 1024;
    constexpr std::uint64_t GIB = MIB * 1024;
    constexpr std::uint64_t TIB = GIB * 1024;
    const double value = static_cast<double>(bytes);
    if (bytes < KIB) return std::to_string(bytes) + " B";
    if (bytes < MIB) return fixed(value / static_cast<double>(KIB), 0, "KB");
    if (bytes < GIB) return fixed(value / static_cast<double>(MIB), 0, "MB");
    if (bytes < TIB) return fixed(value / static_cast<double>(GIB), 1, "GB");
    return fixed(value / static_cast<double>(TIB), 2, "TB");
}

std::string style_label(const Disk& disk) {
    if (disk.style.empty() || ascii_iequals(disk.style, "RAW") || disk.style == "Unknown") {
        return NOT_INITIALIZED;
    }
    return disk.style;
}

}  // namespace qm
