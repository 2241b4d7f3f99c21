// Checks a screenshot of the setup window: the size is the window's logical size times one
// content scale, and the picture is not blank: each given colour covers a fair number of pixels.
// usage: screenshot_check <png> <logical width> <logical height> <r,g,b>...
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: screenshot_check <png> <width> <height> <r,g,b>...\n");
        return 2;
    }
    int width = 0, height = 0, channels = 0;
    unsigned char* pixels = stbi_load(argv[1], &width, &height, &channels, 4);
    if (!pixels) {
        std::fprintf(stderr, "%s: cannot be read as an image\n", argv[1]);
        return 1;
    }
    const double logical_width = std::atof(argv[2]);
    const double logical_height = std::atof(argv[3]);
    const double scale_x = width / logical_width;
    const double scale_y = height / logical_height;
    int status = 0;
    if (scale_x < 1.0 || std::fabs(scale_x - scale_y) > 0.01) {
        std::fprintf(stderr, "%s: %dx%d is not %gx%g at one content scale\n", argv[1], width, height,
                     logical_width, logical_height);
        status = 1;
    }
    const long count = static_cast<long>(width) * height;
    std::set<unsigned> colours;
    for (long i = 0; i < count; ++i) {
        const unsigned char* p = pixels + i * 4;
        colours.insert((p[0] << 16) | (p[1] << 8) | p[2]);
    }
    if (colours.size() < 20) {
        std::fprintf(stderr, "%s: only %zu colours; the window looks blank\n", argv[1], colours.size());
        status = 1;
    }
    // Each named colour must cover at least a small button's worth of pixels.
    const long minimum = static_cast<long>(400 * scale_x * scale_y);
    for (int a = 4; a < argc; ++a) {
        int r = 0, g = 0, b = 0;
        if (std::sscanf(argv[a], "%d,%d,%d", &r, &g, &b) != 3) {
            std::fprintf(stderr, "bad colour %s\n", argv[a]);
            return 2;
        }
        long matches = 0;
        for (long i = 0; i < count; ++i) {
            const unsigned char* p = pixels + i * 4;
            if (std::abs(p[0] - r) <= 2 && std::abs(p[1] - g) <= 2 && std::abs(p[2] - b) <= 2) ++matches;
        }
        if (matches < minimum) {
            std::fprintf(stderr, "%s: colour %s covers %ld pixels, fewer than %ld\n", argv[1], argv[a], matches,
                         minimum);
            status = 1;
        }
    }
    stbi_image_free(pixels);
    if (status == 0) std::printf("%s: %dx%d, %zu colours\n", argv[1], width, height, colours.size());
    return status;
}
