#include "engine/size_query.h"

#include <limits>
#include <string_view>

#include "common/text.h"

namespace qm {
namespace {

// An unsigned decimal number with an optional leading "+"; anything else, or one too large for
// 64 bits, counts as 0.
std::uint64_t field_value(std::string_view field) {
    if (!field.empty() && field.front() == '+') field.remove_prefix(1);
    if (field.empty()) return 0;
    std::uint64_t value = 0;
    for (char c : field) {
        if (c < '0' || c > '9') return 0;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return 0;
        value = value * 10 + digit;
    }
    return value;
}

}  // namespace

std::string supported_size_command(std::uint32_t disk, std::uint32_t partition) {
    return "$ErrorActionPreference='Stop'; try { $s = Get-PartitionSupportedSize -DiskNumber " +
           std::to_string(disk) + " -PartitionNumber " + std::to_string(partition) +
           "; \"$($s.SizeMin) $($s.SizeMax)\" } catch { 'ERR ' + ($_.Exception.Message -split "
           "'\\r?\\n')[0] }";
}

Result<SupportedSize> read_supported_size_reply(const Result<std::string>& reply) {
    if (!reply.ok()) return fail(reply.error());
    const std::string& out = reply.value();
    if (starts_with(out, "ERR ")) {
        // Only the first line: Storage errors go on with "Activity ID: {guid}", which means
        // nothing to the user, and an older query text may still send the whole message.
        std::string_view message = std::string_view(out).substr(4);
        message = message.substr(0, message.find_first_of("\r\n"));
        return fail(std::string(trim(message)));
    }

    std::uint64_t fields[2] = {0, 0};
    std::string_view rest = out;
    for (std::uint64_t& field : fields) {
        std::size_t start = 0;
        while (start < rest.size() && is_space(rest[start])) ++start;
        std::size_t end = start;
        while (end < rest.size() && !is_space(rest[end])) ++end;
        field = field_value(rest.substr(start, end - start));
        rest.remove_prefix(end);
    }
    if (fields[1] == 0) {
        return fail("Windows did not report the possible sizes. Administrator rights are needed.");
    }
    return SupportedSize{fields[0], fields[1]};
}

}  // namespace qm
