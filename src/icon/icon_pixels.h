#pragma once
// The product icon, drawn at any square size.
#include <cstdint>
#include <vector>

namespace qm {

// size x size pixels, RGBA (not premultiplied), top row first.
std::vector<std::uint8_t> icon_pixels(std::uint32_t size);

}  // namespace qm
