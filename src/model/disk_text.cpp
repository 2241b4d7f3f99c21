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

bool is_initialized(const Disk& disk) {
    return !(disk.style.empty() || ascii_iequals(disk.style, "RAW") || disk.style == "Unknown" ||
             disk.style == NOT_INITIALIZED);
}

std::string style_label(const Disk& disk) { return is_initialized(disk) ? disk.style : NOT_INITIALIZED; }

namespace {

constexpr const char* SEPARATOR = "  \xC2\xB7  ";
constexpr std::size_t SERIAL_TAIL = 4;

// The last characters of the serial number, whole UTF-8 characters. Windows pads some serials
// with blanks and ends NVMe ones with a dot; neither tells two disks apart.
std::string serial_tail(std::string_view serial) {
    serial = trim(serial);
    while (!serial.empty() && (serial.back() == '.' || is_space(serial.back()))) {
        serial.remove_suffix(1);
    }
    std::size_t start = serial.size();
    for (std::size_t count = 0; start > 0 && count < SERIAL_TAIL; ++count) {
        do {
            --start;
        } while (start > 0 && (static_cast<unsigned char>(serial[start]) & 0xC0) == 0x80);
    }
    return std::string(serial.substr(start));
}

}  // namespace

std::string disk_label(const Disk& disk) {
    const std::string_view friendly = trim(disk.friendly_name);
    const std::string name = friendly.empty() ? std::string(trim(disk.model)) : std::string(friendly);
    return "Disk " + std::to_string(disk.number) + SEPARATOR + name;
}

std::string device_name(const Disk& disk) {
    std::string name = disk_label(disk) + SEPARATOR;
    name += disk.size == 0 ? std::string("No media") : size_text(disk.size);
    const std::string tail = serial_tail(disk.serial);
    if (!tail.empty()) name += SEPARATOR + std::string("serial ending ") + tail;
    return name;
}

std::string partition_device_name(const Disk& disk, const Partition& partition) {
    const std::string number = "Partition " + std::to_string(partition.number);
    std::string details;
    const auto add = [&details](const std::string& part) {
        if (part.empty()) return;
        if (!details.empty()) details += ", ";
        details += part;
    };
    const std::string shown = display_name(partition);
    if (shown != number) add(shown);
    add(partition.file_system);
    add(size_text(partition.size));
    return number + " (" + details + ") on " + device_name(disk);
}

}  // namespace qm
