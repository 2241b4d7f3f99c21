#pragma once
// The open Manage-disks dialog in its modal window, and what its buttons asked for in this frame.
// The window applies the outcome in its frame order: the confirmation is shown from the next
// frame, the path is handed to the file manager, and a closed dialog is dropped.
#include <optional>
#include <string>

#include "dialogs/dialog_record.h"
#include "model/disk.h"
#include "ui/confirmation.h"

namespace qm {

struct DialogOutcome {
    bool close = false;
    std::optional<Confirmation> confirmation;
    std::optional<std::string> open_path;
};

// Takes in what background work sent the dialog (the resize size query's answer). True while the
// dialog still waits for something, so that the window keeps repainting.
bool poll_dialog(DialogRecord& dialog);
// The same question without taking anything in.
bool dialog_waiting(const DialogRecord& dialog);

// Draws the dialog in its modal over the window; `inventory` is the current listing (the
// information dialogs read it every frame), nullptr before the first.
DialogOutcome draw_dialog_modal(DialogRecord& dialog, const Inventory* inventory);

// One draw function per dialog, inside the modal.
DialogOutcome draw_dialog(DiskInfoDialog& d, const Inventory* inventory);
DialogOutcome draw_dialog(PartitionInfoDialog& d, const Inventory* inventory);
DialogOutcome draw_dialog(EraseDiskDialog& d, const Inventory* inventory);
DialogOutcome draw_dialog(CreatePartitionDialog& d, const Inventory* inventory);
DialogOutcome draw_dialog(FormatPartitionDialog& d, const Inventory* inventory);
DialogOutcome draw_dialog(ResizePartitionDialog& d, const Inventory* inventory);
DialogOutcome draw_dialog(LabelLetterDialog& d, const Inventory* inventory);
DialogOutcome draw_dialog(AdvancedOptionsDialog& d, const Inventory* inventory);
DialogOutcome draw_dialog(ScanRepairDialog& d, const Inventory* inventory);

}  // namespace qm
