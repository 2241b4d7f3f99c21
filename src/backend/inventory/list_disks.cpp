#include "backend/inventory/list_disks.h"

#include "backend/inventory/inventory_reader.h"
#include "backend/inventory/inventory_script.h"
#include "backend/script_runner.h"

namespace qm {

Result<Inventory> list_disks() {
    Result<std::string> output = run_script_capture(inventory_script());
    if (!output) return fail(output.error());
    return read_inventory(*output);
}

}  // namespace qm
