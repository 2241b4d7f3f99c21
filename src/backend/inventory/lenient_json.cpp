#include "backend/inventory/lenient_json.h"

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "common/text.h"

namespace qm::lenient {

using nlohmann::json;

const json* member(const json& object, std::string_view key) {
    if (!object.is_object()) return nullptr;
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

std::string text(const json* value) {
    if (!value) return {};
    switch (value->type()) {
        case json::value_t::string: {
            const std::string& s = value->get_ref<const std::string&>();
            const std::size_t begin = s.find_first_not_of('\0');
            if (begin == std::string::npos) return {};
            const std::size_t end = s.find_last_not_of('\0');
            return s.substr(begin, end - begin + 1);
        }
        case json::value_t::boolean:
            return value->get<bool>() ? "true" : "false";
        case json::value_t::number_integer:
            return std::to_string(value->get<std::int64_t>());
        case json::value_t::number_unsigned:
            return std::to_string(value->get<std::uint64_t>());
        case json::value_t::number_float:
            return value->dump();
        default:
            return {};
    }
}

namespace {

std::uint64_t parse_unsigned_decimal(std::string_view s) {
    s = trim(s);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return 0;
    std::uint64_t result = 0;
    constexpr std::uint64_t MAX = std::numeric_limits<std::uint64_t>::max();
    for (char c : s) {
        if (c < '0' || c > '9') return 0;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        if (result > (MAX - digit) / 10) return 0;  // overflow
        result = result * 10 + digit;
    }
    return result;
}

std::uint64_t truncate_fraction(double d) {
    if (!(d > 0)) return 0;  // negative, zero or not a number
    // 2^64 is the first double that does not fit.
    if (d >= 18446744073709551616.0) return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(std::trunc(d));
}

}  // namespace

std::uint64_t unsigned_number(const json* value) {
    if (!value) return 0;
    switch (value->type()) {
        case json::value_t::number_unsigned:
            return value->get<std::uint64_t>();
        case json::value_t::number_integer: {
            const std::int64_t n = value->get<std::int64_t>();
            return n < 0 ? 0 : static_cast<std::uint64_t>(n);
        }
        case json::value_t::number_float:
            return truncate_fraction(value->get<double>());
        case json::value_t::string:
            return parse_unsigned_decimal(value->get_ref<const std::string&>());
        default:
            return 0;
    }
}

bool flag(const json* value) {
    if (!value) return false;
    switch (value->type()) {
        case json::value_t::boolean:
            return value->get<bool>();
        case json::value_t::number_unsigned:
            return value->get<std::uint64_t>() != 0;
        case json::value_t::number_integer:
            return value->get<std::int64_t>() != 0;
        case json::value_t::string:
            return ascii_iequals(value->get_ref<const std::string&>(), "true");
        default:
            return false;
    }
}

namespace {

// Windows PowerShell 5.1's ConvertTo-Json writes an array that went through the extended type
// system (System.Array's type data adds a Count) as {"value":[...],"Count":n}.
bool is_wrapped_array(const json& value) {
    if (!value.is_object() || value.size() != 2) return false;
    const json* items = member(value, "value");
    const json* count = member(value, "Count");
    return items && count && items->is_array() && count->is_number();
}

}  // namespace

std::vector<const json*> list(const json* value) {
    std::vector<const json*> items;
    if (!value || value->is_null()) return items;
    if (is_wrapped_array(*value)) value = member(*value, "value");
    if (!value->is_array()) {
        items.push_back(value);
        return items;
    }
    items.reserve(value->size());
    for (const json& element : *value) items.push_back(&element);
    return items;
}

}  // namespace qm::lenient
