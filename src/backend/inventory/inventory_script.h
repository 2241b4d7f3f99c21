#pragma once
// The inventory script: lists every disk, partition and volume as one compressed JSON document,
// without administrator rights. Linked in from inventory.ps1 at build time.
#include <string>

namespace qm {

// The script text, with line feeds only. It begins and ends with a line feed.
const std::string& inventory_script();

}  // namespace qm
