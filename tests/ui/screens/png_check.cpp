// png_check <file.png> <width> <height>: the screenshot exists, has the window's size and shows
// something: many colours, not one flat fill.
#include <cstdio>
#include <cstdlib>
#include <set>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif
#include <stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: png_check <file.png> <width> <height>\n");
        return 2;
    }
    int w = 0, h = 0, channels = 0;
    unsigned char* data = stbi_load(argv[1], &w, &h, &channels, 4);
    if (data == nullptr) {
        std::fprintf(stderr, "%s: not a readable image\n", argv[1]);
        return 1;
    }
    const int want_w = std::atoi(argv[2]), want_h = std::atoi(argv[3]);
    std::set<unsigned> colours;
    for (int i = 0; i < w * h; ++i) {
        const unsigned char* p = data + i * 4;
        colours.insert(p[0] << 16 | p[1] << 8 | p[2]);
    }
    stbi_image_free(data);
    if (w != want_w || h != want_h) {
        std::fprintf(stderr, "%s: %dx%d, expected %dx%d\n", argv[1], w, h, want_w, want_h);
        return 1;
    }
    // Text and icons are anti-aliased: a drawn window has hundreds of colours, a blank one few.
    if (colours.size() < 64) {
        std::fprintf(stderr, "%s: only %zu colours, the window looks blank\n", argv[1], colours.size());
        return 1;
    }
    std::printf("%s: %dx%d, %zu colours\n", argv[1], w, h, colours.size());
    return 0;
}
