// The inventory reader with its lenient JSON, then the listing's tidying and the disk maps: any
// text must give an inventory or one message, and every map block of a tidied disk lies on it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "backend/inventory/inventory_reader.h"
#include "model/disk_map.h"
#include "model/inventory_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    qm::Result<qm::Inventory> result = qm::read_inventory(text);
    if (!result) {
        if (result.error().empty()) std::abort();
        return 0;
    }
    qm::Inventory& inventory = result.value();
    (void)qm::tidy_inventory(inventory);
    for (const qm::Disk& disk : inventory.disks) {
        if (disk.size == 0) continue;
        for (const qm::MapSegment& s : qm::disk_segments(disk)) {
            if (s.offset > disk.size || s.size > disk.size - s.offset) std::abort();
        }
    }
    return 0;
}
