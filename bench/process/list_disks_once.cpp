// One listing as the window starts it: the inventory script through powershell.exe (the stand-in
// host's, when run under sim/with-machine), captured and read. Prints the disks found.
// With --arguments it prints instead the arguments it gives powershell.exe, one a line, so that
// the same command can be timed bare.
#include <cstdio>
#include <string>

#include "backend/inventory/inventory_script.h"
#include "backend/inventory/list_disks.h"
#include "backend/script_runner.h"

int main(int argc, char** argv) {
    if (argc == 2 && std::string(argv[1]) == "--arguments") {
        for (const std::string& arg : qm::capture_arguments(qm::inventory_script())) {
            std::printf("%s\n", arg.c_str());
        }
        return 0;
    }
    const qm::Result<qm::Inventory> inventory = qm::list_disks();
    if (!inventory) {
        std::fprintf(stderr, "%s\n", inventory.error().c_str());
        return 1;
    }
    std::printf("%zu disks\n", inventory->disks.size());
    return 0;
}
