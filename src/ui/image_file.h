#pragma once
// Writes an RGBA image to a PNG or BMP file, the format chosen by the file's extension.
#include <cstdint>
#include <string>
#include <vector>

namespace qm {

// `rgba` holds width x height pixels, 4 bytes each, top row first. The extension decides the
// format regardless of ASCII case: "png" and "apng" give PNG, "bmp" gives BMP. Any other
// extension, a size that does not match the pixels, or a failure to write gives false (for an
// unknown extension nothing is written).
bool write_image_file(const std::string& path, int width, int height,
                      const std::vector<std::uint8_t>& rgba);

}  // namespace qm
