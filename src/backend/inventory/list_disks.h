#pragma once
// Lists the connected disks by running the inventory script. Blocks until PowerShell has ended
// (this can take seconds): call it on a worker thread.
#include "common/result.h"
#include "model/disk.h"

namespace qm {

// The inventory, or one message: PowerShell's own failure unchanged, "Windows did not list any
// disks." or "Could not read the disk list: " with the reader's description.
Result<Inventory> list_disks();

}  // namespace qm
