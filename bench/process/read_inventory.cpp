// Reads an inventory document from stdin into the disk model; prints the disks and partitions.
// Timed against Python's json.load on the same document.
#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>

#include "backend/inventory/inventory_reader.h"

int main() {
    std::ios::sync_with_stdio(false);
    const std::string text((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
    const qm::Result<qm::Inventory> inventory = qm::read_inventory(text);
    if (!inventory) {
        std::fprintf(stderr, "%s\n", inventory.error().c_str());
        return 1;
    }
    std::size_t partitions = 0;
    for (const qm::Disk& disk : inventory->disks) partitions += disk.partitions.size();
    std::printf("%zu disks, %zu partitions\n", inventory->disks.size(), partitions);
    return 0;
}
