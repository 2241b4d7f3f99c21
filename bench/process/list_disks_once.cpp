// One listing as the window starts it: the inventory script through powershell.exe (the stand-in
// host's, when run under sim/with-machine), captured and read. Prints the disks found.
#include <cstdio>

#include "backend/inventory/list_disks.h"

int main() {
    const qm::Result<qm::Inventory> inventory = qm::list_disks();
    if (!inventory) {
        std::fprintf(stderr, "%s\n", inventory.error().c_str());
        return 1;
    }
    std::printf("%zu disks\n", inventory->disks.size());
    return 0;
}
