#pragma once
// The named colours both windows draw with.
#include <cstdint>

namespace qm {

struct Rgb {
    std::uint8_t r, g, b;
};

namespace palette {
inline constexpr Rgb Accent{64, 140, 255};
inline constexpr Rgb TextMain{226, 232, 244};
inline constexpr Rgb TextDim{140, 152, 178};
inline constexpr Rgb SuccessGreen{70, 200, 120};
inline constexpr Rgb WarningAmber{244, 170, 52};
inline constexpr Rgb DangerRed{232, 76, 82};
inline constexpr Rgb BarFill{13, 17, 27};
inline constexpr Rgb PageFill{19, 24, 37};
inline constexpr Rgb CardFill{25, 32, 49};
inline constexpr Rgb Border{44, 54, 78};
}  // namespace palette

}  // namespace qm
