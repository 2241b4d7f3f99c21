// Build-time tool: make_ico <out.ico> <size>... writes the product icon at the given sizes.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "icon/ico_file.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: make_ico <out.ico> <size>...\n");
        return 2;
    }
    std::vector<std::uint32_t> sizes;
    for (int i = 2; i < argc; ++i) {
        const long v = std::strtol(argv[i], nullptr, 10);
        if (v <= 0 || v > 256) {
            std::fprintf(stderr, "make_ico: bad size %s\n", argv[i]);
            return 2;
        }
        sizes.push_back(static_cast<std::uint32_t>(v));
    }
    const std::string bytes = qm::ico_file_bytes(sizes);
    std::FILE* f = std::fopen(argv[1], "wb");
    if (!f) {
        std::perror(argv[1]);
        return 1;
    }
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return (std::fclose(f) == 0 && ok) ? 0 : 1;
}
