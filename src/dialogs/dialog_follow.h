#pragma once
// The open dialog across listings: its disk and partition are found again by what the user saw
// of them (model/choice.h), never by numbers Windows may have handed to other devices.
#include "dialogs/dialog_record.h"
#include "model/choice.h"
#include "model/disk.h"

namespace qm {

// After a new listing: under new numbers the dialog follows its disk and partition, and its texts
// name the new numbers; false when either is gone, and the dialog must be dropped (a note says
// why). A dialog about a drive letter has nothing to follow.
bool follow_dialog(DialogRecord& dialog, const Inventory& inventory, ChoiceNotes& notes);

}  // namespace qm
