#pragma once
// A listing that breaks what a disk can be (one number on two disks, a partition beyond the end of
// its disk) would draw wrong maps and let a pick of one disk act on another. Such records are left
// out or cut to their disk before anything is shown, each with a warning for the Activity page.
#include <string>
#include <vector>

#include "model/disk.h"

namespace qm {

// Tidies `inventory` in place and returns one warning per record changed or left out.
std::vector<std::string> tidy_inventory(Inventory& inventory);

}  // namespace qm
