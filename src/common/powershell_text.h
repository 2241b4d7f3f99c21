#pragma once
// How values are written into PowerShell text.
#include <string>
#include <string_view>

namespace qm {

// A single-quoted PowerShell string literal whose value is exactly `text`. PowerShell ends a
// single-quoted string at any of U+0027, U+2018, U+2019, U+201A and U+201B, so every one of them
// is doubled (a doubled one reads as one literal character). Doubling only the ASCII quote would
// let a label like "Bob’s disk" close the literal and run the rest as code.
std::string quote_for_powershell(std::string_view text);

// "$true" or "$false".
std::string powershell_bool(bool value);

// The script as UTF-16LE code units (no byte order mark) in standard Base64, for -EncodedCommand.
std::string encode_command(std::string_view script);

}  // namespace qm
