#pragma once
// The pages of the window, in navigation order, and how the command line names them.
#include <cstdint>
#include <optional>
#include <string>

namespace qm {

enum class Page : std::uint8_t { CopyDisk, CopyPartition, MakeBootable, ManageDisks, Activity, About };

// "partition", "bootable", "manage", "activity" or "about", compared exactly; anything else, or
// no name, is the Copy-a-disk page.
Page page_from_name(const std::optional<std::string>& name);

}  // namespace qm
