#include "backend/clixml.h"

#include <cstdint>
#include <optional>
#include <string>

#include "common/text.h"

namespace qm {
namespace {

constexpr std::string_view CLIXML_MARK = "#< CLIXML";

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<std::uint32_t> parse_hex(std::string_view digits) {
    if (digits.empty() || digits.size() > 8) return std::nullopt;
    std::uint32_t value = 0;
    for (char c : digits) {
        const int v = hex_value(c);
        if (v < 0) return std::nullopt;
        value = value * 16 + static_cast<std::uint32_t>(v);
    }
    return value;
}

void append_code_point(std::string& out, std::uint32_t cp) {
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    std::u16string units;
    if (cp >= 0x10000) {
        units += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
        units += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
        units += static_cast<char16_t>(cp);
    }
    out += utf16_to_utf8(units);
}

// &lt; &gt; &amp; &quot; &apos; &#N; &#xN;
std::string decode_xml_entities(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] != '&') {
            out += text[i++];
            continue;
        }
        const std::size_t semi = text.find(';', i);
        if (semi == std::string_view::npos || semi - i > 12) {
            out += text[i++];
            continue;
        }
        const std::string_view name = text.substr(i + 1, semi - i - 1);
        std::optional<std::uint32_t> cp;
        if (name == "lt") cp = '<';
        else if (name == "gt") cp = '>';
        else if (name == "amp") cp = '&';
        else if (name == "quot") cp = '"';
        else if (name == "apos") cp = '\'';
        else if (starts_with(name, "#x") || starts_with(name, "#X")) cp = parse_hex(name.substr(2));
        else if (starts_with(name, "#") && name.size() > 1 &&
                 name.find_first_not_of("0123456789", 1) == std::string_view::npos &&
                 name.size() <= 8) {
            cp = static_cast<std::uint32_t>(std::stoul(std::string(name.substr(1))));
        }
        if (!cp) {
            out += text[i++];
            continue;
        }
        append_code_point(out, *cp);
        i = semi + 1;
    }
    return out;
}

// Removes terminal escape sequences (ESC [ ... final byte, and a lone ESC) that PowerShell 7
// adds to colour its error messages.
std::string strip_terminal_sequences(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] != '\x1B') {
            out += text[i++];
            continue;
        }
        ++i;
        if (i < text.size() && text[i] == '[') {
            ++i;
            while (i < text.size() && !(text[i] >= 0x40 && text[i] <= 0x7E)) ++i;
            if (i < text.size()) ++i;
        }
    }
    return out;
}

// The joined error strings of one <Objs> document.
std::string error_strings(std::string_view xml) {
    constexpr std::string_view OPEN = "<S S=\"Error\">";
    constexpr std::string_view CLOSE = "</S>";
    std::string out;
    std::size_t pos = 0;
    while ((pos = xml.find(OPEN, pos)) != std::string_view::npos) {
        const std::size_t start = pos + OPEN.size();
        const std::size_t end = xml.find(CLOSE, start);
        if (end == std::string_view::npos) break;
        out += decode_powershell_escapes(decode_xml_entities(xml.substr(start, end - start)));
        pos = end + CLOSE.size();
    }
    return strip_terminal_sequences(out);
}

}  // namespace

std::string decode_powershell_escapes(std::string_view text) {
    std::u16string pending;  // code units of consecutive escapes, so that surrogate pairs join
    std::string out;
    out.reserve(text.size());
    const auto flush = [&] {
        if (!pending.empty()) out += utf16_to_utf8(pending);
        pending.clear();
    };
    for (std::size_t i = 0; i < text.size();) {
        if (text.compare(i, 2, "_x") == 0 && i + 7 <= text.size() && text[i + 6] == '_') {
            if (const std::optional<std::uint32_t> unit = parse_hex(text.substr(i + 2, 4))) {
                pending += static_cast<char16_t>(*unit);
                i += 7;
                continue;
            }
        }
        flush();
        out += text[i++];
    }
    flush();
    return out;
}

std::string readable_error_text(std::string_view stderr_text) {
    const std::size_t mark = stderr_text.find(CLIXML_MARK);
    if (mark == std::string_view::npos) return std::string(stderr_text);
    std::string out(stderr_text.substr(0, mark));
    std::string_view rest = stderr_text.substr(mark + CLIXML_MARK.size());
    // Each document runs from <Objs to </Objs>; a stream may hold several, and plain text between.
    while (true) {
        const std::size_t open = rest.find("<Objs");
        if (open == std::string_view::npos) break;
        const std::size_t close = rest.find("</Objs>", open);
        const std::size_t stop = close == std::string_view::npos ? rest.size() : close + 7;
        out += trim(rest.substr(0, open));
        out += error_strings(rest.substr(open, stop - open));
        rest = rest.substr(stop);
        // A further "#< CLIXML" line only announces the next document.
        const std::size_t next_mark = rest.find(CLIXML_MARK);
        if (next_mark != std::string_view::npos && trim(rest.substr(0, next_mark)).empty()) {
            rest = rest.substr(next_mark + CLIXML_MARK.size());
        }
    }
    out += rest;
    return out;
}

}  // namespace qm
