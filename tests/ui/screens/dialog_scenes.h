#pragma once
// Manage-disks dialogs staged over the window for their screenshots: "dialog-<name>" scenes that
// store a dialog record made from the simulated default machine's listing.
#include <optional>
#include <string>

#include "dialogs/dialog_record.h"
#include "model/disk.h"

namespace qm {

// True for the names of the dialog scenes.
bool is_dialog_scene(const std::string& scene);
// The record the scene opens, or none when the listing lacks what it needs.
std::optional<DialogRecord> staged_dialog(const std::string& scene, const Inventory& inventory);

}  // namespace qm
