#pragma once
// Writes .ico files from icon_pixels: one uncompressed 32-bit bitmap entry per size.
#include <cstdint>
#include <string>
#include <vector>

namespace qm {

// The bytes of an .ico file holding the icon at each size, in the order given. Each entry is a
// BITMAPINFOHEADER with bottom-up BGRA rows followed by an all-zero AND mask.
std::string ico_file_bytes(const std::vector<std::uint32_t>& sizes);

}  // namespace qm
