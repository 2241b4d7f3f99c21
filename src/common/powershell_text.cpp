#include "common/powershell_text.h"

#include "common/text.h"

namespace qm {
namespace {

// Returns the length of a single-quote character starting at `i`, or 0.
std::size_t single_quote_at(std::string_view text, std::size_t i) {
    if (text[i] == '\'') return 1;
    // U+2018..U+201B are E2 80 98..9B in UTF-8.
    if (i + 2 < text.size() && static_cast<unsigned char>(text[i]) == 0xE2 &&
        static_cast<unsigned char>(text[i + 1]) == 0x80) {
        const auto third = static_cast<unsigned char>(text[i + 2]);
        if (third >= 0x98 && third <= 0x9B) return 3;
    }
    return 0;
}

}  // namespace

std::string quote_for_powershell(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '\'';
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t quote = single_quote_at(text, i);
        if (quote > 0) {
            out.append(text.substr(i, quote));
            out.append(text.substr(i, quote));
            i += quote;
        } else {
            out += text[i++];
        }
    }
    out += '\'';
    return out;
}

std::string powershell_bool(bool value) { return value ? "$true" : "$false"; }

std::string encode_command(std::string_view script) {
    const std::u16string units = utf8_to_utf16(script);
    std::string bytes;
    bytes.reserve(units.size() * 2);
    for (char16_t u : units) {
        bytes += static_cast<char>(u & 0xFF);
        bytes += static_cast<char>(u >> 8);
    }
    return base64_encode(bytes);
}

}  // namespace qm
