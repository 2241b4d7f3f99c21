#pragma once
// A drive letter as the operation bodies take it: always one of A to Z, upper case. Bodies write
// the letter bare ('E', E:, -DriveLetter E), so nothing but a letter may ever get into one.
#include <optional>

namespace qm {

class DriveLetter {
public:
    // 'a'..'z' and 'A'..'Z' give the upper-case letter; anything else gives none.
    static constexpr std::optional<DriveLetter> from(char c) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c < 'A' || c > 'Z') return std::nullopt;
        return DriveLetter(c);
    }
    // The same for a letter that may be missing, as the disk model keeps it.
    static constexpr std::optional<DriveLetter> from(std::optional<char> c) {
        return c ? from(*c) : std::nullopt;
    }

    constexpr char value() const { return letter_; }
    constexpr bool operator==(const DriveLetter&) const = default;

private:
    constexpr explicit DriveLetter(char c) : letter_(c) {}
    char letter_;
};

}  // namespace qm
