#include "ui/image_file.h"

#include <cstddef>
#include <filesystem>
#include <fstream>

#include "common/text.h"

// The writer's functions stay private to this file, so they never clash with the shared libstb
// that the system's ImGui package links in.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#endif
#include <stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace qm {
namespace {

enum class ImageFormat { None, Png, Bmp };

ImageFormat format_of(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    const std::size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return ImageFormat::None;
    }
    const std::string ext = ascii_lower(std::string_view(path).substr(dot + 1));
    if (ext == "png" || ext == "apng") return ImageFormat::Png;
    if (ext == "bmp") return ImageFormat::Bmp;
    return ImageFormat::None;
}

void append_bytes(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                               static_cast<std::size_t>(size));
}

// The file is opened through std::filesystem so that a UTF-8 name reaches Windows as UTF-16.
bool write_bytes(const std::string& path, const std::string& bytes) {
    const std::u8string name(path.begin(), path.end());
    std::ofstream out(std::filesystem::path(name), std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    return static_cast<bool>(out);
}

}  // namespace

bool write_image_file(const std::string& path, int width, int height,
                      const std::vector<std::uint8_t>& rgba) {
    const ImageFormat format = format_of(path);
    if (format == ImageFormat::None || width <= 0 || height <= 0) return false;
    if (rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
        return false;
    }
    std::string bytes;
    const int encoded =
        format == ImageFormat::Png
            ? stbi_write_png_to_func(append_bytes, &bytes, width, height, 4, rgba.data(), width * 4)
            : stbi_write_bmp_to_func(append_bytes, &bytes, width, height, 4, rgba.data());
    if (encoded == 0 || bytes.empty()) return false;
    return write_bytes(path, bytes);
}

}  // namespace qm
