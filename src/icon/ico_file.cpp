#include "icon/ico_file.h"

#include "icon/icon_pixels.h"

namespace qm {
namespace {

void put16(std::string& out, std::uint32_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}
void put32(std::string& out, std::uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

std::string bitmap_entry(std::uint32_t size) {
    const std::vector<std::uint8_t> rgba = icon_pixels(size);
    const std::uint32_t mask_row = ((size + 31) / 32) * 4;  // 1 bit a pixel, rows padded to 32 bits
    std::string out;
    put32(out, 40);            // header size
    put32(out, size);          // width
    put32(out, size * 2);      // height of colour plus mask
    put16(out, 1);             // planes
    put16(out, 32);            // bits per pixel
    put32(out, 0);             // BI_RGB
    put32(out, size * size * 4 + mask_row * size);
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
    for (std::uint32_t row = size; row-- > 0;) {
        for (std::uint32_t x = 0; x < size; ++x) {
            const std::uint8_t* p = &rgba[(static_cast<std::size_t>(row) * size + x) * 4];
            out += static_cast<char>(p[2]);
            out += static_cast<char>(p[1]);
            out += static_cast<char>(p[0]);
            out += static_cast<char>(p[3]);
        }
    }
    out.append(static_cast<std::size_t>(mask_row) * size, '\0');
    return out;
}

}  // namespace

std::string ico_file_bytes(const std::vector<std::uint32_t>& sizes) {
    std::vector<std::string> entries;
    for (std::uint32_t size : sizes) entries.push_back(bitmap_entry(size));
    std::string out;
    put16(out, 0);  // reserved
    put16(out, 1);  // icon
    put16(out, static_cast<std::uint32_t>(sizes.size()));
    std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(sizes.size());
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        const std::uint32_t dim = sizes[i] >= 256 ? 0 : sizes[i];  // 0 stands for 256
        out += static_cast<char>(dim);
        out += static_cast<char>(dim);
        out += '\0';  // no palette
        out += '\0';
        put16(out, 1);
        put16(out, 32);
        put32(out, static_cast<std::uint32_t>(entries[i].size()));
        put32(out, offset);
        offset += static_cast<std::uint32_t>(entries[i].size());
    }
    for (const std::string& e : entries) out += e;
    return out;
}

}  // namespace qm
