#include "icon/icon_pixels.h"

#include <cmath>

namespace qm {
namespace {

float clampf(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

}  // namespace

std::vector<std::uint8_t> icon_pixels(std::uint32_t size) {
    const std::size_t n = size;
    std::vector<std::uint8_t> px(n * n * 4, 0);
    if (size == 0) return px;
    const float nf = static_cast<float>(size);
    const float s = nf / 64.0f;  // design grid of 64 units
    const float r = 10.0f * s;   // corner radius
    for (std::uint32_t y = 0; y < size; ++y) {
        const float fy = static_cast<float>(y) + 0.5f;
        const float t = fy / nf;
        const int row_r = static_cast<int>(clampf(64.0f - 26.0f * t, 0.0f, 255.0f));
        const int row_g = static_cast<int>(clampf(140.0f + 56.0f * t, 0.0f, 255.0f));
        const int row_b = static_cast<int>(clampf(255.0f - 83.0f * t, 0.0f, 255.0f));
        const float gy = fy / s;
        for (std::uint32_t x = 0; x < size; ++x) {
            const float fx = static_cast<float>(x) + 0.5f;
            const float cx = clampf(fx, r, nf - r);
            const float cy = clampf(fy, r, nf - r);
            const float dx = fx - cx, dy = fy - cy;
            if (std::sqrt(dx * dx + dy * dy) > r) continue;

            const float gx = fx / s;
            const auto sq = [](float v) { return v * v; };
            const bool upper = gx >= 12.0f && gx < 46.0f && gy >= 16.0f && gy < 28.0f &&
                               !(sq(gx - 41.0f) + sq(gy - 22.0f) < 4.0f);
            const bool lower = gx >= 18.0f && gx < 52.0f && gy >= 34.0f && gy < 46.0f &&
                               !(sq(gx - 47.0f) + sq(gy - 40.0f) < 4.0f);
            int cr = row_r, cg = row_g, cb = row_b;
            if (upper) {
                const auto lighten = [](int c) { return (c * 80 + 175 * 255) / 255; };
                cr = lighten(cr);
                cg = lighten(cg);
                cb = lighten(cb);
            } else if (lower) {
                cr = cg = cb = 255;
            }
            std::uint8_t* p = &px[(static_cast<std::size_t>(y) * n + x) * 4];
            p[0] = static_cast<std::uint8_t>(cr);
            p[1] = static_cast<std::uint8_t>(cg);
            p[2] = static_cast<std::uint8_t>(cb);
            p[3] = 255;
        }
    }
    return px;
}

}  // namespace qm
