#pragma once
// How one JSON member becomes one record field, whatever PowerShell made of it. The inventory is
// produced by Windows' storage cmdlets through string interpolation and ConvertTo-Json, so a
// member can arrive as a name or a number, as a string of digits, as null or not at all; none of
// that is an error, every kind of value gives a defined field.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace qm::lenient {

// The member `key` of `object`, or nullptr when `object` is no object or has no such member.
const nlohmann::json* member(const nlohmann::json& object, std::string_view key);

// A string with NUL characters removed at both ends; true/false as "true"/"false"; a number as
// its decimal text; anything else (missing, null, array, object) "".
std::string text(const nlohmann::json* value);

// An integer as it is (negative: 0); a fraction truncated towards zero, saturating; a string
// trimmed and parsed as an unsigned decimal with an optional "+" (0 when it does not parse or
// overflows); anything else 0.
std::uint64_t unsigned_number(const nlohmann::json* value);

// true/false as they are; an integer: not 0; a string: "true" in any letter case; else false.
bool flag(const nlohmann::json* value);

// An array's elements in order (also an array that Windows PowerShell 5.1 wrote as the object
// {"value":[...],"Count":n}); missing or null: none; any other single value: that value.
std::vector<const nlohmann::json*> list(const nlohmann::json* value);

}  // namespace qm::lenient
