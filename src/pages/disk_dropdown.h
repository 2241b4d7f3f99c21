#pragma once
// A combo box of the listed disks, as the Copy-a-partition page chooses a disk on each side: its
// texts as pure functions, and the widget.
#include <cstdint>
#include <optional>
#include <string>

#include "model/disk.h"

namespace qm {

inline constexpr const char* CHOOSE_A_DISK = "Choose a disk...";
inline constexpr float DISK_DROPDOWN_MAX_WIDTH = 520.0f;

// The closed text: "Disk 1  ·  name  (931.5 GB)", or "Choose a disk..." when no listed disk is
// chosen.
std::string disk_dropdown_text(const Inventory& inventory, std::optional<std::uint32_t> disk);
// One entry of the list: "Disk 1  ·  name  (931.5 GB, GPT)".
std::string disk_dropdown_entry(const Disk& disk);

// Draws the drop-down identified by `id` (at most 520 points wide) with `chosen` shown selected.
// Returns the disk the user picked in this frame, if any; the caller decides what a change means.
// Tests find the closed box under `id` and its entries under "{id}/{entry text}".
std::optional<std::uint32_t> disk_dropdown(const char* id, const Inventory& inventory,
                                           std::optional<std::uint32_t> chosen);

}  // namespace qm
