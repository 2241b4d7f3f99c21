// make_inventory_document <disks> <partitions-per-disk>: prints an inventory document of that
// size, as the inventory script would print it.
#include <cstdio>
#include <string>

#include "inventory_document.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_inventory_document <disks> <partitions-per-disk>\n");
        return 2;
    }
    const std::string doc = qm::bench::inventory_document(std::stoi(argv[1]), std::stoi(argv[2]));
    std::fwrite(doc.data(), 1, doc.size(), stdout);
    return 0;
}
