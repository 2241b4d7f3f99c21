#include "engine/identity_guard.h"

#include <string_view>
#include <utility>
#include <vector>

#include "common/powershell_text.h"

namespace qm {
namespace {

using Fields = std::vector<std::pair<std::string_view, std::string>>;

void add_text(Fields& fields, std::string_view key, const std::string& value) {
    if (!value.empty()) fields.emplace_back(key, value);
}

void add_number(Fields& fields, std::string_view key, std::uint64_t value) {
    if (value != 0) fields.emplace_back(key, std::to_string(value));
}

// Every value travels as a quoted literal: serial numbers and locations are whatever the
// hardware reports.
std::string table(const Fields& fields) {
    std::string s = "@{";
    for (std::size_t i = 0; i < fields.size(); ++i) {
        s += i ? "; " : " ";
        s += std::string(fields[i].first) + " = " + quote_for_powershell(fields[i].second);
    }
    return s + " }";
}

}  // namespace

std::string disk_guard_line(std::uint32_t disk, const DiskIdentity& seen) {
    Fields fields;
    add_text(fields, "Guid", seen.guid);
    add_text(fields, "Signature", seen.signature);
    add_text(fields, "Serial", seen.serial);
    add_text(fields, "UniqueId", seen.unique_id);
    add_text(fields, "Location", seen.location);
    add_number(fields, "Size", seen.size);
    if (fields.empty()) return {};
    return "Assert-SameDisk " + std::to_string(disk) + " " + table(fields) + "\n";
}

std::string partition_guard_lines(std::uint32_t disk, std::uint32_t partition,
                                  const PartitionIdentity& seen) {
    std::string s = disk_guard_line(disk, seen.disk);
    Fields fields;
    add_text(fields, "Guid", seen.guid);
    add_number(fields, "Offset", seen.offset);
    add_number(fields, "Size", seen.size);
    if (!fields.empty()) {
        s += "Assert-SamePartition " + std::to_string(disk) + " " + std::to_string(partition) +
             " " + table(fields) + "\n";
    }
    return s;
}

}  // namespace qm
