#pragma once
// The wire between the stand-in Windows programs under Wine and the bridge on the Linux side.
//
// Request (stand-in to bridge): a sequence of fields, each a 4-byte little-endian length followed
// by that many UTF-8 bytes: the token, the working folder, the argument count in decimal, the
// arguments (argv[1] on), the count of environment entries in decimal, the entries ("NAME=value").
// Reply (bridge to stand-in): frames of one kind byte, a 4-byte little-endian length and the
// payload: 'o' bytes for standard output, 'e' bytes for standard error, 'x' the exit code in
// decimal, which is always the last frame.
#include <cstdint>
#include <string>

namespace qm::bridge {

constexpr char STDOUT_FRAME = 'o';
constexpr char STDERR_FRAME = 'e';
constexpr char EXIT_FRAME = 'x';

inline void append_field(std::string& out, const std::string& field) {
    const auto n = static_cast<std::uint32_t>(field.size());
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((n >> shift) & 0xFF));
    out += field;
}

inline std::uint32_t read_u32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

}  // namespace qm::bridge
